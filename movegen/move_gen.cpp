#include "movegen/move_gen.h"

#include "board/attack.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"

// Every append goes through list_add, which refuses moves beyond MoveListMax: a position made up
// from a FEN with a crowd of queens can have more pseudo-legal moves than a list holds, and such
// a list is then cut short rather than written past its end.

namespace {

// Piece kinds: the piece code without its colour bits.
constexpr int KindKnight = KnightBit;
constexpr int KindBishop = BishopBit;
constexpr int KindRook = RookBit;
constexpr int KindQueen = BishopBit | RookBit;
constexpr int KindKing = KingBit;

// Slides along every step of incs, adding each empty square and the first opponent's man.
inline void add_slides(list_t* list, const board_t* board, int from, const int* incs, int opp) {
    const int base = SquareTo64[from] << 6;
    for (; *incs != 0; incs++) {
        const int inc = *incs;
        int to = from + inc;
        int piece;
        while ((piece = board->contents[to]) == Vacant) {
            list_add(list, base | SquareTo64[to]);
            to += inc;
        }
        if ((piece & opp) != 0) list_add(list, base | SquareTo64[to]);
    }
}

// One step along each of incs, onto an empty square or an opponent's man.
inline void add_steps(list_t* list, const board_t* board, int from, const int* incs, int opp) {
    const int base = SquareTo64[from] << 6;
    for (; *incs != 0; incs++) {
        const int to = from + *incs;
        const int piece = board->contents[to];
        if (piece == Vacant || (piece & opp) != 0) list_add(list, base | SquareTo64[to]);
    }
}

// The capture and quiet generators below walk a fixed step table (the zero at its end not
// counted), so the compiler unrolls the loop over the steps.

// The first man along each step (slides), if it is an opponent's.
template <int N>
inline void add_slide_captures(list_t* list, const board_t* board, int from, const int (&incs)[N],
                               int opp) {
    const int base = SquareTo64[from] << 6;
#pragma GCC unroll 8
    for (int i = 0; i < N - 1; i++) {
        const int inc = incs[i];
        int to = from + inc;
        while (board->contents[to] == Vacant) to += inc;
        if ((board->contents[to] & opp) != 0) list_add(list, base | SquareTo64[to]);
    }
}

template <int N>
inline void add_step_captures(list_t* list, const board_t* board, int from, const int (&incs)[N],
                              int opp) {
    const int base = SquareTo64[from] << 6;
#pragma GCC unroll 8
    for (int i = 0; i < N - 1; i++) {
        const int to = from + incs[i];
        if ((board->contents[to] & opp) != 0) list_add(list, base | SquareTo64[to]);
    }
}

// The empty squares along each step, up to the first man.
template <int N>
inline void add_slide_quiets(list_t* list, const board_t* board, int from, const int (&incs)[N]) {
    const int base = SquareTo64[from] << 6;
#pragma GCC unroll 8
    for (int i = 0; i < N - 1; i++) {
        const int inc = incs[i];
        for (int to = from + inc; board->contents[to] == Vacant; to += inc) {
            list_add(list, base | SquareTo64[to]);
        }
    }
}

template <int N>
inline void add_step_quiets(list_t* list, const board_t* board, int from, const int (&incs)[N]) {
    const int base = SquareTo64[from] << 6;
#pragma GCC unroll 8
    for (int i = 0; i < N - 1; i++) {
        const int to = from + incs[i];
        if (board->contents[to] == Vacant) list_add(list, base | SquareTo64[to]);
    }
}

// The pawn on the higher file of the en-passant square takes first, then the one on the lower.
inline void add_en_passant(list_t* list, const board_t* board, int me) {
    const int ep = board->en_passant;
    if (ep == NoSquare) return;
    const int pawn = PawnMake[me];
    const int behind = ep - PawnMoveInc[me];
    if (board->contents[behind + 1] == pawn) {
        list_add(list, move_make_flags(behind + 1, ep, KindEnPassant));
    }
    if (board->contents[behind - 1] == pawn) {
        list_add(list, move_make_flags(behind - 1, ep, KindEnPassant));
    }
}

// A pawn's seventh rank, from which every push promotes.
inline bool pawn_on_seventh(int square, int me) {
    return ((square >> 4) ^ RankMask[me]) == Rank7;
}

inline bool pawn_on_second(int square, int me) {
    return ((square >> 4) ^ RankMask[me]) == Rank2;
}

}  // namespace

void add_promote(list_t* list, int move) {
    list_add(list, move | MovePromoteQueen);
    list_add(list, move | MovePromoteKnight);
    list_add(list, move | MovePromoteRook);
    list_add(list, move | MovePromoteBishop);
}

void add_pawn_move(list_t* list, int from, int to) {
    const int move = move_make(from, to);
    if (SquareIsPromote[to]) {
        add_promote(list, move);
    } else {
        list_add(list, move);
    }
}

namespace {

constexpr int CastleRankSteps[2] = {-1, +1};

// Whether square is attacked by colour once the castling king and rook have left their squares:
// the two stand on the square's rank, so only a rook or queen along that rank can be uncovered.
bool castle_square_attacked(const board_t* board, int square, int colour, int king, int rook) {
    if (is_attacked(board, square, colour)) return true;
    for (const int inc : CastleRankSteps) {
        int s = square + inc;
        while (board->contents[s] == Vacant || s == king || s == rook) s += inc;
        const int piece = board->contents[s];
        if ((piece & colour_flag(colour)) != 0 && (piece & RookBit) != 0) return true;
    }
    return false;
}

// Squares from a to b, both included, hold nothing but the castling king and rook.
bool castle_path_empty(const board_t* board, int a, int b, int king, int rook) {
    const int low = a < b ? a : b;
    const int high = a < b ? b : a;
    for (int s = low; s <= high; s++) {
        if (s != king && s != rook && board->contents[s] != Vacant) return false;
    }
    return true;
}

void append_castling_960(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    const int opp = colour_opp(me);
    const int king = board->piece_list[me][0];
    for (int wing = 0; wing < 2; wing++) {
        const int index = 2 * me + wing;
        if ((board->castle_rights & (1 << index)) == 0) continue;
        const int rook = board->castle_rook[index];
        const int rank = square_rank(king);
        const int king_to = square_make(wing == 0 ? FileG : FileC, rank);
        const int rook_to = square_make(wing == 0 ? FileF : FileD, rank);
        if (!castle_path_empty(board, king, king_to, king, rook) ||
            !castle_path_empty(board, rook, rook_to, king, rook)) {
            continue;
        }
        const int step = king_to >= king ? 1 : -1;
        bool safe = true;
        for (int s = king; safe; s += step) {
            if (castle_square_attacked(board, s, opp, king, rook)) safe = false;
            if (s == king_to) break;
        }
        if (safe) list_add(list, move_make_flags(king, rook, KindCastle));
    }
}

}  // namespace

void append_castling_moves(list_t* list, const board_t* board) {
    if (board->chess960) {
        append_castling_960(list, board);
        return;
    }
    const int* contents = board->contents;
    const int rights = board->castle_rights;
    if (board->side_to_move == White) {
        if ((rights & WhiteKingSide) != 0 && contents[F1] == Vacant && contents[G1] == Vacant &&
            !is_attacked(board, F1, Black)) {
            list_add(list, move_make_flags(E1, G1, KindCastle));
        }
        if ((rights & WhiteQueenSide) != 0 && contents[D1] == Vacant && contents[C1] == Vacant &&
            contents[B1] == Vacant && !is_attacked(board, D1, Black)) {
            list_add(list, move_make_flags(E1, C1, KindCastle));
        }
    } else {
        if ((rights & BlackKingSide) != 0 && contents[F8] == Vacant && contents[G8] == Vacant &&
            !is_attacked(board, F8, White)) {
            list_add(list, move_make_flags(E8, G8, KindCastle));
        }
        if ((rights & BlackQueenSide) != 0 && contents[D8] == Vacant && contents[C8] == Vacant &&
            contents[B8] == Vacant && !is_attacked(board, D8, White)) {
            list_add(list, move_make_flags(E8, C8, KindCastle));
        }
    }
}

void gen_moves(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    const int opp = colour_flag(colour_opp(me));
    const int* contents = board->contents;
    list->length = 0;

    for (const int* p = board->piece_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int piece = contents[from];
        if (piece_is_slider(piece)) {
            add_slides(list, board, from, PieceInc[piece], opp);
        } else {
            add_steps(list, board, from, PieceInc[piece], opp);
        }
    }

    const int forward = PawnMoveInc[me];
    for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int ahead = from + forward;
        if ((contents[ahead - 1] & opp) != 0) add_pawn_move(list, from, ahead - 1);
        if ((contents[ahead + 1] & opp) != 0) add_pawn_move(list, from, ahead + 1);
        if (contents[ahead] == Vacant) {
            add_pawn_move(list, from, ahead);
            if (pawn_on_second(from, me) && contents[ahead + forward] == Vacant) {
                list_add(list, move_make(from, ahead + forward));
            }
        }
    }

    add_en_passant(list, board, me);
    append_castling_moves(list, board);
}

void gen_captures(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    const int opp = colour_flag(colour_opp(me));
    const int* contents = board->contents;
    list->length = 0;

    for (const int* p = board->piece_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        switch (contents[from] & ~3) {
            case KindKnight:
                add_step_captures(list, board, from, KnightInc, opp);
                break;
            case KindBishop:
                add_slide_captures(list, board, from, BishopInc, opp);
                break;
            case KindRook:
                add_slide_captures(list, board, from, RookInc, opp);
                break;
            case KindQueen:
                add_slide_captures(list, board, from, QueenInc, opp);
                break;
            case KindKing:
                add_step_captures(list, board, from, KingInc, opp);
                break;
            default:
                break;
        }
    }

    const int forward = PawnMoveInc[me];
    for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int ahead = from + forward;
        if ((contents[ahead - 1] & opp) != 0) add_pawn_move(list, from, ahead - 1);
        if ((contents[ahead + 1] & opp) != 0) add_pawn_move(list, from, ahead + 1);
        if (pawn_on_seventh(from, me) && contents[ahead] == Vacant) {
            add_promote(list, move_make(from, ahead));
        }
    }

    add_en_passant(list, board, me);
}

void gen_quiet_moves(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    const int* contents = board->contents;
    list->length = 0;

    for (const int* p = board->piece_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        switch (contents[from] & ~3) {
            case KindKnight:
                add_step_quiets(list, board, from, KnightInc);
                break;
            case KindBishop:
                add_slide_quiets(list, board, from, BishopInc);
                break;
            case KindRook:
                add_slide_quiets(list, board, from, RookInc);
                break;
            case KindQueen:
                add_slide_quiets(list, board, from, QueenInc);
                break;
            case KindKing:
                add_step_quiets(list, board, from, KingInc);
                break;
            default:
                break;
        }
    }

    const int forward = PawnMoveInc[me];
    for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int ahead = from + forward;
        if (!pawn_on_seventh(from, me) && contents[ahead] == Vacant) {
            list_add(list, move_make(from, ahead));
            if (pawn_on_second(from, me) && contents[ahead + forward] == Vacant) {
                list_add(list, move_make(from, ahead + forward));
            }
        }
    }

    append_castling_moves(list, board);
}

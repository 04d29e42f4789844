#include "movegen/move_gen.h"

#include <cstdint>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"

// Every append goes through list_add or the writer below, both of which refuse moves beyond
// MoveListMax: a position made up from a FEN with a crowd of queens can have more pseudo-legal
// moves than a list holds, and such a list is then cut short rather than written past its end.

namespace {

// The generators append through a writer that keeps the list's length in a local. The length and
// the board's squares are both ints, so appending with list_add would make the compiler store the
// length and read it back around every square it looks at; the writer's length stays in a
// register and goes to the list once, at the end. The same cap as list_add: MoveListMax moves.
struct writer_t {
    std::uint16_t* moves;
    int length;
};

inline writer_t writer_open(list_t* list) {
    return writer_t{list->moves, 0};
}

inline void writer_close(const writer_t* writer, list_t* list) {
    list->length = writer->length;
}

inline void put(writer_t* writer, int move) {
    if (writer->length < MoveListMax) {
        writer->moves[writer->length++] = static_cast<std::uint16_t>(move);
    }
}

inline void put_promote(writer_t* writer, int move) {
    put(writer, move | MovePromoteQueen);
    put(writer, move | MovePromoteKnight);
    put(writer, move | MovePromoteRook);
    put(writer, move | MovePromoteBishop);
}

inline void put_pawn_move(writer_t* writer, int from, int to) {
    const int move = move_make(from, to);
    if (SquareIsPromote[to]) {
        put_promote(writer, move);
    } else {
        put(writer, move);
    }
}

// Slides along every step of incs, adding each empty square and the first opponent's man.
inline void add_slides(writer_t* out, const board_t* board, int from, const int* incs, int opp) {
    const int base = SquareTo64[from] << 6;
    for (; *incs != 0; incs++) {
        const int inc = *incs;
        int to = from + inc;
        int piece;
        while ((piece = board->contents[to]) == Vacant) {
            put(out, base | SquareTo64[to]);
            to += inc;
        }
        if ((piece & opp) != 0) put(out, base | SquareTo64[to]);
    }
}

// One step along each of incs, onto an empty square or an opponent's man.
inline void add_steps(writer_t* out, const board_t* board, int from, const int* incs, int opp) {
    const int base = SquareTo64[from] << 6;
    for (; *incs != 0; incs++) {
        const int to = from + *incs;
        const int piece = board->contents[to];
        if (piece == Vacant || (piece & opp) != 0) put(out, base | SquareTo64[to]);
    }
}

// Captures through the square sets: a man's targets are its attacks on the enemy's men, appended
// in the order a walk along its step table would find them. The step tables list their steps by
// rank (down, level, up) and within a rank by file (left, same, right). For a knight or king that
// is the order of the square indexes; a slider takes at most one man per step, so its targets,
// ranked by where they lie from it the same way, come in the order of its steps.
inline void put_step_targets(writer_t* out, int from64, bitboard_t targets) {
    const int base = from64 << 6;
    while (targets != 0) put(out, base | bitboard_pop(&targets));
}

inline void put_slide_targets(writer_t* out, int from64, bitboard_t targets) {
    const int base = from64 << 6;
    if (!bitboard_several(targets)) {
        if (targets != 0) put(out, base | bitboard_first(targets));
        return;
    }
    const int rank = from64 >> 3;
    const int file = from64 & 7;
    int to[8];
    int key[8];
    int count = 0;
    while (targets != 0) {
        const int target = bitboard_pop(&targets);
        const int up = ((target >> 3) > rank) - ((target >> 3) < rank);
        const int right = ((target & 7) > file) - ((target & 7) < file);
        const int k = 3 * up + right;
        int j = count++;
        while (j > 0 && key[j - 1] > k) {
            key[j] = key[j - 1];
            to[j] = to[j - 1];
            j--;
        }
        key[j] = k;
        to[j] = target;
    }
    for (int i = 0; i < count; i++) put(out, base | to[i]);
}

// The quiet generator below walks a fixed step table (the zero at its end not counted), so the
// compiler unrolls the loop over the steps.

// The empty squares along each step, up to the first man.
template <int N>
inline void add_slide_quiets(writer_t* out, const board_t* board, int from, const int (&incs)[N]) {
    const int base = SquareTo64[from] << 6;
#pragma GCC unroll 8
    for (int i = 0; i < N - 1; i++) {
        const int inc = incs[i];
        for (int to = from + inc; board->contents[to] == Vacant; to += inc) {
            put(out, base | SquareTo64[to]);
        }
    }
}

template <int N>
inline void add_step_quiets(writer_t* out, const board_t* board, int from, const int (&incs)[N]) {
    const int base = SquareTo64[from] << 6;
#pragma GCC unroll 8
    for (int i = 0; i < N - 1; i++) {
        const int to = from + incs[i];
        if (board->contents[to] == Vacant) put(out, base | SquareTo64[to]);
    }
}

// The pawn on the higher file of the en-passant square takes first, then the one on the lower.
inline void add_en_passant(writer_t* out, const board_t* board, int me) {
    const int ep = board->en_passant;
    if (ep == NoSquare) return;
    const int pawn = PawnMake[me];
    const int behind = ep - PawnMoveInc[me];
    if (board->contents[behind + 1] == pawn) {
        put(out, move_make_flags(behind + 1, ep, KindEnPassant));
    }
    if (board->contents[behind - 1] == pawn) {
        put(out, move_make_flags(behind - 1, ep, KindEnPassant));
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
        if ((piece & piece_colour_flag(colour)) != 0 && (piece & RookBit) != 0) return true;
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
    const int opp = piece_colour_opp(me);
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
    const int opp = piece_colour_flag(piece_colour_opp(me));
    const int* contents = board->contents;
    writer_t out = writer_open(list);

    for (const int* p = board->piece_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int piece = contents[from];
        if (piece_is_slider(piece)) {
            add_slides(&out, board, from, PieceInc[piece], opp);
        } else {
            add_steps(&out, board, from, PieceInc[piece], opp);
        }
    }

    const int forward = PawnMoveInc[me];
    for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int ahead = from + forward;
        if ((contents[ahead - 1] & opp) != 0) put_pawn_move(&out, from, ahead - 1);
        if ((contents[ahead + 1] & opp) != 0) put_pawn_move(&out, from, ahead + 1);
        if (contents[ahead] == Vacant) {
            put_pawn_move(&out, from, ahead);
            if (pawn_on_second(from, me) && contents[ahead + forward] == Vacant) {
                put(&out, move_make(from, ahead + forward));
            }
        }
    }

    add_en_passant(&out, board, me);
    writer_close(&out, list);
    append_castling_moves(list, board);
}

void gen_captures(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_flag(piece_colour_opp(me));
    const int* contents = board->contents;
    const bitboard_t enemy = board->colour_bits[piece_colour_opp(me)];
    const bitboard_t occupied = board->colour_bits[me] | enemy;
    writer_t out = writer_open(list);

    // The piece list holds the king, then the queens, rooks, bishops and knights, and kind_count
    // says how many of each: a loop per kind walks the list in its order without asking each
    // man's kind.
    const int* man = board->piece_list[me];
    const int* counts = board->kind_count;
    put_step_targets(&out, SquareTo64[*man], KingBits[SquareTo64[*man]] & enemy);
    man++;
    for (const int* end = man + counts[WhiteQueen12 + me]; man != end; man++) {
        const int from64 = SquareTo64[*man];
        if (((BishopRayBits[from64] | RookRayBits[from64]) & enemy) != 0) {
            put_slide_targets(&out, from64,
                              (bitboard_bishop_attacks(from64, occupied) |
                               bitboard_rook_attacks(from64, occupied)) &
                                  enemy);
        }
    }
    for (const int* end = man + counts[WhiteRook12 + me]; man != end; man++) {
        const int from64 = SquareTo64[*man];
        if ((RookRayBits[from64] & enemy) != 0) {
            put_slide_targets(&out, from64, bitboard_rook_attacks(from64, occupied) & enemy);
        }
    }
    for (const int* end = man + counts[WhiteBishop12 + me]; man != end; man++) {
        const int from64 = SquareTo64[*man];
        if ((BishopRayBits[from64] & enemy) != 0) {
            put_slide_targets(&out, from64, bitboard_bishop_attacks(from64, occupied) & enemy);
        }
    }
    for (const int* end = man + counts[WhiteKnight12 + me]; man != end; man++) {
        const int from64 = SquareTo64[*man];
        put_step_targets(&out, from64, KnightBits[from64] & enemy);
    }

    // Only the pawns that take something or stand on their seventh rank have work here: an own
    // pawn takes on the squares an enemy pawn would take on from there, read backwards.
    const int forward = PawnMoveInc[me];
    const bitboard_t pawns = board->piece_bits[WhitePawn12 + me];
    const bitboard_t seventh = me == White ? Rank1Bits << 48 : Rank1Bits << 8;
    const bitboard_t busy =
        (bitboard_pawn_set_attacks(enemy, piece_colour_opp(me)) | seventh) & pawns;
    if (busy != 0) {
        for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
            const int from = *p;
            if ((busy & bitboard_square(SquareTo64[from])) == 0) continue;
            const int ahead = from + forward;
            if ((contents[ahead - 1] & opp) != 0) put_pawn_move(&out, from, ahead - 1);
            if ((contents[ahead + 1] & opp) != 0) put_pawn_move(&out, from, ahead + 1);
            if (pawn_on_seventh(from, me) && contents[ahead] == Vacant) {
                put_promote(&out, move_make(from, ahead));
            }
        }
    }

    add_en_passant(&out, board, me);
    writer_close(&out, list);
}

void gen_quiet_moves(list_t* list, const board_t* board) {
    const int me = board->side_to_move;
    const int* contents = board->contents;
    writer_t out = writer_open(list);

    // By kind, in the piece list's order (as in gen_captures).
    const int* man = board->piece_list[me];
    const int* counts = board->kind_count;
    add_step_quiets(&out, board, *man++, KingInc);
    for (const int* end = man + counts[WhiteQueen12 + me]; man != end; man++) {
        add_slide_quiets(&out, board, *man, QueenInc);
    }
    for (const int* end = man + counts[WhiteRook12 + me]; man != end; man++) {
        add_slide_quiets(&out, board, *man, RookInc);
    }
    for (const int* end = man + counts[WhiteBishop12 + me]; man != end; man++) {
        add_slide_quiets(&out, board, *man, BishopInc);
    }
    for (const int* end = man + counts[WhiteKnight12 + me]; man != end; man++) {
        add_step_quiets(&out, board, *man, KnightInc);
    }

    const int forward = PawnMoveInc[me];
    for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
        const int from = *p;
        const int ahead = from + forward;
        if (!pawn_on_seventh(from, me) && contents[ahead] == Vacant) {
            put(&out, move_make(from, ahead));
            if (pawn_on_second(from, me) && contents[ahead + forward] == Vacant) {
                put(&out, move_make(from, ahead + forward));
            }
        }
    }

    writer_close(&out, list);
    append_castling_moves(list, board);
}

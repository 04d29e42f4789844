// The static evaluation. Everything is computed from White's point of view and
// turned to the side to move at the end. Terms are summed into an opening and
// an endgame half, blended by the game phase of the material table, then shrunk
// toward zero when the material says the stronger side cannot (easily) win.
#include "eval/eval.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/option.h"
#include "base/util.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "movegen/see.h"

namespace {

// The evaluation's own weights, in 256ths (256 = a factor of 1).
int ActivityScale = 256;
int KingSafetyScale = 256;
int PassedPawnScale = 256;

bool LazyEvalOn = true;
int LazyMargin = 200;
bool CastledShelterMode = false;
int ShelterMaterialMargin = 1700;

// The engine's own evaluation table (the main thread's), made when the first search asks for
// the engine's caches.
eval_entry_t* EvalTable = nullptr;
// Records hold the position key mixed with this stamp of the weights they were computed with:
// each eval_init draws a new one, which retires every record of every thread's table at once.
std::uint64_t EvalStamp = 0;

// 1 for the squares a piece of the colour may move to (empty, or holding an
// enemy man), 0 for its own men and the margin.
int MoveCountUnit[2][256];
// The attack grows with the number of attackers, in 256ths of the full weight.
const int AttackerCountScale[16] = {0,   0,   128, 192, 224, 240, 248, 252,
                                    254, 255, 256, 256, 256, 256, 256, 256};

// Outposts: bonus, by 0..63 square, for a knight supported by a pawn of its own
// colour.
// clang-format off
const int KnightOutpost[2][64] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 0, 4, 5, 5, 4, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 4, 5, 5, 4, 0, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
};
// clang-format on

constexpr int EvalBound = 29744;

inline int distance(int a, int b) {
    return Distance[b - a + DeltaOffset];
}

inline int own_rank(int square, int colour) {
    return (square >> 4) ^ RankMask[colour];
}

inline bool same_colour_squares(int a, int b) {
    return (((a >> 4) + (a & 15)) & 1) == (((b >> 4) + (b & 15)) & 1);
}

inline int king_square(const board_t* board, int colour) {
    return board->piece_list[colour][0];
}

// A bishop of the colour (not a queen) stands on a square of the same colour as
// square.
bool has_bishop_on_colour(const board_t* board, int colour, int square) {
    for (const int* p = board->piece_list[colour]; *p != NoSquare; p++) {
        const int piece = board->contents[*p];
        if ((piece & BishopBit) != 0 && (piece & RookBit) == 0 && same_colour_squares(*p, square)) {
            return true;
        }
    }
    return false;
}

// The pawn storm against a king on square: the colour's opponent's most
// advanced pawns on the king's file and its neighbours, 30 on its sixth rank,
// 20 on the fifth, 10 on the fourth (rank indexes 9, 8 and 7 of BitLast).
constexpr int StormByRank[16] = {0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 0, 0, 0, 0, 0, 0};

inline int storm_penalty(const board_t* board, int square, int colour) {
    const int* ranks = board->pawn_ranks[colour ^ 1];
    const int file = square & 15;
    int penalty = StormByRank[BitLast[ranks[file]]];
    if (file > FileA) penalty += StormByRank[BitLast[ranks[file - 1]]];
    if (file < FileH) penalty += StormByRank[BitLast[ranks[file + 1]]];
    return penalty;
}

// The shelter penalty of one file, by the king's own rank index and the file's
// pawn rank set: 36 - d * d, where d = 11 - the own rank of the nearest own pawn
// at or in front of the king's rank (11 without one). Filled by eval_init.
std::int8_t FileCover[16][256];

// The shelter half of king_cover_penalty: the own pawns in front of a king on
// square, on its file (counted twice) and the neighbouring ones.
inline int pawn_cover_penalty(const board_t* board, const material_info_t* info, int square,
                              int colour) {
    const int file = square & 15;
    const std::int8_t* cover = FileCover[own_rank(square, colour)];
    const int* ranks = board->pawn_ranks[colour];
    int sum = 2 * cover[ranks[file]];
    if (file > FileA) sum += cover[ranks[file - 1]];
    if (file < FileH) sum += cover[ranks[file + 1]];
    if (CastledShelterMode) {
        sum = ((info->piece_material[colour ^ 1] / (ShelterMaterialMargin / 100)) * sum) / 100;
    }
    if (sum == 0) sum = 11;
    return sum;
}

// The king stands castled behind an intact pawn cover (the alternative shelter
// rule). Squares are named from White's side and mirrored top to bottom for
// Black.
bool castled_behind_cover(const board_t* board, int colour) {
    const int mirror = colour == White ? 0 : 0xF0;
    const int king = king_square(board, colour) ^ mirror;
    const int pawn = PawnMake[colour];
    auto at = [&](int square) { return board->contents[square ^ mirror] == pawn; };
    if (king == G1 || king == H1) {
        return (at(G2) && (at(H2) || at(H3))) || (at(F2) && at(G3) && at(H2));
    }
    if (king == B1 || king == A1) {
        return (at(B2) && (at(A2) || at(A3))) || (at(C2) && at(B3) && at(A2));
    }
    return false;
}

struct eval_state_t {
    const board_t* board;
    material_info_t material;
    pawn_info_t pawn;
    int scale[2];
    int op;
    int eg;
};

// The draw rules that look at where the men stand: a rook pawn with the wrong
// bishop, a lone pawn file blocked by the enemy king, a knight's pawn stopped
// in front.
void apply_scale_rules(eval_state_t* st) {
    // The material table marks the endings where one of the rules can apply; in most positions
    // none can.
    constexpr int RuleFlags = WrongBishopTestFlag | BlockedFileTestFlag | KnightPawnTestFlag;
    if (((st->material.side_flags[White] | st->material.side_flags[Black]) & RuleFlags) == 0) {
        return;
    }
    const board_t* board = st->board;
    for (int me = 0; me < 2; me++) {
        const int opp = me ^ 1;
        const int flags = st->material.side_flags[me];
        const int lone = st->pawn.lone_file_square[me];
        const int opp_king = king_square(board, opp);

        if ((flags & WrongBishopTestFlag) != 0 && lone != 0 &&
            ((lone & 15) == FileA || (lone & 15) == FileH)) {
            const int promote = (lone & 15) | PromoteRank[me];
            if (distance(opp_king, promote) <= 1 && !has_bishop_on_colour(board, me, promote)) {
                st->scale[me] = 0;
            }
        }
        if ((flags & BlockedFileTestFlag) != 0 && lone != 0) {
            if ((opp_king & 15) == (lone & 15) && (lone >> 4) < own_rank(opp_king, me) &&
                !has_bishop_on_colour(board, me, opp_king)) {
                st->scale[me] = 1;
            }
        }
        if ((flags & KnightPawnTestFlag) != 0) {
            const int pawn = board->pawn_list[me][0];
            if (pawn != NoSquare && (opp_king & 15) == (pawn & 15) &&
                own_rank(pawn, me) < own_rank(opp_king, me) && own_rank(pawn, me) <= 9) {
                st->scale[me] = 1;
            }
        }
    }
}

// The set of the board squares given (on the 16-wide board).
constexpr bitboard_t pattern_bits(std::initializer_list<int> squares) {
    bitboard_t set = 0;
    for (int square : squares)
        set |= bitboard_t{1} << (((square >> 4) - 4) * 8 + (square & 15) - 4);
    return set;
}

// Trapped and blocked pieces, from White's point of view; per colour, the
// colour's own penalty.
void eval_patterns(const board_t* board, int op[2], int eg[2]) {
    const int* c = board->contents;
    op[White] = op[Black] = eg[White] = eg[Black] = 0;

    // Every pattern needs a bishop or the king on one of a few squares; most positions have
    // none there.
    constexpr bitboard_t WhiteBishopSquares = pattern_bits({A7, B8, H7, G8, A6, H6, C1, F1});
    constexpr bitboard_t BlackBishopSquares = pattern_bits({A2, B1, H2, G1, A3, H3, C8, F8});
    constexpr bitboard_t WhiteKingSquares = pattern_bits({B1, C1, F1, G1});
    constexpr bitboard_t BlackKingSquares = pattern_bits({B8, C8, F8, G8});
    const bitboard_t* men = board->piece_bits;
    if ((men[WhiteBishop12] & WhiteBishopSquares) == 0 &&
        (men[BlackBishop12] & BlackBishopSquares) == 0 &&
        (men[WhiteKing12] & WhiteKingSquares) == 0 && (men[BlackKing12] & BlackKingSquares) == 0) {
        return;
    }

    // A bishop caught on the rim behind an enemy pawn.
    if ((c[A7] == WhiteBishop && c[B6] == BlackPawn) ||
        (c[B8] == WhiteBishop && c[C7] == BlackPawn)) {
        op[White] -= 100;
        eg[White] -= 100;
    }
    if ((c[H7] == WhiteBishop && c[G6] == BlackPawn) ||
        (c[G8] == WhiteBishop && c[F7] == BlackPawn)) {
        op[White] -= 100;
        eg[White] -= 100;
    }
    if ((c[A2] == BlackBishop && c[B3] == WhitePawn) ||
        (c[B1] == BlackBishop && c[C2] == WhitePawn)) {
        op[Black] -= 100;
        eg[Black] -= 100;
    }
    if ((c[H2] == BlackBishop && c[G3] == WhitePawn) ||
        (c[G1] == BlackBishop && c[F2] == WhitePawn)) {
        op[Black] -= 100;
        eg[Black] -= 100;
    }

    // Half trapped: one rank further out, it can still get away at some cost.
    if (c[A6] == WhiteBishop && c[B5] == BlackPawn) {
        op[White] -= 50;
        eg[White] -= 50;
    }
    if (c[H6] == WhiteBishop && c[G5] == BlackPawn) {
        op[White] -= 50;
        eg[White] -= 50;
    }
    if (c[A3] == BlackBishop && c[B4] == WhitePawn) {
        op[Black] -= 50;
        eg[Black] -= 50;
    }
    if (c[H3] == BlackBishop && c[G4] == WhitePawn) {
        op[Black] -= 50;
        eg[Black] -= 50;
    }

    // A blocked centre pawn at home shuts its bishop in.
    if (c[D2] == WhitePawn && c[D3] != Vacant && c[C1] == WhiteBishop) op[White] -= 50;
    if (c[E2] == WhitePawn && c[E3] != Vacant && c[F1] == WhiteBishop) op[White] -= 50;
    if (c[D7] == BlackPawn && c[D6] != Vacant && c[C8] == BlackBishop) op[Black] -= 50;
    if (c[E7] == BlackPawn && c[E6] != Vacant && c[F8] == BlackBishop) op[Black] -= 50;

    // A rook shut in by its own uncastled king.
    if ((c[C1] == WhiteKing || c[B1] == WhiteKing) &&
        (c[A1] == WhiteRook || c[A2] == WhiteRook || c[B1] == WhiteRook)) {
        op[White] -= 50;
    }
    if ((c[F1] == WhiteKing || c[G1] == WhiteKing) &&
        (c[H1] == WhiteRook || c[H2] == WhiteRook || c[G1] == WhiteRook)) {
        op[White] -= 50;
    }
    if ((c[C8] == BlackKing || c[B8] == BlackKing) &&
        (c[A8] == BlackRook || c[A7] == BlackRook || c[B8] == BlackRook)) {
        op[Black] -= 50;
    }
    if ((c[F8] == BlackKing || c[G8] == BlackKing) &&
        (c[H8] == BlackRook || c[H7] == BlackRook || c[G8] == BlackRook)) {
        op[Black] -= 50;
    }
}

// Squares a slider reaches from square along step, plus the first man it meets
// if that man may be taken.
inline int slide_count(const board_t* board, const int* unit, int square, int step) {
    int n = 0;
    int s = square + step;
    while (board->contents[s] == Vacant) {
        n++;
        s += step;
    }
    return n + unit[board->contents[s]];
}

// Mobility and placement of the pieces, per colour in that colour's own favour.
void eval_pieces(const eval_state_t* st, int mo[2], int me[2]) {
    const board_t* board = st->board;
    for (int colour = 0; colour < 2; colour++) {
        const int opp = colour ^ 1;
        const int opp_king = king_square(board, opp);
        int op = 0;
        int eg = 0;
        // A man's moves are the squares it reaches that hold no man of its own (an empty
        // square or an enemy man, the king too): one population count of a set where the
        // processor has the instruction, else a walk that adds up MoveCountUnit.
#if defined(__POPCNT__)
        const bitboard_t occupied = board->colour_bits[0] | board->colour_bits[1];
        const bitboard_t not_own = ~board->colour_bits[colour];
#else
        const int* unit = MoveCountUnit[colour];
#endif
        // A rook or queen on the seventh rank with enemy pawns on their second rank or the enemy
        // king on the eighth.
        const bool seventh_counts = (st->pawn.side_flags[opp] & SecondRankPawnFlag) != 0 ||
                                    own_rank(opp_king, colour) == Rank8;

        // The piece list holds the king, then the queens, rooks, bishops and knights, and
        // kind_count says how many of each: a loop per kind, without asking each man's kind.
        const int* man = board->piece_list[colour] + 1;
        const int* counts = board->kind_count;
        for (const int* end = man + counts[WhiteQueen12 + colour]; man != end; man++) {
            const int from = *man;
            const int t = 10 - std::abs((from >> 4) - (opp_king >> 4)) -
                          std::abs((from & 15) - (opp_king & 15));
            op += t;
            eg += t;
            if (own_rank(from, colour) == Rank7 && seventh_counts) {
                op += 10;
                eg += 20;
            }
        }
        for (const int* end = man + counts[WhiteRook12 + colour]; man != end; man++) {
            const int from = *man;
#if defined(__POPCNT__)
            const int m =
                bitboard_count(bitboard_rook_attacks(SquareTo64[from], occupied) & not_own) - 7;
#else
            int m = -7;
#pragma GCC unroll 8
            for (int i = 0; i < 4; i++) m += slide_count(board, unit, from, RookInc[i]);
#endif
            const int file = from & 15;
            if (board->pawn_ranks[colour][file] != 0) {
                op += 2 * m - 10;
                eg += 4 * m - 10;
            } else {
                op += 2 * m;
                eg += 4 * m;
                if (board->pawn_ranks[opp][file] == 0) {  // a fully open file
                    op += 10;
                    eg += 10;
                }
                if ((st->material.side_flags[opp] & KingDangerFlag) != 0) {
                    const int gap = std::abs(file - (opp_king & 15));
                    if (gap == 0) {
                        op += 20;
                    } else if (gap == 1) {
                        op += 10;
                    }
                }
            }
            if (own_rank(from, colour) == Rank7 && seventh_counts) {
                op += 20;
                eg += 40;
            }
        }
        for (const int* end = man + counts[WhiteBishop12 + colour]; man != end; man++) {
            const int from = *man;
#if defined(__POPCNT__)
            const int m =
                bitboard_count(bitboard_bishop_attacks(SquareTo64[from], occupied) & not_own) - 6;
#else
            int m = -6;
#pragma GCC unroll 8
            for (int i = 0; i < 4; i++) m += slide_count(board, unit, from, BishopInc[i]);
#endif
            op += 5 * m;
            eg += 5 * m;
        }
        const int pawn = PawnMake[colour];
        const int back = -PawnMoveInc[colour];
        for (const int* end = man + counts[WhiteKnight12 + colour]; man != end; man++) {
            const int from = *man;
#if defined(__POPCNT__)
            const int n = bitboard_count(KnightBits[SquareTo64[from]] & not_own);
#else
            int n = 0;
#pragma GCC unroll 8
            for (int i = 0; i < 8; i++) n += unit[board->contents[from + KnightInc[i]]];
#endif
            op += 4 * n - 16;
            eg += 4 * n - 16;
            // An outpost supported by a pawn from behind; twice when both pawns support it.
            const int bonus = KnightOutpost[colour][SquareTo64[from]];
            if (board->contents[from + back - 1] == pawn) op += bonus;
            if (board->contents[from + back + 1] == pawn) op += bonus;
        }
        mo[colour] = op;
        me[colour] = eg;
    }
}

// The enemy pieces that reach a king's neighbourhood (piece_attack_king) can only stand on a few
// squares: per 0..63 king square, the squares from which a knight, bishop, rook or queen
// reaches it on the empty board (ZoneKind order). Men in the way only take sliders out, so the
// test on the board runs for the pieces on those squares alone; a knight needs no more.
bitboard_t ZoneFromBits[4][64];

void zone_init() {
    static bool done = false;
    if (done) return;
    done = true;
    board_t empty;
    board_clear(&empty);
    const int pieces[4] = {WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen};
    for (int kind = 0; kind < 4; kind++) {
        for (int king64 = 0; king64 < 64; king64++) {
            bitboard_t from_bits = 0;
            for (int from64 = 0; from64 < 64; from64++) {
                if (piece_attack_king(&empty, pieces[kind], SquareFrom64[from64],
                                      SquareFrom64[king64])) {
                    from_bits |= bitboard_square(from64);
                }
            }
            ZoneFromBits[kind][king64] = from_bits;
        }
    }
}

// The knights near the king are few: without the population count instruction a loop over
// them is quicker than counting all 64 bits.
inline int zone_count(bitboard_t men) {
#if defined(__POPCNT__)
    return bitboard_count(men);
#else
    int count = 0;
    for (; men != 0; men &= men - 1) count++;
    return count;
#endif
}

inline int zone_slider_count(const board_t* board, bitboard_t sliders, int king) {
    int count = 0;
    while (sliders != 0) {
        const int from = SquareFrom64[bitboard_pop(&sliders)];
        if (piece_attack_king(board, board->contents[from], from, king)) count++;
    }
    return count;
}

// King safety (opening only), per colour in that colour's own favour (always 0
// or less).
void eval_king(const eval_state_t* st, int king[2]) {
    const board_t* board = st->board;
    for (int colour = 0; colour < 2; colour++) {
        king[colour] = 0;
        if ((st->material.side_flags[colour] & KingDangerFlag) == 0) continue;
        const int opp = colour ^ 1;
        const int square = king_square(board, colour);

        // The storm against the king's own square enters its shelter value and the total.
        const int storm = storm_penalty(board, square, colour);
        int shelter = 0;
        if (!(CastledShelterMode && castled_behind_cover(board, colour))) {
            const int here = pawn_cover_penalty(board, &st->material, square, colour) + storm;
            int best = here;
            const int king_side = colour == White ? WhiteKingSide : BlackKingSide;
            const int queen_side = colour == White ? WhiteQueenSide : BlackQueenSide;
            if ((board->castle_rights & king_side) != 0) {
                const int s =
                    king_cover_penalty(board, &st->material, colour == White ? G1 : G8, colour);
                if (s < best) best = s;
            }
            if ((board->castle_rights & queen_side) != 0) {
                const int s =
                    king_cover_penalty(board, &st->material, colour == White ? B1 : B8, colour);
                if (s < best) best = s;
            }
            shelter = (here + best) / 2;
        }
        king[colour] = -(shelter + storm);

        // The enemy pieces that reach the king's neighbourhood, weighed by kind: knights and
        // bishops 1, rooks 2, queens 4.
        const bitboard_t* men = board->piece_bits;
        const int king64 = SquareTo64[square];
        const int count_knights = zone_count(men[WhiteKnight12 + opp] & ZoneFromBits[0][king64]);
        const int count_bishops =
            zone_slider_count(board, men[WhiteBishop12 + opp] & ZoneFromBits[1][king64], square);
        const int count_rooks =
            zone_slider_count(board, men[WhiteRook12 + opp] & ZoneFromBits[2][king64], square);
        const int count_queens =
            zone_slider_count(board, men[WhiteQueen12 + opp] & ZoneFromBits[3][king64], square);
        const int weight = count_knights + count_bishops + 2 * count_rooks + 4 * count_queens;
        int count = count_knights + count_bishops + count_rooks + count_queens;
        if (count > 15) count = 15;
        king[colour] -= (weight * AttackerCountScale[count] * 20) / 256;
    }
}

// Passed pawns, per colour in that colour's own favour.
void eval_passed(const eval_state_t* st, int po[2], int pe[2]) {
    const board_t* board = st->board;
    for (int colour = 0; colour < 2; colour++) {
        const int opp = colour ^ 1;
        po[colour] = pe[colour] = 0;
        const int own_king = king_square(board, colour);
        const int opp_king = king_square(board, opp);
        const int inc = PawnMoveInc[colour];

        for (int files = st->pawn.passed_files[colour]; files != 0; files &= files - 1) {
            const int file = BitFirst[files & -files];
            const int rank = BitLast[board->pawn_ranks[colour][file]];
            const int square = (rank * 16 + file) ^ (colour == White ? 0 : 0xF0);
            const int front = square + inc;
            const int promote = file | PromoteRank[colour];

            po[colour] += quad(10, 70, rank);

            bool unstoppable = false;
            if (board->piece_count[opp] < 2) {
                // (i) Nothing of its own in the way, and the enemy king outside its
                // square.
                bool path_free = true;
                for (int s = front; s != promote + inc; s += inc) {
                    const int piece = board->contents[s];
                    if (piece != Vacant && (piece & piece_colour_flag(colour)) != 0) {
                        path_free = false;
                        break;
                    }
                }
                const int start = rank == Rank2 ? front : square;
                const int tempo = board->side_to_move == opp ? 1 : 0;
                if (path_free && distance(opp_king, promote) > distance(start, promote) + tempo) {
                    unstoppable = true;
                } else if (distance(own_king, promote) <= 1 && distance(own_king, square) <= 1 &&
                           !((file == FileA || file == FileH) && (own_king & 15) == file)) {
                    // (ii) Its own king escorts it to the promotion square.
                    unstoppable = true;
                }
            }

            int base;
            if (unstoppable) {
                base = 920;
            } else if (board->contents[front] == Vacant &&
                       !see_is_losing(move_make(square, front), board)) {
                base = 180;
            } else {
                base = 120;
            }
            base = base - 5 * distance(front, own_king) + 20 * distance(front, opp_king);

            pe[colour] += 20;
            if (base > 0) pe[colour] += quad(0, base, rank);
        }
    }
}

template <bool Trace>
int eval_full(const eval_cache_t* cache, const board_t* board, int alpha, int beta,
              eval_trace_t* trace) {
    eval_state_t st;
    st.board = board;

    if (Trace) std::memset(trace, 0, sizeof(*trace));

    // 1. The two cached tables.
    if (cache != nullptr) {
        material_probe(cache->material_table, &st.material, board);
    } else {
        material_get_info(&st.material, board);
    }
    st.scale[White] = st.material.scale[White];
    st.scale[Black] = st.material.scale[Black];
    st.op = board->pst_opening;
    st.eg = board->pst_endgame;
    if (cache != nullptr) {
        pawn_probe(cache->pawn_table, &st.pawn, board);
    } else {
        pawn_get_info(&st.pawn, board);
    }

    const int phase = st.material.game_phase;
    if (Trace) {
        trace->game_phase = phase;
        trace->ending = st.material.ending;
        trace->material_scale[White] = st.material.scale[White];
        trace->material_scale[Black] = st.material.scale[Black];
        trace->opening[TermPieceSquare][White] = board->pst_opening;
        trace->endgame[TermPieceSquare][White] = board->pst_endgame;
    }

    // 2.-4. Draw rules that only shrink the score.
    apply_scale_rules(&st);
    if (recog_drawish(board, &st.material)) {
        st.scale[White] = 1;
        st.scale[Black] = 1;
        if (Trace) trace->ending_drawish = true;
    }
    if (st.scale[White] > st.material.scale[White]) st.scale[White] = st.material.scale[White];
    if (st.scale[Black] > st.material.scale[Black]) st.scale[Black] = st.material.scale[Black];
    if (st.scale[White] == 0 && st.scale[Black] == 0) {
        if (Trace) {
            trace->scale[White] = trace->scale[Black] = 0;
            trace->both_scales_zero = true;
        }
        return 0;
    }

    // 5. Material, pawn structure and the move.
    const int tempo_op = board->side_to_move == White ? 20 : -20;
    const int tempo_eg = board->side_to_move == White ? 10 : -10;
    st.op += st.material.opening_score + st.pawn.opening_score + tempo_op;
    st.eg += st.material.endgame_score + st.pawn.endgame_score + tempo_eg;
    if (Trace) {
        trace->opening[TermMaterial][White] = st.material.opening_score;
        trace->endgame[TermMaterial][White] = st.material.endgame_score;
        trace->opening[TermPawnStructure][White] = st.pawn.opening_score;
        trace->endgame[TermPawnStructure][White] = st.pawn.endgame_score;
        trace->opening[TermSideToMove][White] = tempo_op;
        trace->endgame[TermSideToMove][White] = tempo_eg;
    }

    // 6. Trapped and blocked pieces.
    int pat_op[2], pat_eg[2];
    eval_patterns(board, pat_op, pat_eg);
    st.op += pat_op[White] - pat_op[Black];
    st.eg += pat_eg[White] - pat_eg[Black];
    if (Trace) {
        for (int c = 0; c < 2; c++) {
            trace->opening[TermPatterns][c] = pat_op[c];
            trace->endgame[TermPatterns][c] = pat_eg[c];
        }
    }

    // 7. A score far outside the window will not be brought back by the remaining
    // terms.
    if (LazyEvalOn && board->piece_count[White] > 3 && board->piece_count[Black] > 3) {
        int v = ((256 - phase) * st.op + phase * st.eg) / 256;
        if (board->side_to_move == Black) v = -v;
        if (v - LazyMargin >= beta || v + LazyMargin <= alpha) {
            if (Trace) {
                trace->lazy_exit = true;
                trace->scale[White] = st.scale[White];
                trace->scale[Black] = st.scale[Black];
                trace->blended = board->side_to_move == White ? v : -v;
                trace->score = v;
            }
            return v;
        }
    }

    // 8.-10. The piece terms, from the thread's evaluation table when it holds the position.
    eval_entry_t* entry = nullptr;
    const std::uint64_t entry_key = board->full_key ^ EvalStamp;
    if (!Trace && cache != nullptr && cache->eval_table != nullptr) {
        entry = &cache->eval_table[board->full_key & (EvalTableSize - 1)];
    }
    int piece_op;
    int piece_eg;
    if (entry != nullptr && entry->key == entry_key) {
        piece_op = entry->opening;
        piece_eg = entry->endgame;
    } else {
        int mo[2], me[2], king[2], po[2], pe[2];
        eval_pieces(&st, mo, me);
        eval_king(&st, king);
        eval_passed(&st, po, pe);
        piece_op = (mo[White] - mo[Black]) * ActivityScale / 256 +
                   (king[White] - king[Black]) * KingSafetyScale / 256 +
                   (po[White] - po[Black]) * PassedPawnScale / 256;
        piece_eg = (me[White] - me[Black]) * ActivityScale / 256 +
                   (pe[White] - pe[Black]) * PassedPawnScale / 256;
        if (entry != nullptr) *entry = eval_entry_t{entry_key, piece_op, piece_eg};
        if (Trace) {
            for (int c = 0; c < 2; c++) {
                trace->opening[TermMobility][c] = mo[c];
                trace->endgame[TermMobility][c] = me[c];
                trace->opening[TermKingSafety][c] = king[c];
                trace->opening[TermPassedPawns][c] = po[c];
                trace->endgame[TermPassedPawns][c] = pe[c];
            }
        }
    }

    // 11. Blend by the game phase.
    const int opening = st.op + piece_op;
    const int endgame = st.eg + piece_eg;
    const int sum = endgame * phase + opening * (256 - phase);
    int v = sum / 256;
    if (Trace) trace->blended = v;

    // 12. Bishops of opposite colours halve what is left of an advantage.
    if ((st.material.draw_flags & BishopEndingFlag) != 0 &&
        !same_colour_squares(board->piece_list[White][1], board->piece_list[Black][1])) {
        if (st.scale[White] == 16) st.scale[White] = 8;
        if (st.scale[Black] == 16) st.scale[Black] = 8;
    }

    // 13. Draw scaling of the side that is ahead.
    if (sum > 255) {
        v = v * st.scale[White] / 16;
    } else if (sum < -255) {
        v = v * st.scale[Black] / 16;
    }

    // 14. Keep clear of the mate scores.
    if (v > EvalBound) v = EvalBound;
    if (v < -EvalBound) v = -EvalBound;
    if (board->side_to_move == Black) v = -v;

    if (Trace) {
        trace->scale[White] = st.scale[White];
        trace->scale[Black] = st.scale[Black];
        trace->score = v;
    }
    return v;
}

}  // namespace

void eval_init() {
    ActivityScale = option_weight(OptPieceActivity);
    KingSafetyScale = option_weight(OptKingSafety);
    PassedPawnScale = option_weight(OptPassedPawns);
    LazyEvalOn = option_check(OptLazyEval);
    LazyMargin = option_spin(OptLazyEvalMargin);
    CastledShelterMode = option_check(OptKingSafetyVariant);
    ShelterMaterialMargin = option_spin(OptKingSafetyMargin);

    for (int colour = 0; colour < 2; colour++) {
        for (int p = 0; p < 256; p++) MoveCountUnit[colour][p] = 0;
        MoveCountUnit[colour][Vacant] = 1;
        const int opp = colour ^ 1;
        const int enemy[6] = {PawnMake[opp], KnightBit, BishopBit, RookBit, QueenBits, KingBit};
        for (int i = 0; i < 6; i++) {
            const int code = i == 0 ? enemy[0] : (enemy[i] | piece_colour_flag(opp));
            MoveCountUnit[colour][code] = 1;
        }
    }

    // The weights may have changed: what the tables hold was computed with the old ones.
    EvalStamp += 0x9E3779B97F4A7C15ull;

    for (int rank = 0; rank < 16; rank++) {
        for (int set = 0; set < 256; set++) {
            const int d = 11 - BitFirst[set & BitGE[rank]];
            FileCover[rank][set] = static_cast<std::int8_t>(36 - d * d);
        }
    }

    zone_init();
}

int king_cover_penalty(const board_t* board, const material_info_t* info, int square, int colour) {
    return pawn_cover_penalty(board, info, square, colour) + storm_penalty(board, square, colour);
}

int eval(const board_t* board, int alpha, int beta) {
    return eval_full<false>(nullptr, board, alpha, beta, nullptr);
}

eval_entry_t* eval_table_alloc() {
    auto* table = static_cast<eval_entry_t*>(my_malloc(sizeof(eval_entry_t) * EvalTableSize));
    std::memset(table, 0, sizeof(eval_entry_t) * EvalTableSize);
    return table;
}

eval_cache_t eval_engine_cache() {
    if (EvalTable == nullptr) EvalTable = eval_table_alloc();
    return eval_cache_t{pawn_engine_table(), material_engine_table(), EvalTable};
}

int eval(const eval_cache_t* cache, const board_t* board, int alpha, int beta) {
    return eval_full<false>(cache, board, alpha, beta, nullptr);
}

int eval_trace(const board_t* board, int alpha, int beta, eval_trace_t* trace) {
    return eval_full<true>(nullptr, board, alpha, beta, trace);
}

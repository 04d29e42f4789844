// Geometry and attack tests on the 16-wide board. The difference of two squares (a delta) tells
// how they relate whatever their place, so one small table per question answers it for every
// pair of squares: the king distance, the step that leads from one to the other, and which kinds
// of men can attack along it. The attack, pin and check tests ask the board's square sets
// (board/bitboard.h) where one question covers a whole line: which man a line from a square meets
// first, whether the squares between two squares are empty.
#pragma once

#include "board/bitboard.h"
#include "board/board_record.h"
#include "board/piece.h"
#include "board/square.h"

// Delta tables are indexed by to - from + DeltaOffset (deltas -119 .. +119).
constexpr int DeltaOffset = 119;
constexpr int DeltaCount = 239;
// IncMask is indexed by step + IncOffset (steps -17 .. +17).
constexpr int IncOffset = 17;
constexpr int IncCount = 35;

// King distance of a delta; -1 where no pair of board squares gives the delta (delta & 15 == 8).
extern int Distance[DeltaCount];
// The queen step leading along the delta when it lies on a line within 7 steps, else 0.
extern int DeltaIncLine[DeltaCount];
// As DeltaIncLine, and each knight delta maps to itself.
extern int DeltaIncAll[DeltaCount];
// Piece-code bits of the men that can attack along the delta, from attacker to target.
extern int DeltaMask[DeltaCount];
// BishopBit for the diagonal steps, RookBit for the straight ones, 0 otherwise.
extern int IncMask[IncCount];

// The men giving check to the side to move. Room for two: a third checker can only come from a
// hand-made position, and then the record keeps two of them (sliders preferred, see attack_set).
struct attack_t {
    int checker_count;
    int checker_square[3];  // the checkers' squares, then NoSquare
    int checker_step[3];    // for a slider the step from the king toward it, else 0; then 0
};

void vector_init();
bool delta_is_ok(int delta);
bool inc_is_ok(int step);

// Fills the delta and zone tables below and the square-set tables of board/bitboard.h.
void attack_init();

// Some man of colour attacks the square of 0..63 index sq64, the board's men standing on the
// squares of occupied (so that a caller may lift a man off, such as a king that steps away).
// Each kind is asked once through the square sets, the cheap steps first; a slider's line is
// looked at only when one of its sliders stands on it.
inline bool attack_square_is_attacked(const board_t* board, int sq64, int colour,
                                      bitboard_t occupied) {
    const bitboard_t* men = board->piece_bits;
    if ((PawnAttackBits[colour ^ 1][sq64] & men[WhitePawn12 + colour]) != 0 ||
        (KnightBits[sq64] & men[WhiteKnight12 + colour]) != 0 ||
        (KingBits[sq64] & men[WhiteKing12 + colour]) != 0) {
        return true;
    }
    const bitboard_t diagonal = men[WhiteBishop12 + colour] | men[WhiteQueen12 + colour];
    if ((BishopRayBits[sq64] & diagonal) != 0 &&
        (bitboard_bishop_attacks(sq64, occupied) & diagonal) != 0) {
        return true;
    }
    const bitboard_t straight = men[WhiteRook12 + colour] | men[WhiteQueen12 + colour];
    return (RookRayBits[sq64] & straight) != 0 &&
           (bitboard_rook_attacks(sq64, occupied) & straight) != 0;
}

// Some man of colour attacks the board square to.
inline bool is_attacked(const board_t* board, int to, int colour) {
    return attack_square_is_attacked(board, SquareTo64[to], colour,
                                     board->colour_bits[White] | board->colour_bits[Black]);
}
// Every square strictly between from and to is empty. to - from must be a line or knight delta.
// Inline, like is_pinned: the legality and check tests call both for nearly every move.
inline bool line_is_empty(const board_t* board, int from, int to) {
    const int inc = DeltaIncAll[to - from + DeltaOffset];
    if (inc == 0) return from == to;  // not a line: never loop off the board
    for (int sq = from + inc; sq != to; sq += inc) {
        if (board->contents[sq] != Vacant) return false;
    }
    return true;
}

// The man on square stands between the king of colour and an enemy slider on that line. The
// squares between it and the king must be empty, and the first man beyond it, away from the
// king, is found in one step through the square sets.
inline bool is_pinned(const board_t* board, int square, int colour) {
    const int king = board->piece_list[colour][0];
    const int step = DeltaIncLine[king - square + DeltaOffset];
    if (step == 0) return false;

    const bitboard_t occupied = board->colour_bits[White] | board->colour_bits[Black];
    const int sq64 = SquareTo64[square];
    if ((BetweenBits[SquareTo64[king]][sq64] & occupied) != 0) return false;
    const int away = StepToRay[IncOffset - step];
    const bitboard_t beyond = RayBits[away][sq64] & occupied;
    if (beyond == 0) return false;
    const int piece = board->contents[SquareFrom64[bitboard_ray_first(beyond, away)]];
    return (piece & ((colour ^ 1) + 1)) != 0 && (piece & IncMask[step + IncOffset]) != 0;
}

bool attack_is_ok(const attack_t* attack);
// The checker record from a walk over the enemy's men in list order (pawns first); for a
// position with several checkers.
void attack_set_several(attack_t* attack, const board_t* board);

// Fills the checker record of the side to move. The checkers are found as one set: nearly always
// there are none or one, and then the record follows at once (inline: the search asks at every
// node). Several go through attack_set_several, which keeps their order.
inline __attribute__((always_inline)) void attack_set(attack_t* attack, const board_t* board) {
    const int me = board->side_to_move;
    const int opp = me ^ 1;
    const int king = board->piece_list[me][0];
    const bitboard_t* men = board->piece_bits;
    const int king64 = SquareTo64[king];
    const bitboard_t occupied = board->colour_bits[White] | board->colour_bits[Black];
    const bitboard_t diagonal = men[WhiteBishop12 + opp] | men[WhiteQueen12 + opp];
    const bitboard_t straight = men[WhiteRook12 + opp] | men[WhiteQueen12 + opp];
    bitboard_t checkers = (PawnAttackBits[me][king64] & men[WhitePawn12 + opp]) |
                          (KnightBits[king64] & men[WhiteKnight12 + opp]);
    if ((BishopRayBits[king64] & diagonal) != 0) {
        checkers |= bitboard_bishop_attacks(king64, occupied) & diagonal;
    }
    if ((RookRayBits[king64] & straight) != 0) {
        checkers |= bitboard_rook_attacks(king64, occupied) & straight;
    }
    if (checkers == 0) {
        attack->checker_count = 0;
        attack->checker_square[0] = NoSquare;
        attack->checker_step[0] = 0;
    } else if (!bitboard_several(checkers)) {
        // A slider's step leads from the king toward it; a pawn or knight has none.
        const int from = SquareFrom64[bitboard_first(checkers)];
        attack->checker_count = 1;
        attack->checker_square[0] = from;
        attack->checker_step[0] =
            piece_is_slider(board->contents[from]) ? -DeltaIncLine[king - from + DeltaOffset] : 0;
        attack->checker_square[1] = NoSquare;
        attack->checker_step[1] = 0;
    } else {
        attack_set_several(attack, board);
    }
}

// King-zone tables of piece_attack_king, filled by attack_init. ZoneKind maps a piece code to
// 0 knight, 1 bishop, 2 rook, 3 queen, -1 otherwise. For a kind and the delta king - piece (plus
// DeltaOffset), a row of ZoneRays holds up to two rays that lead next to the king, followed by 0:
// for a knight its step, for a slider the offset from the piece square to the first square of the
// ray within two squares of the king (the ray reaches the zone there).
constexpr int ZoneRowSize = 4;
extern int ZoneKind[256];
extern int ZoneRays[4][256][ZoneRowSize];

// King distance from a delta, safe for any pair of squares: a margin square can lie eight files
// or ranks from a king, where the table has no entry (or -1); its true distance is then at least
// 8.
inline int attack_zone_distance(int delta) {
    if (delta < -DeltaOffset || delta > DeltaOffset) return 8;
    const int d = Distance[delta + DeltaOffset];
    return d < 0 ? 8 : d;
}

// A knight, bishop, rook or queen of code piece on from reaches the neighbourhood of the king on
// king (the king-safety test of the evaluation, run for every enemy piece: inline). A slider
// reaches it when nothing stands on its ray before the ray's first square in the zone; a man on
// that square itself does not stop it.
inline bool piece_attack_king(const board_t* board, int piece, int from, int king) {
    const int kind = ZoneKind[piece];
    if (kind < 0) return false;
    const int* row = ZoneRays[kind][king - from + DeltaOffset];

    if ((piece & (BishopBit | RookBit)) == 0) {
        for (; *row != 0; row++) {
            if (square_is_ok(from + *row)) return true;
        }
        return false;
    }

    for (; *row != 0; row++) {
        const int step = DeltaIncLine[*row + DeltaOffset];
        const int zone = from + *row;
        int q = from + step;
        while (q != zone && board->contents[q] == Vacant) q += step;
        if (q == zone) return true;
    }
    return false;
}

// The side to move is in check.
bool board_is_check(const board_t* board);
// The side that has just moved has not left its king attacked.
bool board_is_legal(const board_t* board);

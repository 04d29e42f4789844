/*
 * Fills the lookup tables behind the header's inline attack functions. bitboard_init builds the
 * step, ray, line and between sets for each square from step_from, which ends every walk at the
 * board's edge, then tabulates rank attacks by file and blockers. The tables are zero until it has
 * run, so it must come before any attack query.
 */
#include "board/bitboard.h"

bitboard_t KnightBits[64];
bitboard_t KingBits[64];
bitboard_t PawnAttackBits[2][64];
bitboard_t BishopRayBits[64];
bitboard_t RookRayBits[64];
bitboard_t RayBits[8][64];
bitboard_t BetweenBits[64][64];
bitboard_t FileLineBits[64];
bitboard_t DiagLineBits[64];
bitboard_t AntiLineBits[64];
std::uint8_t RankAttackBits[8][64];

namespace {

bool on_board(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// The square file, rank steps away, or -1 off the board.
int step_from(int sq64, int file_step, int rank_step) {
    // File and rank move separately so that a step cannot wrap round the edge: east from h1 (7)
    // gives file 8 and so -1, not a2 (8).
    const int file = (sq64 & 7) + file_step;
    const int rank = (sq64 >> 3) + rank_step;
    return on_board(file, rank) ? rank * 8 + file : -1;
}

bitboard_t steps(int sq64, const int (*deltas)[2], int count) {
    bitboard_t bits = 0;
    for (int i = 0; i < count; i++) {
        const int to = step_from(sq64, deltas[i][0], deltas[i][1]);
        if (to >= 0) bits |= bitboard_square(to);
    }
    return bits;
}

// Every square along one direction, up to the edge.
bitboard_t ray(int sq64, int file_step, int rank_step) {
    bitboard_t bits = 0;
    for (int to = step_from(sq64, file_step, rank_step); to >= 0;
         to = step_from(to, file_step, rank_step)) {
        bits |= bitboard_square(to);
    }
    return bits;
}

}  // namespace

void bitboard_init() {
    constexpr int Knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                  {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int King[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    constexpr int WhiteTakes[2][2] = {{-1, 1}, {1, 1}};
    constexpr int BlackTakes[2][2] = {{-1, -1}, {1, -1}};

    for (int sq = 0; sq < 64; sq++) {
        KnightBits[sq] = steps(sq, Knight, 8);
        KingBits[sq] = steps(sq, King, 8);
        PawnAttackBits[0][sq] = steps(sq, WhiteTakes, 2);
        PawnAttackBits[1][sq] = steps(sq, BlackTakes, 2);
        FileLineBits[sq] = ray(sq, 0, 1) | ray(sq, 0, -1);
        DiagLineBits[sq] = ray(sq, 1, 1) | ray(sq, -1, -1);
        AntiLineBits[sq] = ray(sq, -1, 1) | ray(sq, 1, -1);
        // Needs the two diagonal sets stored just above.
        BishopRayBits[sq] = DiagLineBits[sq] | AntiLineBits[sq];
        RookRayBits[sq] = FileLineBits[sq] | ray(sq, 1, 0) | ray(sq, -1, 0);

        // In the order of QueenInc: south-west, south, south-east, west, east, north-west, ...
        constexpr int Queen[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                     {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
        // bitboard_ray_first takes the lowest bit for i >= 4 and the highest below that, so
        // reordering Queen would make it return the farthest blocker.
        for (int i = 0; i < 8; i++) RayBits[i][sq] = ray(sq, Queen[i][0], Queen[i][1]);

        for (int i = 0; i < 8; i++) {
            bitboard_t between = 0;
            for (int to = step_from(sq, King[i][0], King[i][1]); to >= 0;
                 to = step_from(to, King[i][0], King[i][1])) {
                // Stored before the square itself is added, so both ends stay out: from a1
                // eastwards, b1 gets 0, c1 gets 2 (b1), d1 gets 6 (b1, c1). Pairs on no common
                // line are never written and stay zero.
                BetweenBits[sq][to] = between;
                between |= bitboard_square(to);
            }
        }
    }

    for (int file = 0; file < 8; file++) {
        for (int inner = 0; inner < 64; inner++) {
            // The a and h squares are left out of the index because a walk ends there, occupied or
            // not. Example: file 3, inner 18 gives occupied 36 (c and f), hence attacks 52 (c, e,
            // f).
            const int occupied = inner << 1;
            int attacks = 0;
            for (int f = file + 1; f < 8; f++) {
                // Added before the blocker test, so the first man met counts as attacked whatever
                // its colour.
                attacks |= 1 << f;
                if ((occupied >> f) & 1) break;
            }
            for (int f = file - 1; f >= 0; f--) {
                attacks |= 1 << f;
                if ((occupied >> f) & 1) break;
            }
            RankAttackBits[file][inner] = static_cast<std::uint8_t>(attacks);
        }
    }
}

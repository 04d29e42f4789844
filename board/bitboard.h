// Sets of squares as 64-bit words, bit i for the square of 0..63 index i (a1 = 0, h8 = 63). The
// board record keeps one such set per twelve-kind index and per colour beside its square array,
// so that questions about many squares at once (which squares the enemy attacks, which men are
// pinned, how many moves a man has) take a few word operations instead of a walk over the board.
// Slider attacks come from small line masks (a diagonal, file or rank through each square), with
// no table that grows with the blockers.
#pragma once

#include <cstdint>

#include "board/square.h"

using bitboard_t = std::uint64_t;

constexpr bitboard_t FileABits = 0x0101010101010101ull;
constexpr bitboard_t FileHBits = FileABits << 7;
constexpr bitboard_t Rank1Bits = 0xFFull;
constexpr bitboard_t Rank8Bits = Rank1Bits << 56;

// Steps of a knight, king and pawn, as sets per 0..63 square. PawnAttackBits[colour][sq]: the
// squares a pawn of that colour on sq takes on. Filled by bitboard_init.
extern bitboard_t KnightBits[64];
extern bitboard_t KingBits[64];
extern bitboard_t PawnAttackBits[2][64];
// The squares a bishop or rook on sq reaches on an empty board.
extern bitboard_t BishopRayBits[64];
extern bitboard_t RookRayBits[64];
// Every square from sq to the edge along one queen step, the steps numbered in the order of
// QueenInc: south-west, south, south-east, west, east, north-west, north, north-east. Steps 4..7
// lead to higher square indexes, steps 0..3 to lower ones.
extern bitboard_t RayBits[8][64];
// The number of a queen step of the 16-wide board (-17 .. +17, indexed by step + 17), -1 for a
// number that is no queen step.
inline constexpr std::int8_t StepToRay[35] = {0,  1,  2,  -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, 3,  -1, 4,  -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, 5,  6,  7};
// The squares strictly between two squares on one line (rank, file or diagonal), else empty.
extern bitboard_t BetweenBits[64][64];

// Per square, the file, diagonal and anti-diagonal through it, the square itself left out.
extern bitboard_t FileLineBits[64];
extern bitboard_t DiagLineBits[64];
extern bitboard_t AntiLineBits[64];
// For a file index and the six inner squares of a rank as bits 0..5 (b .. g), the rank squares a
// rook on that file attacks, as bits 0..7.
extern std::uint8_t RankAttackBits[8][64];

void bitboard_init();

inline bitboard_t bitboard_square(int sq64) {
    return bitboard_t{1} << sq64;
}

// Without the processor's population count instruction in the target set, the compiler's
// builtin is a library call; the sum of bit fields in a register is quicker than that. Every
// 64-bit ARM processor counts bits with its vector unit (cnt and addv), which the builtin uses.
inline int bitboard_count(bitboard_t bits) {
#if defined(__POPCNT__) || defined(__aarch64__)
    return __builtin_popcountll(bits);
#else
    bits = bits - ((bits >> 1) & 0x5555555555555555ull);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
#endif
}

inline int bitboard_first(bitboard_t bits) {
    return __builtin_ctzll(bits);
}

inline int bitboard_last(bitboard_t bits) {
    return 63 - __builtin_clzll(bits);
}

// The man nearest to the start of a ray among blockers (a non-empty subset of the ray).
inline int bitboard_ray_first(bitboard_t blockers, int ray) {
    return ray >= 4 ? bitboard_first(blockers) : bitboard_last(blockers);
}

// Takes the lowest square out of a non-empty set and returns its index.
inline int bitboard_pop(bitboard_t* bits) {
    const int sq64 = __builtin_ctzll(*bits);
    *bits &= *bits - 1;
    return sq64;
}

inline bool bitboard_several(bitboard_t bits) {
    return (bits & (bits - 1)) != 0;
}

// The attacks along one line that holds at most one square per rank (a file or a diagonal): the
// carry of a subtraction runs from the slider up to the first blocker, and the same on the
// board mirrored rank for rank runs it downwards.
inline bitboard_t bitboard_line_attacks(bitboard_t occupied, bitboard_t line, int sq64) {
    const bitboard_t bit = bitboard_square(sq64);
    const bitboard_t up = occupied & line;
    const bitboard_t down = __builtin_bswap64(up);
    const bitboard_t forward = up - 2 * bit;
    const bitboard_t backward = __builtin_bswap64(down - 2 * __builtin_bswap64(bit));
    return (forward ^ backward) & line;
}

inline bitboard_t bitboard_rank_attacks(bitboard_t occupied, int sq64) {
    const int shift = sq64 & 56;
    const int inner = static_cast<int>((occupied >> (shift + 1)) & 63);
    return static_cast<bitboard_t>(RankAttackBits[sq64 & 7][inner]) << shift;
}

inline bitboard_t bitboard_bishop_attacks(int sq64, bitboard_t occupied) {
    return bitboard_line_attacks(occupied, DiagLineBits[sq64], sq64) |
           bitboard_line_attacks(occupied, AntiLineBits[sq64], sq64);
}

inline bitboard_t bitboard_rook_attacks(int sq64, bitboard_t occupied) {
    return bitboard_line_attacks(occupied, FileLineBits[sq64], sq64) |
           bitboard_rank_attacks(occupied, sq64);
}

// The squares a pawn set of colour takes on, all at once.
inline bitboard_t bitboard_pawn_set_attacks(bitboard_t pawns, int colour) {
    if (colour == 0) return ((pawns & ~FileABits) << 7) | ((pawns & ~FileHBits) << 9);
    return ((pawns & ~FileABits) >> 9) | ((pawns & ~FileHBits) >> 7);
}

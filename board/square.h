// Squares on a 16 x 16 grid. The real board sits in file and rank indices 4..11, surrounded by
// a margin four squares wide, so that any single knight, king or pawn step from a board square
// lands inside 0..255 and can be tested against the board without bounds checks. Tables and
// move words use the compact 0..63 numbering (a1 = 0, h8 = 63) instead.
#pragma once

// A square that is no square: no en-passant square, end of a square list. It lies in the margin,
// so it never collides with a real square.
constexpr int NoSquare = 0;

// File and rank indices of the 16 x 16 grid.
constexpr int FileA = 4, FileB = 5, FileC = 6, FileD = 7, FileE = 8, FileF = 9, FileG = 10,
              FileH = 11;
constexpr int Rank1 = 4, Rank2 = 5, Rank3 = 6, Rank4 = 7, Rank5 = 8, Rank6 = 9, Rank7 = 10,
              Rank8 = 11;

// Named board squares (rank index x 16 + file index).
// clang-format off
enum : int {
    A1 = 0x44, B1, C1, D1, E1, F1, G1, H1,
    A2 = 0x54, B2, C2, D2, E2, F2, G2, H2,
    A3 = 0x64, B3, C3, D3, E3, F3, G3, H3,
    A4 = 0x74, B4, C4, D4, E4, F4, G4, H4,
    A5 = 0x84, B5, C5, D5, E5, F5, G5, H5,
    A6 = 0x94, B6, C6, D6, E6, F6, G6, H6,
    A7 = 0xA4, B7, C7, D7, E7, F7, G7, H7,
    A8 = 0xB4, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// Board square -> 0..63 index; -1 for every margin square. Filled by square_init.
extern int SquareTo64[256];
// 0..63 index -> board square.
inline constexpr int SquareFrom64[64] = {
    A1, B1, C1, D1, E1, F1, G1, H1, A2, B2, C2, D2, E2, F2, G2, H2, A3, B3, C3, D3, E3, F3,
    G3, H3, A4, B4, C4, D4, E4, F4, G4, H4, A5, B5, C5, D5, E5, F5, G5, H5, A6, B6, C6, D6,
    E6, F6, G6, H6, A7, B7, C7, D7, E7, F7, G7, H7, A8, B8, C8, D8, E8, F8, G8, H8,
};
// True on the 16 squares of ranks 1 and 8, where pawns promote.
extern bool SquareIsPromote[256];
// Rank index XOR RankMask[colour] is the rank as seen from that colour's side (4 <-> 11 for black).
inline constexpr int RankMask[2] = {0, 15};
// square & 0xF0 of the rank on which each colour promotes (rank 8 for white, rank 1 for black).
inline constexpr int PromoteRank[2] = {0xB0, 0x40};

// True exactly for the 64 squares of the real board.
inline bool square_is_ok(int square) {
    return ((square - 0x44) & ~0x77) == 0;
}

inline int square_file(int square) {
    return square & 0xF;
}
inline int square_rank(int square) {
    return square >> 4;
}
// The rank index of a square as seen from the given colour's side: 4 is its first rank, 11 its
// eighth.
inline int square_relative_rank(int square, int colour) {
    return (square >> 4) ^ RankMask[colour];
}
inline int square_make(int file, int rank) {
    return (rank << 4) | file;
}

void square_init();

inline int file_from_char(int ch) {
    return ch - 'a' + FileA;
}
inline int rank_from_char(int ch) {
    return ch - '1' + Rank1;
}
inline int file_to_char(int file) {
    return 'a' + file - FileA;
}
inline int rank_to_char(int rank) {
    return '1' + rank - Rank1;
}

// Writes the coordinates ("e4") and a NUL; false, with nothing written, when size < 3.
bool square_to_string(int square, char* buffer, int size);
// The square named by exactly two characters "a1".."h8"; NoSquare for any other text.
int square_from_string(const char* text);

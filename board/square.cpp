#include "board/square.h"

int SquareTo64[256];

const int SquareFrom64[64] = {
    A1, B1, C1, D1, E1, F1, G1, H1, A2, B2, C2, D2, E2, F2, G2, H2, A3, B3, C3, D3, E3, F3,
    G3, H3, A4, B4, C4, D4, E4, F4, G4, H4, A5, B5, C5, D5, E5, F5, G5, H5, A6, B6, C6, D6,
    E6, F6, G6, H6, A7, B7, C7, D7, E7, F7, G7, H7, A8, B8, C8, D8, E8, F8, G8, H8,
};

bool SquareIsPromote[256];

const int RankMask[2] = {0, 15};
const int PromoteRank[2] = {0xB0, 0x40};

void square_init() {
    for (int s = 0; s < 256; s++) {
        SquareTo64[s] = -1;
        SquareIsPromote[s] = false;
    }
    for (int i = 0; i < 64; i++) SquareTo64[SquareFrom64[i]] = i;
    for (int s = 0; s < 256; s++) {
        if (square_is_ok(s)) {
            int rank = square_rank(s);
            SquareIsPromote[s] = rank == Rank1 || rank == Rank8;
        }
    }
}

bool square_to_string(int square, char* buffer, int size) {
    if (buffer == nullptr || size < 3) return false;
    buffer[0] = static_cast<char>(file_to_char(square_file(square)));
    buffer[1] = static_cast<char>(rank_to_char(square_rank(square)));
    buffer[2] = '\0';
    return true;
}

int square_from_string(const char* text) {
    if (text == nullptr) return NoSquare;
    if (text[0] < 'a' || text[0] > 'h') return NoSquare;
    if (text[1] < '1' || text[1] > '8') return NoSquare;
    if (text[2] != '\0') return NoSquare;
    return square_make(file_from_char(text[0]), rank_from_char(text[1]));
}

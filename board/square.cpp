/*
 * Fills the tables that index the real board and mark its promotion ranks, and converts squares to
 * and from coordinate text. The text functions read neither table, so they work before
 * square_init.
 */
#include "board/square.h"

int SquareTo64[256];

bool SquareIsPromote[256];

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
    // Testing in order stops at the NUL of a one-letter text before text[2] is read.
    if (text[1] < '1' || text[1] > '8') return NoSquare;
    if (text[2] != '\0') return NoSquare;
    // "e4" gives file 8 and rank 7, hence 0x78.
    return square_make(file_from_char(text[0]), rank_from_char(text[1]));
}

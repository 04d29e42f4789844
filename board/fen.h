// Reading and writing positions as FEN text.
#pragma once

#include "board/board.h"

extern const char StartFen[];

// The smallest buffer board_to_fen accepts.
constexpr int FenBufferSize = 92;

// Sets up the board from the text, or ends the program: a malformed text names the character
// position where reading failed, an illegal position is refused by board_init_list. Castling
// letters whose king or rook is not at home and en-passant squares no pawn can use are dropped.
void board_from_fen(board_t* board, const char* fen);
// Writes the FEN of the board (the move number is always 1); false when size < 92.
bool board_to_fen(const board_t* board, char* buffer, int size);

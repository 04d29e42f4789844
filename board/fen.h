// Reading and writing positions as FEN text.
#pragma once

#include "board/board.h"

extern const char StartFen[];

// The smallest buffer board_to_fen accepts.
constexpr int FenBufferSize = 92;

// Sets up the board from the text, or ends the program: a malformed text names the character
// position where reading failed, an illegal position is refused by board_init_list. Castling
// letters whose king or rook is not at home and en-passant squares no pawn can use are dropped.
//
// Standard chess reads the castling field as K, Q, k, q in that order, for a king on e1 or e8
// and rooks in the corners. With chess960 the board plays Chess960 castling and the field may
// name its rooks in either convention GUIs send, in any order: X-FEN (K or Q for the outermost
// rook on that side of the king, a file letter where that is not the rook meant) and
// Shredder-FEN (the rooks' file letters, HAha; upper case for White). A letter counts when its
// king stands on its first rank with the rook on that rank; others are dropped.
void board_from_fen(board_t* board, const char* fen, bool chess960 = false);
// Writes the FEN of the board (the move number is always 1); false when size < 92. A Chess960
// board's castling field is written in X-FEN: K, Q, k, q for the outermost rooks (so a standard
// position reads as usual), the rook's file letter for an inner one.
bool board_to_fen(const board_t* board, char* buffer, int size);
// Whether a FEN needs Chess960 castling: its castling field names a rook by its file, or a K, Q,
// k or q names a king or rook off the standard squares that a Chess960 reading finds. The tools
// read such a FEN as Chess960 and every other as standard chess.
bool fen_is_chess960(const char* fen);

// Counting the legal moves of a position without listing them: the last ply of a bulk perft,
// where only the number matters. The count is the length of gen_legal_moves' list; the moves are
// never written, but the pieces' target squares are masked by the checking line and the pin
// lines and counted a set at a time.
#pragma once

#include "board/board.h"

// The number of legal moves of the side to move (a promotion counts four times). The board is
// left as it was; an en-passant capture is played and taken back to test it.
int move_count_legal(board_t* board);

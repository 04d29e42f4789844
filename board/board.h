// The functions of the position record (board/board_record.h): validity, clearing, copying, and
// the set-up that builds lists, counts, sums and keys from the square contents.
#pragma once

#include "board/board_record.h"

bool board_is_ok(const board_t* board);
// Empties the 64 board squares, fills the margin and resets side, rights, en passant and clock.
void board_clear(board_t* board);
void board_copy(board_t* dst, const board_t* src);
// Completes a board from its contents, side, rights, en-passant square and clock: lists,
// counts, rank sets, sums, keys and key history. Ends the program on an illegal position.
void board_init_list(board_t* board);
// Receives the warning text that set-up reports for a strange but playable position (ten or more
// white bishops); the command layer installs its printer here. Empty: the warning is dropped.
extern void (*BoardWarningHook)(const char* text);
// The piece-square sums recomputed from the lists, to check the incremental ones.
int board_opening(const board_t* board);
int board_endgame(const board_t* board);

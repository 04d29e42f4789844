// The functions of the position record (board/board_record.h): validity, clearing, copying, and
// the set-up that builds lists, counts, sums and keys from the square contents.
#pragma once

#include "board/board_record.h"

bool board_is_ok(const board_t* board);
// Every rule that ties the board's fields together, checked from scratch: the lists against the
// squares (each man in its colour's list at its list_index, the king first, the pieces strongest
// first), the counts, the material sums, the pawn rank sets, the square sets, the piece-square
// sums and the three keys. Returns the first rule broken, or nullptr when all hold. The checked
// build tests it wherever it tests board_is_ok; it costs a walk over the board and three keys.
const char* board_inconsistency(const board_t* board);
bool board_is_consistent(const board_t* board);
// Ends the program naming the broken rule and the place of the check, when there is one.
void board_check(const board_t* board, const char* file, int line);
// In the checked build: every rule above, where the search and the command loop hold a board
// they rely on; nothing in the others.
#ifdef OSPREL_CHECKED
#define OSPREL_CHECK_BOARD(board) board_check((board), __FILE__, __LINE__)
#else
#define OSPREL_CHECK_BOARD(board) static_cast<void>(0)
#endif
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

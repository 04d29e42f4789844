// The soundness check of a board that the FEN target reaches, in a file of its own: the fuzzing
// build compiles it without tracing comparisons, since the checker's comparisons are of boards
// and move lists, never of the input's bytes, and tracing them took a third of the target's time.
#pragma once

#include "board/board.h"

// Forgets the boards checked so far: called at the start of every input.
void board_check_forget();

// The board agrees with itself (every incremental field equals the one rebuilt from scratch)
// and the generators, legality tests and check tests agree with each other and with brute force.
// The brute-force part runs once per input for each distinct FEN, since it sets up the board
// afresh from its FEN anyway. A failure prints the board and ends the run as a crash.
void board_check(const board_t* position);

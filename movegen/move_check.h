// Quiet checking moves and the check test. The quiescence search tries quiet checks in its first
// plies, and both searches ask of a move whether it gives check before deciding how to search it.
#pragma once

#include "board/board.h"
#include "board/list.h"

// The quiet moves (no capture, no promotion) of the side to move that give check: discovered
// checks first, then direct checks by pieces, by pawn pushes, and checking castlings. They are
// pseudo-legal but not tested for legality (a pinned man's move or a king move onto an attacked
// square can appear); the caller filters them. Meant for a side that is not in check. The board
// is changed for the castling test and left exactly as it was.
void gen_quiet_checks(list_t* list, board_t* board);

// Whether a pseudo-legal move of the side to move gives check. Castling, promotions and
// en-passant captures are played and taken back to see it; other moves are answered from the
// attack tables.
bool move_is_check(int move, board_t* board);

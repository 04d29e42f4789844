// Check evasions: the moves of a side in check, generated directly (king steps, captures of the
// checker, blocks on the checking line) instead of being filtered out of all moves. The order is
// fixed: king moves in step-table order, pawn captures, en-passant captures, piece captures in
// piece-list order, then blocks from the king outward.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/list.h"

// All legal evasions. attack must hold the checkers of the side to move, which is in check.
void gen_legal_evasions(list_t* list, const board_t* board, const attack_t* attack);
// The same moves without the pin and king-safety tests: a superset of the legal evasions from
// which pseudo_is_legal sorts out the rest.
void gen_pseudo_evasions(list_t* list, const board_t* board, const attack_t* attack);
// True as soon as one legal evasion is found (the mate test).
bool legal_evasion_exist(const board_t* board, const attack_t* attack);

// Perft: the number of leaves of the legal move tree to a given depth, the standard way to prove
// a move generator right against other programs' counts. The protocol's "go perft" uses it.
#pragma once

#include <cstdint>

#include "board/board.h"

// Leaves of the tree depth plies below the position (1 at depth 0). The last ply is counted from
// the legal moves without playing or listing them. The board is as before afterwards.
std::uint64_t perft_count(board_t* board, int depth);

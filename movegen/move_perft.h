// Perft: the number of leaves of the legal move tree to a given depth, the standard way to prove
// a move generator right against other programs' counts. The protocol's "go perft" uses it.
#pragma once

#include <cstdint>

#include "board/board.h"

// Leaves of the tree depth plies below the position (1 at depth 0). The last ply is counted from
// the legal moves without playing or listing them. The board is as before afterwards.
std::uint64_t move_perft_count(board_t* board, int depth);

// Interior nodes (two or more plies above the leaves) between two calls of a polled count's
// stop test.
constexpr int PerftPollNodes = 256;

// A polled count, for a caller that must stay responsive while it runs: stop_now is called every
// PerftPollNodes interior nodes, and once it answers true, stopped is set and the count unwinds
// at once. One record may serve several counts in a row (the root moves of a divided count),
// which then share the poll's rhythm. Start it as {stop_now, PerftPollNodes, false}.
struct perft_poll_t {
    bool (*stop_now)();
    int countdown;  // interior nodes left until stop_now is asked again
    bool stopped;
};

// move_perft_count under a poll: the same count, or, once the poll has said stop, the leaves
// counted so far (a part of the total; poll->stopped tells which). The board is as before
// afterwards either way.
std::uint64_t move_perft_count_polled(board_t* board, int depth, perft_poll_t* poll);

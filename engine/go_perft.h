// go perft N: searches nothing. Prints each root move's leaf count N plies deep ("e2e4: 9771"),
// a blank line and "Nodes searched: TOTAL", and no bestmove; serves commands while it counts, as a
// search does, a stop ending it without the total, and refuses a depth beyond the height limit
// with an info string.
#pragma once

void go_perft(int depth);

// The go command: turns its words into the limits of a search (the clock through the time rules
// of search/timeman.h), runs the search and decides when bestmove is printed.
#pragma once

#include <cstdint>

#include "engine/go_parse.h"
#include "search/search_poll.h"

// The limits a go command sets for the search it starts: the search input's own limits record,
// which go_limits fills in place.
using go_limits_t = search_limits_t;

// Computes the limits for the side to move (0 white, 1 black) from the command and the options
// "Search Depth", "Search Time", "Move Overhead" and "Ponder".
void go_limits(const go_command_t* command, int side_to_move, go_limits_t* limits);

// The go command. With perft N it counts the move tree instead (go_perft). Otherwise it sets the
// limits and root move list of the search input (only the legal moves of searchmoves; every move,
// and an info string, when none is legal), applies the strength limit, plays a book move or runs
// the search, and prints its report, or holds the report back for a ponder or infinite search
// until stop or ponderhit.
void parse_go(const char* line);

// The time rules, in one place: the soft and the hard limit a move gets from the clock of the
// side to move, and how often the main thread looks at the clock under tight limits.
#pragma once

#include "search/search_poll.h"

// Sets the clock's part of the limits for a clock of time seconds with inc seconds of increment
// per move and movestogo moves to the next time control (30 assumed outside 1 .. 30), or for a
// fixed movetime in seconds; a value below 0 is absent. clock_capped: the clock or a move time
// limits this search; soft_limit is its target, hard_limit its cut-off, in seconds from the start
// of the search. The options "Search Time" (a fixed time that overrides the command), "Move
// Overhead" (taken off the clock first) and "Ponder" (a quarter more time) apply here.
void timeman_limits(double time, double inc, int movestogo, double movetime,
                    search_limits_t* limits);

// Sets the main thread's poll period for the limits of the search about to start: under a hard
// limit below 0.25 s the clock is looked at every NodeLimitPollPeriod nodes, and under a node
// limit often enough to stop within a poll of it.
void timeman_tune_poll();

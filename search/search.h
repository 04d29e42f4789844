// The search driver: turns one go command into iterative deepening over the root moves, decides
// when to stop, and unwinds a running search at once when it must end. What it shares with the
// tree search is in search/search_poll.h, the thread records in search/thread.h.
#pragma once

#include "search/search_poll.h"
#include "search/thread.h"

// Reads the search options into SearchSettings; search() does it first.
void search_read_settings();
// Resets the limits, the abort flags, the best lines and the counters before a go is parsed.
// The position, its move list, last_line and the stopwatch are left alone.
void search_clear();
// Runs the whole search; on return the best line is in search_poll_main_thread()->best[0] (NoMove
// when the root position has no legal move). The helpers have been told to stop but may still
// be unwinding: search_settle() waits until they are parked (the next search waits too).
void search();
// Waits until every helper of the last search is parked again. Called once its bestmove is out,
// so that the reply never waits on a helper the machine has not scheduled yet, and before the
// next command is read, which therefore never meets a running helper.
void search_settle();
// Called when the process is to end during a search (quit): the helpers stop and park first.
void search_quit();
// Reports a move taken from the opening book as the search's result: one exact depth-1 line
// scoring 1, searched by nobody (printed only when a single line is asked for).
void search_book_move(int move);
// Reports the lines of the finished search once more as they stand, the played line (best[0],
// after a limited-strength choice) as line 0 and last, after the best of the other lines, as
// many as MultiPV shows: what an interface keeps from the last lines is the played move's.
void search_show_played();

// The search the command loop has started, as the dispatcher and the go command both see it:
// whether it runs, whether its bestmove is held back, and the report that ends it.
#pragma once

// search_running: a search is executing (commands arrive through event()). hold_bestmove: the
// running search was started with ponder or infinite and its bestmove waits for stop or
// ponderhit. bestmove_owed: such a search ended on its own and its report is still to be
// printed.
extern bool search_running;
extern bool hold_bestmove;
extern bool bestmove_owed;

// The go command brackets its search with these. hold: the search was started with ponder or
// infinite, so its bestmove waits for stop or ponderhit. session_end_search is true when the
// report is owed (it is then printed by stop or ponderhit); otherwise the caller reports at once.
void session_begin_search(bool hold);
bool session_end_search();

// Prints the end-of-search report: the final info line, the hashfull line and bestmove.
void report_result();

// The UCI command loop: reads one command line at a time and dispatches it. The same dispatcher
// serves the commands that arrive while a search runs (through event()), so every command that
// would disturb a running search is refused while one is in progress.
#pragma once

// Resets the protocol state, sets up the start position and serves commands until the process
// ends (quit, end of input or a fatal error). A process that runs it again (the command-loop
// fuzz target, once per input) starts each run as a new engine would, except that a hash table
// of the wanted size is kept from the run before, emptied.
[[noreturn]] void loop();

// Reads one line from standard input, however long, and executes it. At end of input the process
// exits with status 0, also when the line is read from inside a search.
void handle_line();

// Executes one command line, read as the protocol allows it to be written: blanks and tabs
// separate words, runs of them count as one, white space around the line is ignored (and only
// a setoption value keeps its inner white space). The text is modified: it is rewritten with
// single blanks, and position and setoption cut it into pieces. handle_line reads a line and
// calls this.
void protocol_handle_command(char* line);

// The one-time set-up of the large tables (book, transposition table, pawn and material tables,
// piece-square tables, evaluation weights). Options read here take effect only when set before
// the first position, go or isready.
void lazy_init();

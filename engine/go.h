// The go command: reads the search parameters, turns the clock into a soft and a hard time
// limit, sets the depth limit, runs the search and decides when bestmove is printed.
#pragma once

#include <cstdint>

constexpr int MaxSearchMoves = 256;  // words after searchmoves that are kept

// The words of one go command. Times are in seconds; every value that was absent is -1.
struct go_command_t {
    double wtime;
    double btime;
    double winc;
    double binc;
    double movetime;
    int movestogo;
    int depth;
    int mate;
    std::int64_t nodes;  // node limit, -1 without one
    int perft;           // perft depth: count the move tree instead of searching
    bool infinite;
    bool ponder;
    // The words after searchmoves up to the next go word, as written (longer words are cut and
    // so never name a move); searchmove_count is -1 without the word.
    int searchmove_count;
    char searchmoves[MaxSearchMoves][8];
};

// The limits a go command sets for the search it starts.
struct go_limits_t {
    bool until_stop;    // ponder or infinite: only stop (or ponderhit) releases the search
    bool depth_capped;  // a depth limit applies
    int depth_cap;
    bool clock_capped;  // time limits apply
    double soft_limit;  // seconds: the target time for this move
    double hard_limit;  // seconds: the search is cut off here
    bool nodes_capped;  // a node limit applies
    std::int64_t node_cap;
};

// Splits the line into blank-separated words and reads the known ones; unknown words are
// skipped, and every word after searchmoves up to the next go word is kept as a move text. A word
// whose value is missing at the end of the line is fatal.
void go_read_words(const char* line, go_command_t* command);

// Computes the limits for the side to move (0 white, 1 black) from the command and the options
// "Search Depth", "Search Time" and "Ponder".
void go_limits(const go_command_t* command, int side_to_move, go_limits_t* limits);

// The go command. With perft N it prints each root move's leaf count N plies deep, a blank line
// and "Nodes searched: TOTAL", and searches nothing (no bestmove); it serves commands while it
// counts, as a search does, a stop ending it without the total, and refuses a depth beyond the
// height limit with an info string. Otherwise it parses the line,
// sets the limits and root move list of the search input (only
// the legal moves of searchmoves; every move, and an info string, when none is legal), runs the
// search and
// prints its report, or holds the report back for a ponder or infinite search until stop or
// ponderhit.
void parse_go(const char* line);

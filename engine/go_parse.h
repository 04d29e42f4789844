// The words of a go command, read into a record: the clocks, the limits and the moves of
// searchmoves.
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
    bool timed;  // the line names a clock, an increment or a move time, whatever its value
    // The words after searchmoves up to the next go word, as written (longer words are cut and
    // so never name a move); searchmove_count is -1 without the word.
    int searchmove_count;
    char searchmoves[MaxSearchMoves][8];
};

// Splits the line into blank-separated words and reads the known ones; unknown words are
// skipped, and every word after searchmoves up to the next go word is kept as a move text. A word
// whose value is missing at the end of the line is fatal.
void go_parse_read_words(const char* line, go_command_t* command);

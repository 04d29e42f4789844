// What the search tells its caller while it runs, as a record of callbacks. The search never
// prints: the command layer installs callbacks that write the UCI info lines, and a benchmark or a
// test installs its own or none. A callback left empty drops its reports. Only the main thread
// reports.
#pragma once

#include <cstdint>

struct report_row_t;

struct search_reporter_t {
    // An iteration of this depth begins.
    void (*iteration_start)(int depth);
    // The iteration at this depth has searched every line: its greatest height, the time
    // since the start (ms) and the nodes of all threads so far.
    void (*iteration_end)(int depth, int sel_depth, double time_ms, std::int64_t nodes, double nps);
    // Line index (0-based) of the principal variations, as it now stands, with the bound of the
    // result that caused the report.
    void (*line)(int index, const report_row_t* row, int bound);
    // The root move being searched and its 1-based number (from the first second on).
    void (*current_move)(int move, int number);
    // The once-a-second figures of a running search, and those of the final report.
    void (*progress)(double time_ms, std::int64_t nodes, double nps, double cpu_load);
    // The per-mille of the hash table's slots that the current search has taken over.
    void (*hashfull)(double permille);
    // The root position has no legal move: the side to move is mated (in check) or stalemated.
    void (*game_over)(bool mated);
};

// The callbacks in force; all empty until a caller installs some.
extern search_reporter_t SearchReporter;

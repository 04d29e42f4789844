// The search driver: turns one go command into iterative deepening over the root moves, decides
// when to stop, unwinds a running search at once when it must end, and prints the info lines.
// The five global records below are how the command layer, the driver and the tree search
// talk to each other.
#pragma once

#include <cstdint>

#include "base/util.h"
#include "board/board.h"
#include "board/list.h"

constexpr int DeepestIteration = 63;  // the last iteration depth
constexpr int HeightLimit = 256;      // heights run 0 .. 255
constexpr int MaxLines = 10;          // principal variations a search can show
constexpr int PollPeriod = 10000;     // nodes between two polls

// Bound of a root line's score, as shown in the info multipv lines.
constexpr int BoundNone = 0;
constexpr int BoundUpper = 1;  // the line failed low: its score is at most the value
constexpr int BoundLower = 2;  // the line failed high: its score is at least the value
constexpr int BoundExact = 3;

// What to search and under which limits; filled by the position and go commands.
struct search_input_t {
    board_t root_board;
    list_t root_moves;  // legal moves of root_board, generated when the search starts
    bool until_stop;    // ponder or infinite: only stop (or ponderhit, then the limits) ends it
    bool depth_capped;  // a depth limit applies
    int depth_cap;      // the depth limit in plies
    int last_line;      // index of the last principal-variation line to search
    bool clock_capped;  // time limits apply
    double soft_limit;  // seconds: target time for the move
    double hard_limit;  // seconds: the search is cut off when it is reached
};

// The abort machinery and the poll's bookkeeping.
struct search_info_t {
    bool abort_point;       // the driver is ready to catch an abort (a search is running)
    bool abortable;         // the first root search of this go has completed
    bool stop_seen;         // a stop command arrived during the search
    int poll_countdown;     // nodes left until the next search_check
    int poll_period;        // nodes between two search_check calls
    double last_info_time;  // elapsed seconds when the last once-a-second line was printed
};

// Root progress and the flags of the time rules.
struct search_root_t {
    list_t ranked_moves;        // root moves with their scores from the last root search
    int depth_searched;         // depth of the root search in progress
    int current_move;           // root move being searched
    int current_number;         // its 0-based index in ranked_moves
    int move_total;             // number of root moves
    int previous_score;         // line 0's score after the last completed root search
    bool score_dropped;         // the latest best line fell 50 or more below previous_score
    bool score_dropped_before;  // score_dropped at the end of the last root search (depth >= 2)
    bool best_changing;         // a later root move failed high in this iteration
    bool standout_move;         // at depth 1 the best move led the second by 150 or more
    bool should_stop;           // a limit says the search should end as soon as it may
};

// The working board, the clock and the counters of the search in progress.
struct search_current_t {
    board_t search_board;  // a fresh copy of root_board before every root search
    my_timer_t stopwatch;  // started when the search starts
    int sel_depth;         // greatest height reached
    int iteration;         // depth of the iteration in progress
    int line_index;        // principal-variation line being searched
    std::int64_t node_count;
    double elapsed;           // wall-clock seconds since the start, as of the last update
    double nodes_per_second;  // 0 during the first second
    double cpu_load;          // 0..1
};

// The best line found for one principal variation.
struct best_line_t {
    int line_move;
    int line_score;
    int line_bound;  // BoundUpper, BoundLower, BoundExact, or BoundNone before any result
    int line_depth;
    std::uint16_t line_pv[HeightLimit];  // ended by NoMove
};

// One printed multipv line, kept in descending score order.
struct report_row_t {
    int shown_mate;  // moves to mate, 0 for an ordinary score
    int shown_depth;
    int shown_seldepth;
    int shown_score;
    double shown_time_ms;
    std::int64_t shown_nodes;
    char shown_pv[512];
};

extern search_input_t SearchInput;
extern search_info_t SearchInfo;
extern search_root_t SearchRoot;
extern search_current_t SearchCurrent;
extern best_line_t SearchBest[MaxLines];
extern report_row_t ReportLines[MaxLines];

bool depth_is_ok(int depth);    // -127 <= depth <= 63
bool height_is_ok(int height);  // 0 <= height < 256

// Resets the limits, the abort flags, the best lines and the counters before a go is parsed.
// The position, its move list, last_line and the stopwatch are left alone.
void search_clear();
// Served by the poll while a search runs: the command layer installs its dispatcher here, so
// that stop, ponderhit, isready and quit are answered during a search.
extern void (*SearchPollHook)();

// Runs the whole search; on return the best line is in SearchBest[0] (NoMove when the root
// position has no legal move).
void search();
// Reports a move taken from the opening book as the search's result: one exact depth-1 line
// scoring 1, searched by nobody (printed only when a single line is asked for).
void search_book_move(int move);
// Refreshes elapsed, nodes_per_second and cpu_load from the stopwatch.
void search_update_current();
// The poll, called by the tree search every poll_period nodes: prints the once-a-second lines,
// serves waiting commands and, when the search must end, unwinds straight back to search().
void search_check();
// Called before each root move (and before re-searching one that failed high).
void search_update_root();
// Called after a new best line was written into SearchBest[line_index]: records and prints it.
void search_update_best();

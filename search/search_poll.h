// What the nodes of the tree search share with the driver: the records every thread reads (the
// root position and the limits, the search options), the main thread's own bookkeeping, and the
// entry points a node calls into the driver: the count of nodes, the poll, and the reports of a
// new root move and a new best line.
//
// The state of a search is kept in a few records with one owner each:
// - SearchInput: the root position and the limits of this go; filled by the command layer
//   before the search starts, read by every search thread;
// - SearchSettings: the search options of this go, read once when the search starts;
// - one search_thread_t per search thread (search/thread.h): its working board, root moves, best
//   lines, counters, ordering memory and evaluation caches, passed first to every function of
//   the tree search;
// - SearchInfo and ReportLines: what only the main thread touches (the poll, the clock, the stop
//   rules, the reported lines).
// The transposition table and the stop flag are the only state the threads share and write.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/util.h"
#include "board/board.h"
#include "board/list.h"
#include "search/thread.h"

constexpr int DeepestIteration = 63;  // the last iteration depth
// Nodes between two polls of the main thread. The fuzzing build polls sooner, so that the
// commands of an input reach a running search after a few hundred nodes of its slow code.
#ifdef OSPREL_FUZZ
constexpr int PollPeriod = 256;
#else
constexpr int PollPeriod = 10000;
#endif
constexpr int HelperPollPeriod = 1024;     // nodes between two looks of a helper at the stop flag
constexpr int NodeLimitPollPeriod = 1024;  // the main thread's poll period under a node limit

// The limits of one search, as the go command sets them.
struct search_limits_t {
    bool until_stop;    // ponder or infinite: only stop (or ponderhit, then the limits) ends it
    bool depth_capped;  // a depth limit applies
    int depth_cap;      // the depth limit in plies
    bool clock_capped;  // time limits apply
    double soft_limit;  // seconds: target time for the move
    double hard_limit;  // seconds: the search is cut off when it is reached
    bool nodes_capped;  // a node limit applies: to the nodes of all threads together
    std::int64_t node_cap;
    // The go line was timed but held no usable time for the side to move (its clock absent or
    // negative, the move time negative): the search runs as on an empty clock.
    bool no_clock;
};

// What to search and under which limits; filled by the position and go commands.
struct search_input_t : search_limits_t {
    board_t root_board;
    list_t root_moves;    // legal moves of root_board, generated when the search starts
    list_t search_moves;  // when not empty, the root searches only these (legal) moves
    int last_line;        // index of the last principal-variation line to search
    int least_lines;      // lines searched at least, whatever MultiPV says (limited strength)
    int shown_lines;      // lines printed: MultiPV's, at most last_line + 1
    // Limited strength: the main thread searches alone, its node budget also ends a ponder
    // search (whose bestmove then waits as usual), and the report shows the played line last.
    bool limited;
};

// The search options, read at the start of every search and held to the ranges offered to the
// interface; no search thread writes them.
struct search_settings_t {
    bool null_enabled;         // the null move is allowed
    bool null_needs_eval;      // only when the static evaluation reaches beta
    int null_depth_cut;        // the null search goes depth - 1 - null_depth_cut deep
    bool verify_enabled;       // null-move cut-offs are verified by a reduced search
    bool verify_endgame_only;  // only with at most two pieces besides the king
    int verify_depth_cut;      // verification depth = depth - verify_depth_cut
    bool history_reduce_on;    // moves with a poor history are searched one ply less
    int history_limit;         // history value (16384 = always good) below which that applies
    bool history_double_cut;   // deep nodes reduce really poor moves by two plies
    bool futility_on;          // quiet moves that cannot reach alpha are skipped near leaves
    int futility_margin_one;   // margins at depth 1, 2 and 3
    int futility_margin_two;
    int futility_margin_three;
    bool delta_on;       // delta pruning of hopeless captures in the quiescence search
    int delta_margin;    // centipawns added to the stand-pat score before comparing
    int qs_check_plies;  // quiescence plies that try quiet checks
    int threads;         // search threads, the main one included
    bool show_wdl;       // the info lines carry win, draw and loss chances
    // Tablebase probes inside the tree: up to this many men (0: none), the largest size only
    // from tb_probe_depth on; with tb_rule50 cursed wins and blessed losses score as draws.
    int tb_cardinality;
    int tb_probe_depth;
    bool tb_rule50;
};

// The main thread's own bookkeeping: the abort machinery, the poll and the clock.
struct search_info_t {
    bool abort_point;         // the driver is ready to catch an abort (a search is running)
    bool abortable;           // the first root search of this go has completed
    bool stop_seen;           // a stop command arrived during the search
    bool hard_limit_passed;   // the poll found the hard time limit reached
    int poll_period;          // nodes between two search_check calls
    double last_info_time;    // elapsed seconds when the last once-a-second line was reported
    my_timer_t stopwatch;     // started when the search starts
    std::int64_t node_count;  // nodes of all threads, as of the last update
    double elapsed;           // wall-clock seconds since the start, as of the last update
    double nodes_per_second;  // 0 during the first second
    double cpu_load;          // 0..1
    // For a root the tables rank, the score shown for its single line (the tables' verdict
    // unless the search finds a mate); ScoreNone for any other root.
    int tb_root_score;
};

// One reported multipv line, kept in descending score order.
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
extern search_settings_t SearchSettings;
extern search_info_t SearchInfo;
extern report_row_t ReportLines[MaxLines];

// Served by the poll while a search runs: the command layer installs its dispatcher here, so
// that stop, ponderhit, isready and quit are answered during a search.
extern void (*SearchPollHook)();

// Thrown by the poll to leave every level of the tree search at once; caught only by the
// thread's driver. All frames in between hold plain records, so unwinding them needs no
// clean-up, and the working board is rebuilt from root_board before every root search.
struct search_abort {};

// Raised when the main thread's search ends, for the helpers to unwind at their next look.
extern std::atomic<bool> SearchHelpersStop;
// The helpers searching beside the main thread in this search (none under limited strength,
// though the pool may hold more): only their nodes count.
extern int SearchActiveHelpers;

// True when a limit or a stop command says the search must end now (before the first root
// search has completed, only stop and the hard limit do).
bool search_poll_must_stop();

// The main thread's record, whose best lines are the search's result.
search_thread_t* search_poll_main_thread();

bool depth_is_ok(int depth);    // -127 <= depth <= 63
bool height_is_ok(int height);  // 0 <= height < 256

// Refreshes the node total, elapsed, nodes_per_second and cpu_load.
void search_update_current();
// Tablebase probes of all threads in the current search.
std::int64_t search_poll_tb_hits();
// Counts a node of the tree search for its thread; true when the thread's poll is due.
inline bool search_poll_count_node(search_thread_t* thread) {
    thread->nodes.store(thread->nodes.load(std::memory_order_relaxed) + 1,
                        std::memory_order_relaxed);
    return --thread->poll_countdown <= 0;
}
// The poll, due every poll period of nodes: the main thread reports the once-a-second figures,
// serves waiting commands and applies the stop rules; a helper looks at the stop flag. Either
// may unwind the thread's search straight back to its driver.
void search_poll(search_thread_t* thread);
// The entry of every node of both searches: counts it, clears its line, raises the selective
// depth and polls when it is time.
inline void search_poll_enter_node(search_thread_t* thread, std::uint16_t pv[], int height) {
    const bool poll = search_poll_count_node(thread);
    pv[0] = 0;
    if (height > thread->sel_depth) thread->sel_depth = height;
    if (poll) search_poll(thread);
}
// Called by the main thread before each root move (and before re-searching one that failed
// high).
void search_update_root(search_thread_t* thread);
// Called by the main thread after a new best line was written into its best[line_index]:
// records it and reports the lines.
void search_update_best(search_thread_t* thread);

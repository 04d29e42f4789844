// The search threads: the record each thread searches with (its board, root moves, best lines,
// counters, ordering memory and evaluation caches), and a pool of helper threads that are started
// once and then parked between searches. A search wakes the helpers with the work they are to
// do, and waits until every one of them is parked again before it reports.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/option.h"
#include "board/board.h"
#include "board/list.h"
#include "board/pv.h"
#include "eval/eval.h"
#include "search/sort.h"

// Principal variations a search can show: every MultiPV value the option accepts.
constexpr int MaxLines = option_max(OptMultiPv);
constexpr int MaxThreads = option_max(OptThreads);  // the largest "Threads" value

// Bound of a root line's score, as shown in the info multipv lines.
constexpr int BoundNone = 0;
constexpr int BoundUpper = 1;  // the line failed low: its score is at most the value
constexpr int BoundLower = 2;  // the line failed high: its score is at least the value
constexpr int BoundExact = 3;

// Root progress and the flags of the time rules, kept by every thread for its own root search;
// only the main thread's decide anything.
struct search_root_t {
    list_t ranked_moves;        // root moves with their scores from the last root search
    int depth_searched;         // depth of the root search in progress
    int current_move;           // root move being searched
    int current_number;         // its 0-based index in ranked_moves
    int previous_score;         // line 0's score after the last completed root search
    bool score_dropped;         // the latest best line fell 50 or more below previous_score
    bool score_dropped_before;  // score_dropped at the end of the last root search (depth >= 2)
    bool best_changing;         // a later root move failed high in this iteration
    bool standout_move;         // at depth 1 the best move led the second by 150 or more
    bool should_stop;           // a limit says the search should end as soon as it may
    bool budget_spent;          // the node limit was reached (should_stop may be lifted again)
};

// The best line found for one principal variation.
struct best_line_t {
    int line_move;
    int line_score;
    int line_bound;  // BoundUpper, BoundLower, BoundExact, or BoundNone before any result
    int line_depth;
    std::uint16_t line_pv[HeightLimit];  // ended by NoMove
};

// Everything one search thread writes while it searches. Thread 0 is the main thread, the one
// that runs the command loop; the others are helpers that search the same root beside it.
struct search_thread_t {
    int id;
    board_t board;  // the working board: a fresh copy of root_board before every root search
    search_root_t root;
    best_line_t best[MaxLines];
    int iteration;   // depth of the iteration in progress
    int line_index;  // principal-variation line being searched
    int sel_depth;   // greatest height reached
    // Nodes searched; written only by this thread, read by the main one for the summed counts.
    std::atomic<std::int64_t> nodes;
    // Tablebase probes answered, kept like the node count.
    std::atomic<std::int64_t> tb_hits;
    int poll_countdown;  // nodes left until the next poll (main) or look at the stop flag
    // A quiescence node tries quiet checks when its effective depth reaches this floor. The
    // full-width search sets it each time it hands a node over, one ply lower below a
    // principal node, so that checks are tried one ply deeper there.
    int qs_check_floor;
    sort_memory_t memory;
    eval_cache_t cache;
};

// The record of thread id (0 is the main thread), made the first time it is asked for.
search_thread_t* thread_record(int id);
// The number of threads, the main one included: 1 until thread_pool_resize changes it.
int thread_count();
// Makes the pool hold count - 1 helpers (count in 1 .. MaxThreads), parking new ones and ending
// the ones no longer wanted. Only called while no search runs.
void thread_pool_resize(int count);
// Wakes every helper to run work on its own record, and returns at once.
void thread_pool_start(void (*work)(search_thread_t* thread));
// Waits until every helper has finished its work and is parked.
void thread_pool_wait();
// Empties the evaluation caches of every helper record made so far (the main thread caches in
// the engine's own tables), after the evaluation changed. Only called while no search runs.
void thread_clear_caches();

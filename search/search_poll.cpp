// The driver's side of the tree search: the records the threads share, the node count, the
// poll with its stop rules, and the reports of new root moves and best lines.
#include "search/search_poll.h"

#include <cstdio>
#include <cstring>

#include "board/move.h"
#include "board/pv.h"
#include "search/report.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"

search_input_t SearchInput;
search_settings_t SearchSettings;
search_info_t SearchInfo;
report_row_t ReportLines[MaxLines];
void (*SearchPollHook)() = nullptr;
search_reporter_t SearchReporter = {};

std::atomic<bool> SearchHelpersStop{false};
int SearchActiveHelpers = 0;

search_thread_t* search_poll_main_thread() {
    return thread_record(0);
}

bool depth_is_ok(int depth) {
    return depth >= -127 && depth <= DeepestIteration;
}

bool height_is_ok(int height) {
    return height >= 0 && height < HeightLimit;
}

// True when a limit or a stop command says the search must end now. Once the first root search
// has completed, every stop rule may end it. Before that only stop and the hard limit do: a
// search that cannot finish its first iteration in time (a position full of promotions and
// checks can need millions of quiescence nodes at depth 1) plays the best root move scored so
// far rather than lose on time.
bool search_poll_must_stop() {
    const search_info_t& info = SearchInfo;
    const search_root_t& root = search_poll_main_thread()->root;
    if (info.stop_seen) return true;
    // Pondering under limited strength ends with the node budget too: a pondered move is
    // searched no deeper than any other. Its bestmove still waits for ponderhit or stop.
    if (SearchInput.until_stop) return SearchInput.limited && root.budget_spent;
    return info.abortable ? root.should_stop : info.hard_limit_passed;
}
namespace {

// The nodes of all threads together.
std::int64_t nodes_of_all_threads() {
    std::int64_t nodes = search_poll_main_thread()->nodes.load(std::memory_order_relaxed);
    for (int id = 1; id <= SearchActiveHelpers; id++) {
        nodes += thread_record(id)->nodes.load(std::memory_order_relaxed);
    }
    return nodes;
}

}  // namespace

std::int64_t search_poll_tb_hits() {
    std::int64_t hits = search_poll_main_thread()->tb_hits.load(std::memory_order_relaxed);
    for (int id = 1; id <= SearchActiveHelpers; id++) {
        hits += thread_record(id)->tb_hits.load(std::memory_order_relaxed);
    }
    return hits;
}

void search_update_current() {
    search_info_t& info = SearchInfo;
    info.node_count = nodes_of_all_threads();
    info.elapsed = my_timer_elapsed_real(&info.stopwatch);
    info.nodes_per_second =
        info.elapsed >= 1.0 ? static_cast<double>(info.node_count) / info.elapsed : 0.0;
    info.cpu_load = my_timer_cpu_usage(&info.stopwatch);
}

namespace {

// The main thread's poll: the once-a-second lines, the commands waiting, the stop rules.
void search_check(search_thread_t* thread) {
    search_input_t& in = SearchInput;
    search_root_t& root = thread->root;
    search_info_t& info = SearchInfo;

    search_update_current();
    if (info.elapsed >= info.last_info_time + 1.0) {
        info.last_info_time = info.elapsed;
        if (SearchReporter.progress != nullptr) {
            SearchReporter.progress(info.elapsed * 1000.0, info.node_count, info.nodes_per_second,
                                    info.cpu_load);
        }
        trans_stats(Trans);
    }

    if (SearchPollHook != nullptr) SearchPollHook();

    if (in.depth_capped && root.depth_searched > in.depth_cap) root.should_stop = true;
    if (in.nodes_capped && info.node_count >= in.node_cap && thread->iteration >= 2) {
        root.should_stop = true;
        root.budget_spent = true;
    }
    if (in.clock_capped) {
        if (info.elapsed >= in.hard_limit) {
            root.should_stop = true;
            info.hard_limit_passed = true;
        }
        if (info.elapsed >= in.soft_limit && !root.score_dropped && !root.score_dropped_before &&
            root.current_number == 0) {
            root.should_stop = true;
        }
    }

    if (info.abort_point && search_poll_must_stop()) throw search_abort{};
}

}  // namespace

void search_poll(search_thread_t* thread) {
    if (thread->id == 0) {
        thread->poll_countdown += SearchInfo.poll_period;
        search_check(thread);
    } else {
        thread->poll_countdown += HelperPollPeriod;
        if (SearchHelpersStop.load(std::memory_order_relaxed)) throw search_abort{};
        // Under a node limit a helper also stops by itself once the threads together reach it:
        // the main thread, which ends the search, may be kept waiting by a busy machine's
        // scheduler while the helpers run on.
        if (SearchInput.nodes_capped && nodes_of_all_threads() >= SearchInput.node_cap) {
            throw search_abort{};
        }
    }
}

void search_update_root(search_thread_t* thread) {
    search_update_current();
    if (SearchInfo.elapsed >= 1.0 && SearchReporter.current_move != nullptr) {
        SearchReporter.current_move(thread->root.current_move, thread->root.current_number + 1);
    }
}

void search_update_best(search_thread_t* thread) {
    search_update_current();
    const int line = thread->line_index;
    const best_line_t& best = thread->best[line];
    OSPREL_CHECK(pv_is_ok(best.line_pv));

    report_row_t row;
    row.shown_mate = value_to_mate(best.line_score);
    row.shown_depth = best.line_depth;
    row.shown_seldepth = thread->sel_depth;
    row.shown_score = best.line_score;
    // A single line from a root the tables rank shows the tables' verdict, unless the search
    // has found a mate.
    if (SearchInfo.tb_root_score != ScoreNone && SearchInput.last_line == 0 &&
        !value_is_mate(best.line_score)) {
        row.shown_score = SearchInfo.tb_root_score;
    }
    row.shown_time_ms = SearchInfo.elapsed * 1000.0;
    row.shown_nodes = SearchInfo.node_count;
    if (!pv_to_string(best.line_pv, row.shown_pv, sizeof row.shown_pv)) row.shown_pv[0] = '\0';

    // Keep the rows in descending score order: the new row goes before the first earlier row
    // that scores less, pushing the rest down and dropping the row this line held before.
    int slot = line;
    for (int i = 0; i < line; i++) {
        if (ReportLines[i].shown_score < row.shown_score) {
            slot = i;
            break;
        }
    }
    for (int i = line; i > slot; i--) ReportLines[i] = ReportLines[i - 1];
    ReportLines[slot] = row;

    // At depth 1 the lines are reported once every line has a result; later every new best line
    // reports them all again, lines not yet re-searched showing their previous result.
    // Rows above the slot are unchanged: from depth 2 on, when all the rows shown are (limited
    // strength searches more lines than it shows), nothing is reported.
    const int last_line = SearchInput.last_line;
    if ((best.line_depth >= 2 && slot < SearchInput.shown_lines) ||
        (best.line_depth == 1 && line == last_line)) {
        if (best.line_bound == BoundExact || best.line_bound == BoundUpper ||
            best.line_bound == BoundLower) {
            for (int r = 0; r < SearchInput.shown_lines && SearchReporter.line != nullptr; r++) {
                SearchReporter.line(r, &ReportLines[r], best.line_bound);
            }
        }
    }

    search_root_t& root = thread->root;
    if (best.line_depth >= 2) {
        if (best.line_score > root.previous_score - 50) {
            root.score_dropped = false;
        } else {
            root.score_dropped = true;
            root.standout_move = false;
            root.should_stop = false;
        }
    }
}

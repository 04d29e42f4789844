// The search driver: iterative deepening, the stop rules, the poll and the info lines.
#include "search/search.h"

#include <cstring>

#include "base/io.h"
#include "base/option.h"
#include "board/list.h"
#include "board/move.h"
#include "board/pv.h"
#include "movegen/move_legal.h"
#include "search/search_full.h"
#include "search/sort.h"
#include "search/trans.h"
#include "search/value.h"

search_input_t SearchInput;
search_info_t SearchInfo;
search_root_t SearchRoot;
search_current_t SearchCurrent;
best_line_t SearchBest[MaxLines];
report_row_t ReportLines[MaxLines];
void (*SearchPollHook)() = nullptr;

namespace {

// Thrown by the poll to leave every level of the tree search at once; caught only by search().
// All frames in between hold plain records, so unwinding them needs no clean-up, and the
// working board is rebuilt from root_board before every root search.
struct search_abort {};

// True when a limit or a stop command says the search must end now. Before the first root
// search has completed nothing but quit can end it, so that a move is always known.
bool must_stop() {
    return SearchInfo.abortable &&
           (SearchInfo.stop_seen || (SearchRoot.should_stop && !SearchInput.until_stop));
}

void print_row(int index, int bound) {
    const report_row_t& row = ReportLines[index];
    const char* bound_text = bound == BoundUpper   ? " upperbound"
                             : bound == BoundLower ? " lowerbound"
                                                   : "";
    if (row.shown_mate == 0) {
        send("info multipv %d depth %d seldepth %d score cp %d%s time %.0f nodes %lld pv %s",
             index + 1, row.shown_depth, row.shown_seldepth, row.shown_score, bound_text,
             row.shown_time_ms, static_cast<long long>(row.shown_nodes), row.shown_pv);
    } else {
        send("info multipv %d depth %d seldepth %d score mate %d%s time %.0f nodes %lld pv %s",
             index + 1, row.shown_depth, row.shown_seldepth, row.shown_mate, bound_text,
             row.shown_time_ms, static_cast<long long>(row.shown_nodes), row.shown_pv);
    }
}

// The stop rules checked after every completed root search; each may raise should_stop.
void apply_iteration_rules(int depth) {
    const search_input_t& in = SearchInput;
    search_root_t& root = SearchRoot;
    const double elapsed = SearchCurrent.elapsed;
    if (in.depth_capped && SearchCurrent.line_index >= in.last_line && depth >= in.depth_cap) {
        root.should_stop = true;
    }
    if (in.clock_capped) {
        if (elapsed >= in.soft_limit && !root.score_dropped_before) root.should_stop = true;
        if (elapsed >= 0.2 * in.soft_limit && root.standout_move) root.should_stop = true;
        if (elapsed >= 0.6 * in.soft_limit && !root.score_dropped_before && !root.best_changing) {
            root.should_stop = true;
        }
    }
}

// One root search per depth and per requested line until a stop rule ends the search.
void deepen() {
    search_input_t& in = SearchInput;
    search_root_t& root = SearchRoot;
    search_current_t& cur = SearchCurrent;

    list_copy(&root.ranked_moves, &in.root_moves);
    board_copy(&cur.search_board, &in.root_board);
    trans_inc_date(Trans);
    sort_init();
    search_full_init(&root.ranked_moves, &cur.search_board);
    trans_endgame = cur.search_board.piece_count[0] <= 2 && cur.search_board.piece_count[1] <= 2;

    for (int depth = 1; depth <= DeepestIteration; depth++) {
        for (cur.line_index = 0; cur.line_index <= in.last_line; cur.line_index++) {
            if (cur.line_index == 0) send("info depth %d", depth);
            cur.iteration = depth;
            root.score_dropped = false;
            root.best_changing = false;

            board_copy(&cur.search_board, &in.root_board);
            search_full_root(&root.ranked_moves, &cur.search_board, depth, depth <= 1);

            search_update_current();
            if (cur.line_index == in.last_line) {
                send("info depth %d seldepth %d time %.0f nodes %lld nps %.0f", depth,
                     cur.sel_depth, cur.elapsed * 1000.0, static_cast<long long>(cur.node_count),
                     cur.nodes_per_second);
            }
            SearchInfo.abortable = true;

            const list_t& ranked = root.ranked_moves;
            if (depth == 1 && ranked.length >= 2 && ranked.scores[0] >= ranked.scores[1] + 150) {
                root.standout_move = true;
            }
            if (depth >= 2) {
                root.score_dropped_before = root.score_dropped;
                root.score_dropped = false;
            }
            root.previous_score = SearchBest[0].line_score;

            apply_iteration_rules(depth);
            if (must_stop()) return;
        }
    }
}

}  // namespace

bool depth_is_ok(int depth) {
    return depth >= -127 && depth <= DeepestIteration;
}

bool height_is_ok(int height) {
    return height >= 0 && height < HeightLimit;
}

void search_clear() {
    SearchInput.until_stop = false;
    SearchInput.depth_capped = false;
    SearchInput.depth_cap = 0;
    SearchInput.clock_capped = false;
    SearchInput.soft_limit = 0.0;
    SearchInput.hard_limit = 0.0;

    SearchInfo.abortable = false;
    SearchInfo.stop_seen = false;
    SearchInfo.poll_countdown = PollPeriod;
    SearchInfo.poll_period = PollPeriod;
    SearchInfo.last_info_time = 0.0;

    for (best_line_t& best : SearchBest) {
        best.line_move = NoMove;
        best.line_score = 0;
        best.line_bound = BoundNone;
        best.line_pv[0] = NoMove;
    }

    SearchRoot.depth_searched = 0;
    SearchRoot.current_move = NoMove;
    SearchRoot.current_number = 0;
    SearchRoot.move_total = 0;
    SearchRoot.previous_score = 0;
    SearchRoot.score_dropped = false;
    SearchRoot.score_dropped_before = false;
    SearchRoot.best_changing = false;
    SearchRoot.standout_move = false;
    SearchRoot.should_stop = false;

    SearchCurrent.sel_depth = 0;
    SearchCurrent.node_count = 0;
    SearchCurrent.elapsed = 0.0;
    SearchCurrent.nodes_per_second = 0.0;
    SearchCurrent.cpu_load = 0.0;
}

namespace {

// What every search and every book move begins with: the lines asked for and the stopwatch.
void search_start() {
    // MultiPV is not range-checked when it is set; never search more lines than can be shown.
    int lines = option_get_int("MultiPV");
    if (lines < 1) lines = 1;
    if (lines > MaxLines) lines = MaxLines;
    SearchInput.last_line = lines - 1;
    SearchCurrent.line_index = 0;
    my_timer_reset(&SearchCurrent.stopwatch);
    my_timer_start(&SearchCurrent.stopwatch);
}

}  // namespace

void search() {
    search_input_t& in = SearchInput;
    search_start();

    gen_legal_moves(&in.root_moves, &in.root_board);
    if (in.root_moves.length < in.last_line + 1) in.last_line = in.root_moves.length - 1;
    if (in.root_moves.length <= 1) {
        in.depth_capped = true;
        in.depth_cap = 4;
    }
    // Without a legal move last_line is -1: the set-up below still opens a new table generation
    // (so the report's hashfull figure speaks of this search), but no line is searched or
    // printed and SearchBest[0] keeps its NoMove.

    SearchInfo.abort_point = true;
    try {
        deepen();
    } catch (const search_abort&) {
        search_update_current();
    } catch (...) {
        // Anything else leaving the search (a test harness turning an exit into an exception)
        // must not leave the poll believing it still has somewhere to unwind to.
        SearchInfo.abort_point = false;
        throw;
    }
    SearchInfo.abort_point = false;
}

void search_book_move(int move) {
    search_start();
    best_line_t& best = SearchBest[0];
    best.line_move = move;
    best.line_score = 1;
    best.line_bound = BoundExact;
    best.line_depth = 1;
    best.line_pv[0] = static_cast<std::uint16_t>(move);
    best.line_pv[1] = NoMove;
    search_update_best();
}

void search_update_current() {
    search_current_t& cur = SearchCurrent;
    cur.elapsed = my_timer_elapsed_real(&cur.stopwatch);
    cur.nodes_per_second =
        cur.elapsed >= 1.0 ? static_cast<double>(cur.node_count) / cur.elapsed : 0.0;
    cur.cpu_load = my_timer_cpu_usage(&cur.stopwatch);
}

void search_check() {
    search_input_t& in = SearchInput;
    search_root_t& root = SearchRoot;
    search_current_t& cur = SearchCurrent;

    search_update_current();
    if (cur.elapsed >= SearchInfo.last_info_time + 1.0) {
        SearchInfo.last_info_time = cur.elapsed;
        send("info time %.0f nodes %lld nps %.0f cpuload %.0f", cur.elapsed * 1000.0,
             static_cast<long long>(cur.node_count), cur.nodes_per_second, cur.cpu_load * 1000.0);
        trans_stats(Trans);
    }

    if (SearchPollHook != nullptr) SearchPollHook();

    if (in.depth_capped && root.depth_searched > in.depth_cap) root.should_stop = true;
    if (in.clock_capped) {
        if (cur.elapsed >= in.hard_limit) root.should_stop = true;
        if (cur.elapsed >= in.soft_limit && !root.score_dropped && !root.score_dropped_before &&
            root.current_number == 0) {
            root.should_stop = true;
        }
    }

    if (SearchInfo.abort_point && must_stop()) throw search_abort{};
}

void search_update_root() {
    search_update_current();
    if (SearchCurrent.elapsed >= 1.0) {
        char text[16];
        move_to_string(SearchRoot.current_move, text, sizeof text);
        send("info currmove %s currmovenumber %d", text, SearchRoot.current_number + 1);
    }
}

void search_update_best() {
    search_update_current();
    const int line = SearchCurrent.line_index;
    const best_line_t& best = SearchBest[line];

    report_row_t row;
    row.shown_mate = value_to_mate(best.line_score);
    row.shown_depth = best.line_depth;
    row.shown_seldepth = SearchCurrent.sel_depth;
    row.shown_score = best.line_score;
    row.shown_time_ms = SearchCurrent.elapsed * 1000.0;
    row.shown_nodes = SearchCurrent.node_count;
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

    // At depth 1 the lines are printed once every line has a result; later every new best line
    // reprints them all, lines not yet re-searched showing their previous result.
    const int last_line = SearchInput.last_line;
    if (best.line_depth >= 2 || (best.line_depth == 1 && line == last_line)) {
        if (best.line_bound == BoundExact || best.line_bound == BoundUpper ||
            best.line_bound == BoundLower) {
            for (int r = 0; r <= last_line; r++) print_row(r, best.line_bound);
        }
    }

    if (best.line_depth >= 2) {
        if (best.line_score > SearchRoot.previous_score - 50) {
            SearchRoot.score_dropped = false;
        } else {
            SearchRoot.score_dropped = true;
            SearchRoot.standout_move = false;
            SearchRoot.should_stop = false;
        }
    }
}

// The search driver: iterative deepening, its stop rules, the helpers' start and end.
#include "search/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/option.h"
#include "board/attack.h"
#include "board/list.h"
#include "board/move.h"
#include "board/pv.h"
#include "movegen/move_legal.h"
#include "search/report.h"
#include "search/search_full.h"
#include "search/sort.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"
#include "tb/tb_file.h"
#include "tb/tb_probe.h"
#include "tb/tb_root.h"

namespace {

// The stop rules checked after every completed root search; each may raise should_stop.
void apply_iteration_rules(search_thread_t* thread, int depth) {
    const search_input_t& in = SearchInput;
    search_root_t& root = thread->root;
    const double elapsed = SearchInfo.elapsed;
    if (in.depth_capped && thread->line_index >= in.last_line && depth >= in.depth_cap) {
        root.should_stop = true;
    }
    // The node limit, like the depth limit, lets every line of the first iteration finish.
    if (in.nodes_capped && SearchInfo.node_count >= in.node_cap &&
        (depth >= 2 || thread->line_index >= in.last_line)) {
        root.should_stop = true;
        root.budget_spent = true;
    }
    if (in.clock_capped) {
        if (elapsed >= in.soft_limit && !root.score_dropped_before) root.should_stop = true;
        if (elapsed >= 0.2 * in.soft_limit && root.standout_move) root.should_stop = true;
        if (elapsed >= 0.6 * in.soft_limit && !root.score_dropped_before && !root.best_changing) {
            root.should_stop = true;
        }
    }
}

// Reads the search options of this go into SearchSettings, each held to its offered range:
// outside it a reduction below 1 makes the null-move or verification search deeper than the node
// it starts from (the search then never finishes an iteration), a large check ply count makes
// quiescence follow checks so far that the tree explodes, and a large percentage or margin
// overflows the arithmetic it enters.
void search_read_settings_impl() {
    search_settings_t& set = SearchSettings;
    // A combo text that is none of its choices reads as the middle choice.
    const int null_mode = option_choice(OptNullMovePruning);
    set.null_enabled = null_mode != 2;
    set.null_needs_eval = set.null_enabled && null_mode != 0;
    set.null_depth_cut = option_spin(OptNullMoveReduction);

    const int verify_mode = option_choice(OptVerificationSearch);
    set.verify_enabled = verify_mode != 2;
    set.verify_endgame_only = set.verify_enabled && verify_mode != 0;
    set.verify_depth_cut = option_spin(OptVerificationReduction);

    set.history_reduce_on = option_check(OptHistoryPruning);
    set.history_limit = (option_spin(OptHistoryThreshold) * 16384 + 50) / 100;
    set.history_double_cut = option_check(OptExtendedHistoryPruning);
    // "Osprel History Threshold" is accepted, but plays no part.

    set.futility_on = option_check(OptFutilityPruning);
    set.futility_margin_one = option_spin(OptFutilityMargin);
    set.futility_margin_two = 200;
    set.futility_margin_three = option_spin(OptExtendedFutilityMargin);

    set.delta_on = option_check(OptDeltaPruning);
    set.delta_margin = option_spin(OptDeltaMargin);
    set.qs_check_plies = option_spin(OptQuiescenceCheckPlies);
    set.threads = option_spin(OptThreads);
    set.show_wdl = option_check(OptShowWdl);
    set.tb_cardinality = std::min(option_spin(OptSyzygyProbeLimit), tb_file_max_men());
    set.tb_probe_depth = option_spin(OptSyzygyProbeDepth);
    set.tb_rule50 = option_check(OptSyzygy50MoveRule);
}

// Gives a thread the root position and moves, its ordering memory empty and the first order of
// the root moves.
void prepare_thread(search_thread_t* thread) {
    list_copy(&thread->root.ranked_moves, &SearchInput.root_moves);
    board_copy(&thread->board, &SearchInput.root_board);
    sort_clear(&thread->memory);
    search_full_init(thread, &thread->root.ranked_moves, &thread->board);
}

// The main thread: one root search per depth and per requested line until a stop rule ends the
// search.
void deepen(search_thread_t* thread) {
    search_input_t& in = SearchInput;
    search_root_t& root = thread->root;

    for (int depth = 1; depth <= DeepestIteration; depth++) {
        for (thread->line_index = 0; thread->line_index <= in.last_line; thread->line_index++) {
            if (thread->line_index == 0 && SearchReporter.iteration_start != nullptr) {
                SearchReporter.iteration_start(depth);
            }
            thread->iteration = depth;
            root.score_dropped = false;
            root.best_changing = false;

            board_copy(&thread->board, &in.root_board);
            search_full_root(thread, &root.ranked_moves, &thread->board, depth, depth <= 1);

            search_update_current();
            if (thread->line_index == in.last_line && SearchReporter.iteration_end != nullptr) {
                SearchReporter.iteration_end(depth, thread->sel_depth, SearchInfo.elapsed * 1000.0,
                                             SearchInfo.node_count, SearchInfo.nodes_per_second);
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
            root.previous_score = thread->best[0].line_score;

            apply_iteration_rules(thread, depth);
            if (search_poll_must_stop()) return;
        }
    }
}

// A helper thread: the same iterations over its own records, filling the shared table, until
// the main thread ends the search. Odd helpers leave out every other depth so that they run
// ahead of the main thread, where their table entries help it most.
void deepen_helper(search_thread_t* thread) {
    search_input_t& in = SearchInput;
    try {
        for (int depth = 1; depth <= DeepestIteration; depth++) {
            if (thread->id % 2 == 1 && depth > 1 && depth % 2 == 1) continue;
            for (thread->line_index = 0; thread->line_index <= in.last_line; thread->line_index++) {
                thread->iteration = depth;
                board_copy(&thread->board, &in.root_board);
                search_full_root(thread, &thread->root.ranked_moves, &thread->board, depth,
                                 depth <= 1);
            }
        }
    } catch (const search_abort&) {
    }
}

// Ends the helpers' part of a search and waits until they are parked again.
void stop_helpers() {
    SearchHelpersStop.store(true, std::memory_order_relaxed);
    thread_pool_wait();
}

// Ends the helpers' part of a search without waiting for them (see search_settle).
void release_helpers() {
    SearchHelpersStop.store(true, std::memory_order_relaxed);
}

// Resets the counters and best lines of a thread before a search.
void clear_thread(search_thread_t* thread) {
    for (best_line_t& best : thread->best) {
        best.line_move = NoMove;
        best.line_score = 0;
        best.line_bound = BoundNone;
        best.line_pv[0] = NoMove;
    }
    search_root_t& root = thread->root;
    root.depth_searched = 0;
    root.current_move = NoMove;
    root.current_number = 0;
    root.previous_score = 0;
    root.score_dropped = false;
    root.score_dropped_before = false;
    root.best_changing = false;
    root.standout_move = false;
    root.should_stop = false;
    root.budget_spent = false;
    thread->sel_depth = 0;
    thread->nodes.store(0, std::memory_order_relaxed);
    thread->tb_hits.store(0, std::memory_order_relaxed);
    thread->poll_countdown = thread->id == 0 ? PollPeriod : HelperPollPeriod;
}

// What every search and every book move begins with: the lines asked for and the stopwatch.
void search_start() {
    // MultiPV is not range-checked when it is set; never search more lines than can be shown.
    const int lines = option_spin(OptMultiPv);
    SearchInput.last_line = (lines > SearchInput.least_lines ? lines : SearchInput.least_lines) - 1;
    SearchInput.shown_lines = lines;
    search_poll_main_thread()->line_index = 0;
    my_timer_reset(&SearchInfo.stopwatch);
    my_timer_start(&SearchInfo.stopwatch);
}

}  // namespace

void search_clear() {
    SearchInput.until_stop = false;
    SearchInput.depth_capped = false;
    SearchInput.depth_cap = 0;
    SearchInput.clock_capped = false;
    SearchInput.soft_limit = 0.0;
    SearchInput.hard_limit = 0.0;
    SearchInput.nodes_capped = false;
    SearchInput.node_cap = 0;
    SearchInput.least_lines = 1;
    SearchInput.limited = false;
    list_clear(&SearchInput.search_moves);
    SearchActiveHelpers = 0;

    SearchInfo.abortable = false;
    SearchInfo.stop_seen = false;
    SearchInfo.hard_limit_passed = false;
    SearchInfo.poll_period = PollPeriod;
    SearchInfo.last_info_time = 0.0;
    SearchInfo.node_count = 0;
    SearchInfo.elapsed = 0.0;
    SearchInfo.nodes_per_second = 0.0;
    SearchInfo.cpu_load = 0.0;
    SearchInfo.tb_root_score = ScoreNone;

    clear_thread(search_poll_main_thread());
}

void search_read_settings() {
    search_read_settings_impl();
}

void search_settle() {
    thread_pool_wait();
}

void search() {
    search_input_t& in = SearchInput;
    search_settle();
    search_start();
    search_read_settings();

    gen_legal_moves(&in.root_moves, &in.root_board);
    if (in.search_moves.length > 0) {
        // Only the listed moves, in the generator's order.
        int kept = 0;
        for (int i = 0; i < in.root_moves.length; i++) {
            const int move = in.root_moves.moves[i];
            if (list_contain(&in.search_moves, move)) {
                in.root_moves.moves[kept++] = static_cast<std::uint16_t>(move);
            }
        }
        in.root_moves.length = kept;
    }
    // A root in the tables: only the moves that keep its value best (the quickest safe
    // conversion of a win) are searched. The tree is then not probed, unless the ranking had
    // only win-draw-loss values and the root is won, where the probes guide the search home.
    SearchInfo.tb_root_score = ScoreNone;
    if (SearchSettings.tb_cardinality > 0 &&
        in.root_board.man_count <= SearchSettings.tb_cardinality) {
        tb_root_t tb_root;
        const int probed = in.root_moves.length;  // one probe per root move
        if (tb_root_rank(&in.root_board, &in.root_moves, SearchSettings.tb_rule50, in.last_line + 1,
                         &tb_root)) {
            constexpr int Shown[5] = {-ScoreTbWin + 1, -1, 0, 1, ScoreTbWin - 1};
            SearchInfo.tb_root_score = Shown[tb_root.wdl + 2];
            search_poll_main_thread()->tb_hits.fetch_add(probed, std::memory_order_relaxed);
            if (tb_root.by_dtz || tb_root.wdl <= TbDraw) SearchSettings.tb_cardinality = 0;
        }
    }
    if (in.root_moves.length < in.last_line + 1) in.last_line = in.root_moves.length - 1;
    if (in.shown_lines > in.last_line + 1) in.shown_lines = in.last_line + 1;
    if (in.root_moves.length <= 1) {
        in.depth_capped = true;
        in.depth_cap = 4;
    }
    // Without a legal move last_line is -1: the set-up below still opens a new table generation
    // (so the report's hashfull figure speaks of this search), but no line is searched and the
    // main thread's best line keeps its NoMove. The game is over, and its result is reported:
    // mated or stalemated.
    if (in.root_moves.length == 0 && SearchReporter.game_over != nullptr) {
        attack_t attack;
        attack_set(&attack, &in.root_board);
        SearchReporter.game_over(attack.checker_count != 0);
    }

    search_thread_t* main = search_poll_main_thread();
    main->cache = eval_engine_cache();
    trans_inc_date(Trans);
    prepare_thread(main);
    trans_endgame = main->board.piece_count[0] <= 2 && main->board.piece_count[1] <= 2;

    // Helpers only when there is something to search beside the main thread.
    thread_pool_resize(SearchSettings.threads);
    const int helpers = in.last_line >= 0 && !in.limited ? thread_count() - 1 : 0;
    SearchActiveHelpers = helpers;
    for (int id = 1; id <= helpers; id++) {
        search_thread_t* thread = thread_record(id);
        clear_thread(thread);
        prepare_thread(thread);
    }
    SearchHelpersStop.store(false, std::memory_order_relaxed);
    if (helpers > 0) thread_pool_start(deepen_helper);

    SearchInfo.abort_point = true;
    try {
        deepen(main);
    } catch (const search_abort&) {
        if (helpers > 0) release_helpers();
        search_update_current();
        // Cut off before any root move had a score: the first of the ordered root moves.
        best_line_t& best = main->best[0];
        if (best.line_move == NoMove && main->root.ranked_moves.length > 0) {
            best.line_move = main->root.ranked_moves.moves[0];
            best.line_pv[0] = static_cast<std::uint16_t>(best.line_move);
            best.line_pv[1] = NoMove;
        }
    } catch (...) {
        // Anything else leaving the search (a test harness turning an exit into an exception)
        // must not leave the poll believing it still has somewhere to unwind to, nor helpers
        // searching.
        SearchInfo.abort_point = false;
        if (helpers > 0) stop_helpers();
        throw;
    }
    SearchInfo.abort_point = false;
    if (helpers > 0) release_helpers();
}

void search_quit() {
    if (SearchInfo.abort_point && thread_count() > 1) stop_helpers();
}

void search_book_move(int move) {
    search_start();
    search_read_settings();  // the book line is printed as a search line would be
    SearchInfo.tb_root_score = ScoreNone;
    search_thread_t* main = search_poll_main_thread();
    best_line_t& best = main->best[0];
    best.line_move = move;
    best.line_score = 1;
    best.line_bound = BoundExact;
    best.line_depth = 1;
    best.line_pv[0] = static_cast<std::uint16_t>(move);
    best.line_pv[1] = NoMove;
    search_update_best(main);
}

namespace {

// The row of a finished line as the end of the search shows it.
report_row_t row_of(const best_line_t& line, const search_thread_t* thread) {
    report_row_t row;
    row.shown_mate = value_to_mate(line.line_score);
    row.shown_depth = line.line_depth;
    row.shown_seldepth = thread->sel_depth;
    row.shown_score = line.line_score;
    row.shown_time_ms = SearchInfo.elapsed * 1000.0;
    row.shown_nodes = SearchInfo.node_count;
    if (!pv_to_string(line.line_pv, row.shown_pv, sizeof row.shown_pv)) row.shown_pv[0] = '\0';
    return row;
}

bool has_result(const best_line_t& line) {
    return line.line_move != NoMove && line.line_bound != BoundNone;
}

}  // namespace

void search_show_played() {
    const search_thread_t* main = search_poll_main_thread();
    const best_line_t* best = main->best;
    if (SearchReporter.line == nullptr || SearchInput.last_line < 0 || !has_result(best[0])) return;
    // The other lines with a result, best score first (the first of equals first).
    int others[MaxLines];
    int count = 0;
    for (int i = 1; i <= SearchInput.last_line && i < MaxLines; i++) {
        if (!has_result(best[i])) continue;
        int at = count++;
        while (at > 0 && best[others[at - 1]].line_score < best[i].line_score) {
            others[at] = others[at - 1];
            at--;
        }
        others[at] = i;
    }
    const int shown = SearchInput.shown_lines - 1 < count ? SearchInput.shown_lines - 1 : count;
    for (int k = 0; k < shown; k++) {
        const report_row_t row = row_of(best[others[k]], main);
        SearchReporter.line(k + 1, &row, best[others[k]].line_bound);
    }
    const report_row_t played = row_of(best[0], main);
    SearchReporter.line(0, &played, best[0].line_bound);
}

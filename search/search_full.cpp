// The root and full-width search.
#include "search/search_full.h"

#include <algorithm>
#include <cstdint>

#include "base/option.h"
#include "base/util.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/pv.h"
#include "board/square.h"
#include "eval/eval.h"
#include "eval/recog.h"
#include "movegen/move_check.h"
#include "movegen/move_legal.h"
#include "search/search_poll.h"
#include "search/search_quiesce.h"
#include "search/sort.h"
#include "search/trans.h"
#include "search/value.h"
#include "tb/tb_probe.h"

namespace {

constexpr int TableDepthNone = -127;  // depth of a bare move hint, below every real search

int search_node(search_thread_t* thread, board_t* board, int alpha, int beta, int depth, int height,
                std::uint16_t pv[], int node_kind);

// A passed pawn: no enemy pawn stands ahead of the destination, up to the mover's seventh
// rank, on its file or on either neighbouring file.
bool pawn_runs_free(int to, int me, const board_t* board) {
    const int enemy_pawn = PawnMake[me ^ 1];
    const int forward = PawnMoveInc[me];
    for (int square = to + forward; square_relative_rank(square, me) <= 10; square += forward) {
        if (board->contents[square] == enemy_pawn || board->contents[square - 1] == enemy_pawn ||
            board->contents[square + 1] == enemy_pawn) {
            return false;
        }
    }
    return true;
}

// The check test's facts about the enemy king, found at the first move of a node that asks.
struct node_checks_t {
    bool known = false;
    check_info_t info;
};

// The extension rule: returns depth when the move deserves a full ply more (it stays at the
// same remaining depth), depth - 1 otherwise. Inside the principal variation captures that
// trade down to a bare ending, recaptures, advanced and passed pawns and late captures are
// extended; checks and single replies are extended everywhere.
inline __attribute__((always_inline)) int child_depth(const search_thread_t* thread, int depth,
                                                      int move, board_t* board, bool single_reply,
                                                      bool in_pv, int height,
                                                      node_checks_t* checks) {
    const int me = board->side_to_move;
    const int from = move_from(move);
    const int to = move_to(move);
    const int piece = board->contents[from];
    const int target = board->contents[to];

    if (in_pv && target != Vacant && !piece_is_pawn(target)) {
        const int white = board->piece_count[0];
        const int black = board->piece_count[1];
        if (white + black == 3 || (white == 3 && black == 2) || (white == 2 && black == 3)) {
            return depth;
        }
    }
    if (single_reply) return depth;
    if (in_pv && to == board->last_capture_to) return depth;
    if (in_pv && piece_is_pawn(piece)) {
        const int row = square_relative_rank(to, me);
        if (row == 9 || row == 10) return depth;
    }
    if (in_pv && target != Vacant && thread->iteration - height > 5) return depth;
    if (!checks->known) {
        move_check_info_set(&checks->info, board);
        checks->known = true;
    }
    if (move_check_gives_check(move, board, &checks->info)) return depth;
    if (in_pv && piece_is_pawn(piece) && pawn_runs_free(to, me, board)) return depth;
    return depth - 1;
}

// Writes the line into the table as bare move hints, deepest position first, so that the next
// iteration finds the principal variation move at every node along it.
void seed_pv_in_table(const std::uint16_t pv[], board_t* board) {
    const int move = pv[0];
    if (move == NoMove || move == NullMoveCode) return;
    undo_t undo;
    move_do(board, move, &undo);
    seed_pv_in_table(pv + 1, board);
    move_undo(board, move, &undo);
    trans_store(Trans, board->full_key, move, TableDepthNone, -ScoreInfinite, ScoreInfinite);
}

int futility_margin(int depth) {
    const search_settings_t& set = SearchSettings;
    if (depth <= 1) return set.futility_margin_one;
    if (depth == 2) return set.futility_margin_two;
    return set.futility_margin_three;
}

// What the null move found: nothing, a cut-off to take as it is, or a cut-off confirmed by the
// verification search (whose best move and line then stand for the node).
enum null_outcome_t { NullNone, NullCut, NullVerified };
struct null_result_t {
    null_outcome_t outcome;
    int score;
    int move;
};

// The null move of a node: the opponent moves twice and is searched depth - 1 - cut plies deep.
// When that still fails high the node is cut, unless the verification search, this node again
// without the null move at a reduced depth, is asked for and does not reach beta.
void try_null_move(search_thread_t* thread, board_t* board, int alpha, int beta, int depth,
                   int height, int node_kind, int hash_move, std::uint16_t pv[],
                   null_result_t* result) {
    const search_settings_t& set = SearchSettings;
    const int me = board->side_to_move;
    result->outcome = NullNone;
    undo_t undo;
    std::uint16_t null_pv[HeightLimit];
    if (depth - 1 - set.null_depth_cut > 0) trans_prefetch(Trans, move_do_null_key(board));
    move_do_null(board, &undo);
    const int null_value =
        -search_node(thread, board, -beta, -beta + 1, depth - 1 - set.null_depth_cut, height + 1,
                     null_pv, -node_kind);
    move_undo_null(board, &undo);

    if (set.verify_enabled && set.verify_depth_cut < depth && null_value >= beta &&
        (!set.verify_endgame_only || board->piece_count[me] <= 3)) {
        const int vdepth = depth - set.verify_depth_cut;
        search_poll_enter_node(thread, null_pv, height);
        attack_t attack;
        attack_set(&attack, board);
        sort_t sort;
        sort_init(&sort, &thread->memory, board, &attack, vdepth, height, hash_move);
        std::uint16_t child_pv[HeightLimit];
        int vbest = ScoreNone;
        int vbest_move = NoMove;
        int valpha = alpha;
        node_checks_t checks;
        for (int move = sort_next(&sort); move != NoMove; move = sort_next(&sort)) {
            const int d = child_depth(thread, vdepth, move, board, false, false, height, &checks);
            move_do(board, move, &undo);
            const int value =
                -search_node(thread, board, -beta, -valpha, d, height + 1, child_pv, ExpectAllNode);
            move_undo(board, move, &undo);
            if (value > vbest) {
                pv_cat(null_pv, child_pv, move);
                vbest = value;
                if (value > valpha) {
                    if (value >= beta) {
                        vbest_move = move;
                        break;
                    }
                    valpha = value;
                }
            }
        }
        const int verified = vbest == ScoreNone ? 0 : vbest;
        if (verified >= beta) {
            result->outcome = NullVerified;
            result->score = verified;
            result->move = vbest_move;
            pv_copy(pv, null_pv);
        }
    } else if (null_value >= beta) {
        result->outcome = NullCut;
        result->score = std::min(null_value, MateZone);
    }
}

// The recursive fail-soft full-width search.
int search_node(search_thread_t* thread, board_t* board, int alpha, int beta, int depth, int height,
                std::uint16_t pv[], int node_kind) {
    const search_settings_t& set = SearchSettings;
    if (depth <= 0) {
        thread->qs_check_floor = (node_kind == PrincipalNode ? 0 : 1) - set.qs_check_plies;
        return search_quiescence(thread, board, alpha, beta, 0, height, pv);
    }

    search_poll_enter_node(thread, pv, height);
    OSPREL_CHECK(depth_is_ok(depth) && height_is_ok(height));
    // Near the leaves the futility test evaluates the node later on.
    if (depth < 4) eval_cache_prefetch(&thread->cache, board->full_key, board->pawn_only_key);

    if (board_is_repetition(board) || recog_draw(&thread->cache, board)) return 0;

    int mate_bound;
    if (search_quiesce_mate_distance(board, height, &alpha, &beta, &mate_bound)) return mate_bound;
    const int alpha_entry = alpha;
    const std::uint64_t key = board->full_key;

    // Transposition table: a bound deep enough ends a null-window node; a proven mate is deep
    // enough at any depth. The stored move is tried first in every kind of node.
    int hash_move = NoMove;
    {
        int move = NoMove;
        int low_depth = 0, high_depth = 0, low_bound = 0, high_bound = 0;
        if (trans_retrieve(Trans, key, &move, &low_depth, &high_depth, &low_bound, &high_bound)) {
            hash_move = move;
            if (node_kind != PrincipalNode) {
                if (low_bound > MateZone && low_depth < depth) low_depth = depth;
                if (high_bound < -MateZone && high_depth < depth) high_depth = depth;
                const int lower =
                    low_depth >= depth ? value_from_trans(low_bound, height) : -ScoreInfinite;
                if (lower >= beta) return lower;
                const int upper =
                    high_depth >= depth ? value_from_trans(high_bound, height) : ScoreInfinite;
                if (upper <= alpha) return upper;
                if (lower == upper) return lower;
            }
        }
    }

    // Tablebases: right after a capture or pawn move, in an ending the tables hold, their value
    // replaces the search where it settles the window; it is stored like a search result.
    if (set.tb_cardinality > 0 && board->halfmove_clock == 0 && board->castle_rights == 0 &&
        board->man_count <= set.tb_cardinality &&
        (board->man_count < set.tb_cardinality || depth >= set.tb_probe_depth)) {
        int wdl;
        if (tb_probe_wdl(board, &wdl)) {
            thread->tb_hits.fetch_add(1, std::memory_order_relaxed);
            const int draw_band = set.tb_rule50 ? 1 : 0;
            const int value = wdl < -draw_band  ? -ScoreTbWin + height
                              : wdl > draw_band ? ScoreTbWin - height
                                                : 2 * wdl * draw_band;
            const bool lower_only = wdl > draw_band;
            const bool upper_only = wdl < -draw_band;
            if ((!lower_only && !upper_only) || (lower_only && value >= beta) ||
                (upper_only && value <= alpha)) {
                trans_store(Trans, key, NoMove, depth,
                            upper_only ? -ScoreInfinite : value_to_trans(value, height),
                            lower_only ? ScoreInfinite : value_to_trans(value, height));
                return value;
            }
        }
    }

    if (height >= HeightLimit - 1) return eval(&thread->cache, board, alpha, beta);

    attack_t attack;
    attack_set(&attack, board);
    const bool in_check = attack.checker_count != 0;
    const int me = board->side_to_move;

    int best = ScoreNone;
    int best_move = NoMove;
    std::uint16_t played[MoveListCapacity];
    int searched = 0;
    undo_t undo;
    std::uint16_t child_pv[HeightLimit];
    sort_t sort;

    // Null move: if passing still fails high, the position is good enough to cut without
    // searching it fully. Verification guards against zugzwang.
    if (set.null_enabled && node_kind != PrincipalNode && depth >= 2 && !in_check &&
        !value_is_mate(beta) && board->piece_count[me] >= 2 &&
        (!set.null_needs_eval || depth <= set.null_depth_cut + 1 ||
         eval(&thread->cache, board, alpha, beta) >= beta)) {
        null_result_t null;
        try_null_move(thread, board, alpha, beta, depth, height, node_kind, hash_move, pv, &null);
        if (null.outcome == NullVerified) {
            best = null.score;
            best_move = null.move;
            if (best_move != NoMove) played[searched++] = static_cast<std::uint16_t>(best_move);
            goto after_loop;
        }
        if (null.outcome == NullCut) {
            best = null.score;
            goto store;
        }
    }

    // Internal iterative deepening: a principal node without a table move finds one with a
    // shallower search of itself.
    if (depth >= 3 && node_kind == PrincipalNode && hash_move == NoMove) {
        std::uint16_t scratch_pv[HeightLimit];
        const int d = std::min(depth / 2, depth - 2);
        const int value = search_node(thread, board, alpha, beta, d, height, scratch_pv, node_kind);
        if (value <= alpha)
            search_node(thread, board, -ScoreInfinite, beta, d, height, scratch_pv, node_kind);
        hash_move = scratch_pv[0];
    }

    {
        sort_init(&sort, &thread->memory, board, &attack, depth, height, hash_move);
        // A quiet move that the futility or history test drops needs no legality test.
        sort.quiets_unchecked = true;
        const bool single_reply = in_check && sort.current.length == 1;
        int alpha_now = alpha;
        bool futility_known = false;
        int futility_value = 0;
        const bool in_pv = node_kind == PrincipalNode;
        const bool futility_node = !in_pv && depth < 4;
        const bool no_reduction = depth < 3 || in_pv || in_check;
        int child_kind = -node_kind;
        node_checks_t checks;

        for (int move = sort_next(&sort); move != NoMove; move = sort_next(&sort)) {
            int new_depth =
                child_depth(thread, depth, move, board, single_reply, in_pv, height, &checks);

            // Futility: near the leaves a quiet move that cannot lift the static score above
            // alpha, even with a margin, is not searched.
            if (set.futility_on && futility_node && new_depth < depth && !in_check &&
                !move_is_tactical(move, board) &&
                !(piece_is_pawn(board->contents[move_from(move)]) &&
                  square_relative_rank(move_to(move), me) >= 10)) {
                if (!futility_known) {
                    futility_value =
                        eval(&thread->cache, board, alpha_now, beta) + futility_margin(depth);
                    futility_known = true;
                }
                if (futility_value <= alpha_now) {
                    if (futility_value > best && sort_quiet_is_legal(&sort, move)) {
                        pv[0] = NoMove;
                        best = futility_value;
                    }
                    continue;
                }
            }

            // History pruning: far from the root, quiet moves that rarely worked are skipped.
            if (!in_check && thread->iteration / 2 > depth && node_kind != PrincipalNode &&
                new_depth < depth) {
                const int even_depth = depth + depth % 2;
                if (sort_history_below(&sort, (2 * set.history_limit) / even_depth)) continue;
            }
            if (!sort_quiet_is_legal(&sort, move)) continue;

            // History reduction: late quiet moves with a poor record are searched shallower and
            // searched again at full depth only if they beat alpha.
            bool reduced = false;
            if (set.history_reduce_on && !no_reduction && searched >= 3 && new_depth < depth &&
                sort_history_below(&sort, set.history_limit)) {
                reduced = true;
                new_depth -= (set.history_double_cut && depth >= 8 &&
                              sort_history_below(&sort, set.history_limit / 2))
                                 ? 2
                                 : 1;
            }

            // The child probes the table first thing: ask for its cluster before the move is
            // made, so that memory answers while move_do works.
            if (new_depth > 0) trans_prefetch(Trans, move_do_key(board, move));
            move_do(board, move, &undo);
            int value;
            if (node_kind != PrincipalNode || best == ScoreNone) {
                value = -search_node(thread, board, -beta, -alpha_now, new_depth, height + 1,
                                     child_pv, child_kind);
            } else {
                value = -search_node(thread, board, -alpha_now - 1, -alpha_now, new_depth,
                                     height + 1, child_pv, ExpectCutNode);
                if (value > alpha_now) {
                    value = -search_node(thread, board, -beta, -alpha_now, new_depth, height + 1,
                                         child_pv, PrincipalNode);
                }
            }
            if (reduced && value > alpha_now) {
                value = -search_node(thread, board, -beta, -alpha_now, new_depth + 1, height + 1,
                                     child_pv, child_kind);
            }
            move_undo(board, move, &undo);
            played[searched] = static_cast<std::uint16_t>(move);

            if (value > best) {
                pv_cat(pv, child_pv, move);
                if (value > alpha_now) {
                    if (value >= beta) {
                        searched++;
                        best = value;
                        best_move = move;
                        break;
                    }
                    best_move = move;
                    alpha_now = value;
                }
                best = value;
            }

            searched++;
            // The first move of an expected cut node did not cut: expect the rest to fail low.
            if (node_kind == ExpectCutNode) {
                node_kind = ExpectAllNode;
                child_kind = ExpectCutNode;
            }
        }
    }

after_loop:
    if (best == ScoreNone) return in_check ? height - ScoreMate : 0;
    if (best_move != NoMove) {
        good_move(&thread->memory, best_move, board, depth, height);
        if (best >= beta && !move_is_tactical(best_move, board)) {
            for (int i = 0; i < searched - 1; i++) history_bad(&thread->memory, played[i], board);
            history_good(&thread->memory, best_move, board);
        }
    }

store:
    trans_store(Trans, key, best_move, depth,
                best > alpha_entry ? value_to_trans(best, height) : -ScoreInfinite,
                best >= beta ? ScoreInfinite : value_to_trans(best, height));
    return best;
}

}  // namespace

void search_full_init(search_thread_t* thread, list_t* list, board_t* board) {
    thread->qs_check_floor = 1 - SearchSettings.qs_check_plies;

    // Root order: by squares first, then the table move, good captures and killers ahead.
    list_note(list);
    list_sort(list);
    int move = NoMove;
    int low_depth = 0, high_depth = 0, low_bound = 0, high_bound = 0;
    if (!trans_retrieve(Trans, board->full_key, &move, &low_depth, &high_depth, &low_bound,
                        &high_bound)) {
        move = NoMove;
    }
    note_moves(&thread->memory, list, board, 0, move);
    list_sort(list);
}

int search_full_root(search_thread_t* thread, list_t* list, board_t* board, int depth,
                     bool first_iteration) {
    const int line = thread->line_index;
    best_line_t& best_line = thread->best[line];
    search_root_t& root = thread->root;
    const bool main = thread->id == 0;
    OSPREL_CHECK(board_is_ok(board) && list_is_ok(list) && depth_is_ok(depth));
    OSPREL_CHECK_BOARD(board);

    // Aspiration window around the last iteration's score, unless several lines are wanted
    // or there is no score to centre it on.
    int alpha = -ScoreInfinite;
    int beta = ScoreInfinite;
    if (best_line.line_score != 0 && SearchInput.last_line == 0) {
        alpha = best_line.line_score - 40;
        beta = best_line.line_score + 40;
    }

    search_poll_count_node(thread);
    if (line == 0) {
        for (int i = 0; i < list->length; i++)
            list->scores[i] = static_cast<std::int16_t>(ScoreNone);
    }
    int root_best = ScoreNone;
    int alpha_now = alpha;

    const bool single_reply = board_is_check(board) && list->length == 1;
    std::uint16_t child_pv[HeightLimit];
    undo_t undo;
    node_checks_t checks;

    for (int i = 0; i < list->length; i++) {
        const int move = list->moves[i];

        // Line k shows the best move that does not begin lines 0 .. k - 1.
        bool taken = false;
        for (int earlier = 0; earlier < line; earlier++) {
            taken = taken || thread->best[earlier].line_pv[0] == move;
        }
        if (taken) continue;

        root.depth_searched = depth;
        root.current_move = move;
        root.current_number = i;
        if (main) search_update_root(thread);

        const int new_depth =
            child_depth(thread, depth, move, board, single_reply, true, 0, &checks);

        move_do(board, move, &undo);
        int value;
        if (first_iteration || root_best == ScoreNone) {
            value = -search_node(thread, board, -beta, -alpha_now, new_depth, 1, child_pv,
                                 PrincipalNode);
            if (value <= alpha_now) {
                value = -search_node(thread, board, -beta, ScoreInfinite, new_depth, 1, child_pv,
                                     PrincipalNode);
                alpha = -ScoreInfinite;
            } else if (value >= beta) {
                value = -search_node(thread, board, -ScoreInfinite, -alpha_now, new_depth, 1,
                                     child_pv, PrincipalNode);
            }
        } else {
            value = -search_node(thread, board, -alpha_now - 1, -alpha_now, new_depth, 1, child_pv,
                                 ExpectCutNode);
            if (value > alpha_now) {
                root.best_changing = true;
                root.standout_move = false;
                root.should_stop = false;
                if (main) search_update_root(thread);
                value = -search_node(thread, board, -beta, -alpha_now, new_depth, 1, child_pv,
                                     PrincipalNode);
            }
        }
        move_undo(board, move, &undo);
        OSPREL_CHECK(board_is_ok(board) && pv_is_ok(child_pv));
        OSPREL_CHECK_BOARD(board);

        int score = value;
        if (value <= alpha_now)
            score = alpha;
        else if (value >= beta)
            score = beta;
        list->scores[i] = static_cast<std::int16_t>(score);

        if (value > root_best && (root_best == ScoreNone || value > alpha_now)) {
            best_line.line_move = move;
            best_line.line_score = value;
            best_line.line_bound = value <= alpha_now ? BoundUpper
                                   : value >= beta    ? BoundLower
                                                      : BoundExact;
            best_line.line_depth = depth;
            pv_cat(best_line.line_pv, child_pv, move);
            if (main) search_update_best(thread);
        }

        if (value > root_best) {
            root_best = value;
            if (value > alpha_now) {
                if (!first_iteration) alpha_now = value;
                if (value >= beta) break;
            }
        }
    }

    list_sort(list);

    // An exact result: leave the whole line in the table for the next iteration.
    if (alpha < root_best && root_best < beta) {
        const int move = best_line.line_pv[0];
        if (move != NoMove && move != NullMoveCode) {
            move_do(board, move, &undo);
            seed_pv_in_table(best_line.line_pv + 1, board);
            move_undo(board, move, &undo);
            trans_store(Trans, board->full_key, move, TableDepthNone, -ScoreInfinite,
                        ScoreInfinite);
        }
    }
    return root_best;
}

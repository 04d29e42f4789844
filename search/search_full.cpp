// The root and full-width search.
#include "search/search_full.h"

#include <algorithm>
#include <cstdint>

#include "base/option.h"
#include "base/util.h"
#include "board/attack.h"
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
#include "search/search.h"
#include "search/search_quiesce.h"
#include "search/sort.h"
#include "search/trans.h"
#include "search/value.h"

bool NullEnabled = true;
bool NullNeedsEval = false;
int NullDepthCut = 3;
bool VerifyEnabled = true;
bool VerifyEndgameOnly = false;
int VerifyDepthCut = 5;
bool HistoryReduceOn = true;
int HistoryLimit = 11469;
bool HistoryDoubleCut = false;
bool FutilityOn = true;
int FutilityMarginOne = 100;
int FutilityMarginTwo = 200;
int FutilityMarginThree = 300;
int QsCheckPlies = 1;

namespace {

constexpr int PvSize = HeightLimit;
constexpr int TableDepthNone = -127;  // depth of a bare move hint, below every real search

int search_node(board_t* board, int alpha, int beta, int depth, int height, std::uint16_t pv[],
                int node_kind);

// Counts the node, clears its line, raises the selective depth and polls when it is time.
void enter_node(std::uint16_t pv[], int height) {
    search_current_t& cur = SearchCurrent;
    cur.node_count++;
    SearchInfo.poll_countdown--;
    pv[0] = NoMove;
    if (height > cur.sel_depth) cur.sel_depth = height;
    if (SearchInfo.poll_countdown <= 0) {
        SearchInfo.poll_countdown += SearchInfo.poll_period;
        search_check();
    }
}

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

// The extension rule: returns depth when the move deserves a full ply more (it stays at the
// same remaining depth), depth - 1 otherwise. Inside the principal variation captures that
// trade down to a bare ending, recaptures, advanced and passed pawns and late captures are
// extended; checks and single replies are extended everywhere.
int child_depth(int depth, int move, board_t* board, bool single_reply, bool in_pv, int height) {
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
    if (in_pv && target != Vacant && SearchCurrent.iteration - height > 5) return depth;
    if (move_is_check(move, board)) return depth;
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
    if (depth <= 1) return FutilityMarginOne;
    if (depth == 2) return FutilityMarginTwo;
    return FutilityMarginThree;
}

// The recursive fail-soft full-width search.
int search_node(board_t* board, int alpha, int beta, int depth, int height, std::uint16_t pv[],
                int node_kind) {
    if (depth <= 0) {
        QsCheckFloor = (node_kind == PrincipalNode ? 0 : 1) - QsCheckPlies;
        return search_quiescence(board, alpha, beta, 0, height, pv);
    }

    enter_node(pv, height);

    if (board_is_repetition(board) || recog_draw(board)) return 0;

    int mate_bound;
    if (search_mate_distance(board, height, &alpha, &beta, &mate_bound)) return mate_bound;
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

    if (height >= HeightLimit - 1) return eval(board, alpha, beta);

    attack_t attack;
    attack_set(&attack, board);
    const bool in_check = attack.checker_count != 0;
    const int me = board->side_to_move;

    int best = ScoreNone;
    int best_move = NoMove;
    std::uint16_t played[256];
    int searched = 0;
    undo_t undo;
    std::uint16_t child_pv[PvSize];
    sort_t sort;

    // Null move: if passing still fails high, the position is good enough to cut without
    // searching it fully. Verification guards against zugzwang.
    if (NullEnabled && node_kind != PrincipalNode && depth >= 2 && !in_check &&
        !value_is_mate(beta) && board->piece_count[me] >= 2 &&
        (!NullNeedsEval || depth <= NullDepthCut + 1 || eval(board, alpha, beta) >= beta)) {
        std::uint16_t null_pv[PvSize];
        move_do_null(board, &undo);
        const int null_value = -search_node(board, -beta, -beta + 1, depth - 1 - NullDepthCut,
                                            height + 1, null_pv, -node_kind);
        move_undo_null(board, &undo);

        if (VerifyEnabled && VerifyDepthCut < depth && null_value >= beta &&
            (!VerifyEndgameOnly || board->piece_count[me] <= 3)) {
            // Verification: this node searched again, without the null move, at reduced depth.
            const int vdepth = depth - VerifyDepthCut;
            enter_node(null_pv, height);
            attack_set(&attack, board);
            sort_init(&sort, board, &attack, vdepth, height, hash_move);
            int vbest = ScoreNone;
            int vbest_move = NoMove;
            int valpha = alpha;
            for (int move = sort_next(&sort); move != NoMove; move = sort_next(&sort)) {
                const int d = child_depth(vdepth, move, board, false, false, height);
                move_do(board, move, &undo);
                const int value =
                    -search_node(board, -beta, -valpha, d, height + 1, child_pv, ExpectAllNode);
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
                best = verified;
                best_move = vbest_move;
                pv_copy(pv, null_pv);
                if (best_move != NoMove) played[searched++] = static_cast<std::uint16_t>(best_move);
                goto after_loop;
            }
        } else if (null_value >= beta) {
            best = std::min(null_value, MateZone);
            goto store;
        }
    }

    // Internal iterative deepening: a principal node without a table move finds one with a
    // shallower search of itself.
    if (depth >= 3 && node_kind == PrincipalNode && hash_move == NoMove) {
        std::uint16_t scratch_pv[PvSize];
        const int d = std::min(depth / 2, depth - 2);
        const int value = search_node(board, alpha, beta, d, height, scratch_pv, node_kind);
        if (value <= alpha)
            search_node(board, -ScoreInfinite, beta, d, height, scratch_pv, node_kind);
        hash_move = scratch_pv[0];
    }

    {
        sort_init(&sort, board, &attack, depth, height, hash_move);
        const bool single_reply = in_check && sort.current.length == 1;
        int alpha_now = alpha;
        bool futility_known = false;
        int futility_value = 0;
        const bool in_pv = node_kind == PrincipalNode;
        const bool futility_node = !in_pv && depth < 4;
        const bool no_reduction = depth < 3 || in_pv || in_check;
        int child_kind = -node_kind;

        for (int move = sort_next(&sort); move != NoMove; move = sort_next(&sort)) {
            const int hv = sort.history_value;
            int new_depth = child_depth(depth, move, board, single_reply, in_pv, height);

            // Futility: near the leaves a quiet move that cannot lift the static score above
            // alpha, even with a margin, is not searched.
            if (FutilityOn && futility_node && new_depth < depth && !in_check &&
                !move_is_tactical(move, board) &&
                !(piece_is_pawn(board->contents[move_from(move)]) &&
                  square_relative_rank(move_to(move), me) >= 10)) {
                if (!futility_known) {
                    futility_value = eval(board, alpha_now, beta) + futility_margin(depth);
                    futility_known = true;
                }
                if (futility_value <= alpha_now) {
                    if (futility_value > best) {
                        pv[0] = NoMove;
                        best = futility_value;
                    }
                    continue;
                }
            }

            // History pruning: far from the root, quiet moves that rarely worked are skipped.
            if (!in_check && SearchCurrent.iteration / 2 > depth && node_kind != PrincipalNode &&
                new_depth < depth) {
                const int even_depth = depth + depth % 2;
                if ((2 * HistoryLimit) / even_depth > hv) continue;
            }

            // History reduction: late quiet moves with a poor record are searched shallower and
            // searched again at full depth only if they beat alpha.
            bool reduced = false;
            if (HistoryReduceOn && !no_reduction && searched >= 3 && new_depth < depth &&
                hv < HistoryLimit) {
                reduced = true;
                new_depth -= (HistoryDoubleCut && depth >= 8 && hv < HistoryLimit / 2) ? 2 : 1;
            }

            move_do(board, move, &undo);
            int value;
            if (node_kind != PrincipalNode || best == ScoreNone) {
                value = -search_node(board, -beta, -alpha_now, new_depth, height + 1, child_pv,
                                     child_kind);
            } else {
                value = -search_node(board, -alpha_now - 1, -alpha_now, new_depth, height + 1,
                                     child_pv, ExpectCutNode);
                if (value > alpha_now) {
                    value = -search_node(board, -beta, -alpha_now, new_depth, height + 1, child_pv,
                                         PrincipalNode);
                }
            }
            if (reduced && value > alpha_now) {
                value = -search_node(board, -beta, -alpha_now, new_depth + 1, height + 1, child_pv,
                                     child_kind);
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
        good_move(best_move, board, depth, height);
        if (best >= beta && !move_is_tactical(best_move, board)) {
            for (int i = 0; i < searched - 1; i++) history_bad(played[i], board);
            history_good(best_move, board);
        }
    }

store:
    trans_store(Trans, key, best_move, depth,
                best > alpha_entry ? value_to_trans(best, height) : -ScoreInfinite,
                best >= beta ? ScoreInfinite : value_to_trans(best, height));
    return best;
}

// Reads a search option held to the range offered to the interface. setoption stores any text,
// and outside that range a reduction below 1 makes the null-move or verification search deeper
// than the node it starts from (the search then never finishes an iteration), a large check ply
// count makes quiescence follow checks so far that the tree explodes, and a large percentage or
// margin overflows the arithmetic it enters.
int search_option(const char* name, int low, int high) {
    return std::clamp(option_get_int(name), low, high);
}

}  // namespace

void search_full_init(list_t* list, board_t* board) {
    const char* null_mode = option_get_string("NullMove Pruning");
    NullEnabled = !my_string_equal(null_mode, "Never");
    NullNeedsEval = NullEnabled && !my_string_equal(null_mode, "Always");
    NullDepthCut = search_option("NullMove Reduction", 1, 4);

    const char* verify_mode = option_get_string("Verification Search");
    VerifyEnabled = !my_string_equal(verify_mode, "Never");
    VerifyEndgameOnly = VerifyEnabled && !my_string_equal(verify_mode, "Always");
    VerifyDepthCut = search_option("Verification Reduction", 1, 6);

    HistoryReduceOn = option_get_bool("History Pruning");
    HistoryLimit = (search_option("History Threshold", 0, 100) * 16384 + 50) / 100;
    HistoryDoubleCut = option_get_bool("Osprel Extended History Pruning");
    (void)option_get_int("Osprel History Threshold");  // accepted, but plays no part

    FutilityOn = option_get_bool("Futility Pruning");
    FutilityMarginOne = search_option("Futility Margin", 0, 500);
    FutilityMarginTwo = 200;
    FutilityMarginThree = search_option("Extended Futility Margin", 0, 900);

    DeltaOn = option_get_bool("Delta Pruning");
    DeltaMarginValue = search_option("Delta Margin", 0, 500);
    QsCheckPlies = search_option("Quiescence Check Plies", 0, 2);
    QsCheckFloor = 1 - QsCheckPlies;

    // Root order: by squares first, then the table move, good captures and killers ahead.
    list_note(list);
    list_sort(list);
    int move = NoMove;
    int low_depth = 0, high_depth = 0, low_bound = 0, high_bound = 0;
    if (!trans_retrieve(Trans, board->full_key, &move, &low_depth, &high_depth, &low_bound,
                        &high_bound)) {
        move = NoMove;
    }
    note_moves(list, board, 0, move);
    list_sort(list);
}

int search_full_root(list_t* list, board_t* board, int depth, bool first_iteration) {
    const int line = SearchCurrent.line_index;
    best_line_t& best_line = SearchBest[line];

    // Aspiration window around the last iteration's score, unless several lines are wanted
    // or there is no score to centre it on.
    int alpha = -ScoreInfinite;
    int beta = ScoreInfinite;
    if (best_line.line_score != 0 && SearchInput.last_line == 0) {
        alpha = best_line.line_score - 40;
        beta = best_line.line_score + 40;
    }

    SearchCurrent.node_count++;
    SearchInfo.poll_countdown--;
    if (line == 0) {
        for (int i = 0; i < list->length; i++)
            list->scores[i] = static_cast<std::int16_t>(ScoreNone);
    }
    int root_best = ScoreNone;
    int alpha_now = alpha;

    const bool single_reply = board_is_check(board) && list->length == 1;
    std::uint16_t child_pv[PvSize];
    undo_t undo;

    for (int i = 0; i < list->length; i++) {
        const int move = list->moves[i];

        // Line k shows the best move that does not begin lines 0 .. k - 1.
        bool taken = false;
        for (int earlier = 0; earlier < line; earlier++) {
            taken = taken || SearchBest[earlier].line_pv[0] == move;
        }
        if (taken) continue;

        SearchRoot.depth_searched = depth;
        SearchRoot.current_move = move;
        SearchRoot.current_number = i;
        SearchRoot.move_total = list->length;
        search_update_root();

        const int new_depth = child_depth(depth, move, board, single_reply, true, 0);

        move_do(board, move, &undo);
        int value;
        if (first_iteration || root_best == ScoreNone) {
            value = -search_node(board, -beta, -alpha_now, new_depth, 1, child_pv, PrincipalNode);
            if (value <= alpha_now) {
                value = -search_node(board, -beta, ScoreInfinite, new_depth, 1, child_pv,
                                     PrincipalNode);
                alpha = -ScoreInfinite;
            } else if (value >= beta) {
                value = -search_node(board, -ScoreInfinite, -alpha_now, new_depth, 1, child_pv,
                                     PrincipalNode);
            }
        } else {
            value = -search_node(board, -alpha_now - 1, -alpha_now, new_depth, 1, child_pv,
                                 ExpectCutNode);
            if (value > alpha_now) {
                SearchRoot.best_changing = true;
                SearchRoot.standout_move = false;
                SearchRoot.should_stop = false;
                search_update_root();
                value =
                    -search_node(board, -beta, -alpha_now, new_depth, 1, child_pv, PrincipalNode);
            }
        }
        move_undo(board, move, &undo);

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
            search_update_best();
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

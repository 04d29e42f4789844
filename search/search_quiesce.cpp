// The quiescence search.
#include "search/search_quiesce.h"

#include "base/util.h"
#include "board/attack.h"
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
#include "search/sort.h"
#include "search/value.h"

namespace {

// A bare king in a corner that is not in check and has no safe neighbour is stalemated.
bool bare_king_stalemated(const board_t* board) {
    const int me = board->side_to_move;
    if (board->piece_count[me] != 1 || board->pawn_count[me] != 0) return false;
    const int king = board->piece_list[me][0];
    const int corners[4] = {0x44, 0x4B, 0xB4, 0xBB};
    bool in_corner = false;
    for (int corner : corners) in_corner = in_corner || king == corner;
    if (!in_corner) return false;
    const int opponent = me ^ 1;
    for (const int* step = KingInc; *step != 0; step++) {
        const int to = king + *step;
        const int piece = board->contents[to];
        const bool enterable = piece == Vacant || (piece & (opponent + 1)) != 0;
        if (enterable && !is_attacked(board, to, opponent)) return false;
    }
    return true;
}

// A move whose best case, the captured man plus the margin, still cannot lift the score above
// alpha is not worth searching. Pawn pushes to the last two ranks, queen captures and captures
// of pawns deep in the mover's own half are always searched.
bool delta_exempt(int move, const board_t* board) {
    const int me = board->side_to_move;
    const int from = move_from(move);
    const int to = move_to(move);
    if ((board->contents[from] & 12) != 0 && square_relative_rank(to, me) > 9) return true;
    const int captured = move_capture(move, board);
    if ((captured & 0x60) == 0x60) return true;
    if ((captured & 12) != 0 && square_relative_rank(to, me) < 6) return true;
    return false;
}

int delta_value(int move, const board_t* board, int delta_base) {
    int value = delta_base + ValuePiece[board->contents[move_to(move)]];
    const int kind = move & 0xC000;
    if (kind == 0xC000) value += 100;  // en passant: the pawn is not on the destination
    if (kind == 0x8000) value += 900;  // a promotion adds a queen for the pawn
    return value;
}

}  // namespace

int search_quiescence(search_thread_t* thread, board_t* board, int alpha, int beta, int depth,
                      int height, std::uint16_t pv[]) {
    const search_settings_t& set = SearchSettings;
    eval_cache_prefetch(&thread->cache, board->full_key, board->pawn_only_key);
    search_poll_enter_node(thread, pv, height);
    OSPREL_CHECK(height_is_ok(height));

    if (board_is_repetition(board) || recog_draw(&thread->cache, board)) return 0;

    int bound;
    if (search_quiesce_mate_distance(board, height, &alpha, &beta, &bound)) return bound;

    attack_t attack;
    attack_set(&attack, board);
    const bool in_check = attack.checker_count != 0;

    if (height >= HeightLimit - 1) return eval(&thread->cache, board, alpha, beta);

    const int effective_depth = in_check ? depth + 1 : depth;

    int best;
    int alpha_now;
    int delta_base;
    if (in_check) {
        best = ScoreNone;
        delta_base = ScoreInfinite;
        alpha_now = alpha;
    } else {
        if (bare_king_stalemated(board)) return 0;
        const int stand = eval(&thread->cache, board, alpha, beta);
        if (stand > alpha) {
            if (stand >= beta) return stand;
            alpha_now = stand;
        } else {
            alpha_now = alpha;
        }
        best = stand;
        delta_base = set.delta_on ? stand + set.delta_margin : ScoreInfinite;
    }

    sort_t sort;
    sort_init_qs(&sort, board, &attack, effective_depth >= thread->qs_check_floor);

    // Only a null window may prune: in a principal node every move keeps its exact score.
    const bool no_delta = in_check || alpha + 1 != beta;
    std::uint16_t child_pv[HeightLimit];
    undo_t undo;

    for (int move = sort_next_qs_candidate(&sort); move != NoMove;
         move = sort_next_qs_candidate(&sort)) {
        // The cheap bound first: the check and exemption tests only matter for a move that the
        // bound would prune. A pruned move still counts as the best score so far when it is
        // legal and passes the iterator's test; one no better than the best needs neither (the
        // captures come most valuable victim first, so after the first pruned one most do not).
        if (set.delta_on && !no_delta) {
            const int value = delta_value(move, board, delta_base);
            if (value <= alpha_now && !delta_exempt(move, board) && !move_is_check(move, board)) {
                if (value > best && sort_qs_passes(&sort, move)) {
                    pv[0] = NoMove;
                    best = value;
                }
                continue;
            }
        }
        if (!sort_qs_passes(&sort, move)) continue;

        move_do(board, move, &undo);
        const int value = -search_quiescence(thread, board, -beta, -alpha_now, effective_depth - 1,
                                             height + 1, child_pv);
        move_undo(board, move, &undo);

        if (value > best) {
            pv_cat(pv, child_pv, move);
            if (value > alpha_now) {
                if (value >= beta) return value;
                alpha_now = value;
            }
            best = value;
        }
    }

    if (best == ScoreNone) return height - ScoreMate;  // in check with no evasion: mated
    return best;
}

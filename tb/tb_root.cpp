#include "tb/tb_root.h"

#include <algorithm>

#include "board/move.h"
#include "board/move_do.h"
#include "movegen/move_legal.h"
#include "tb/tb_probe.h"

namespace {

// Ranks lie in -MaxRank .. MaxRank. A win ranks MaxRank less its distance, so that the quickest
// way to the next capture or pawn move ranks first; a loss -MaxRank plus its distance, so that the
// longest resistance does. Late separates the results the fifty-move rule spoils (a win that
// cannot zero in time, counting from the root's clock; a loss the opponent cannot finish in time)
// from those it leaves standing: no distance comes near it.
constexpr int MaxRank = 1 << 18;
constexpr int Late = 1 << 13;

// The distance of a zeroing move's position, seen from before the move.
int dtz_of_zeroing(int wdl) {
    return wdl == TbWin           ? 1
           : wdl == TbCursedWin   ? 101
           : wdl == TbBlessedLoss ? -101
           : wdl == TbLoss        ? -1
                                  : 0;
}

// The game is drawn by its rules once a move reaches this position: the fifty-move rule, or a
// third occurrence. A second occurrence is not yet a draw: the move may still be the way on.
bool drawn_by_rule(const board_t* board) {
    if (board->halfmove_clock >= 100) return board_is_repetition(board);
    const int size = board->key_stack_size;
    int seen = 0;
    for (int back = 4; back <= board->halfmove_clock && back <= size; back += 2) {
        if (board->key_history[size - back] == board->full_key) seen++;
    }
    return seen >= 2;
}

}  // namespace

bool tb_root_rank(board_t* board, list_t* list, bool rule50, int lines, tb_root_t* result) {
    result->ranked = false;
    if (!tb_probe_can_probe(board) || list->length == 0) return false;
    const int clock = board->halfmove_clock;
    int ranks[MoveListCapacity];
    bool by_dtz = true;
    for (int pass = 0; pass < 2; pass++) {
        bool ok = true;
        for (int i = 0; i < list->length && ok; i++) {
            const int move = list->moves[i];
            undo_t undo;
            move_do(board, move, &undo);
            int rank = 0;
            if (by_dtz) {
                int dtz = 0;
                if (board->halfmove_clock == 0) {
                    int wdl = 0;
                    ok = tb_probe_wdl(board, &wdl);
                    dtz = dtz_of_zeroing(-wdl);
                } else if (drawn_by_rule(board)) {
                    dtz = 0;
                } else {
                    ok = tb_probe_dtz(board, &dtz);
                    dtz = -dtz;
                    dtz += dtz > 0 ? 1 : dtz < 0 ? -1 : 0;
                }
                // A mating move zeroes at once.
                if (ok && dtz == 2 && board_is_mate(board)) dtz = 1;
                const bool late = (dtz > 0 ? dtz : -dtz) + clock > 100;
                rank = dtz > 0   ? MaxRank - dtz - (late ? Late : 0)
                       : dtz < 0 ? -MaxRank - dtz + (late ? Late : 0)
                                 : 0;
            } else {
                int wdl = 0;
                if (drawn_by_rule(board)) {
                    wdl = 0;
                } else {
                    ok = tb_probe_wdl(board, &wdl);
                    wdl = -wdl;
                }
                constexpr int WdlRank[5] = {-MaxRank, -MaxRank + Late + 1, 0, MaxRank - Late - 1,
                                            MaxRank};
                rank = WdlRank[wdl + 2];
            }
            move_undo(board, move, &undo);
            ranks[i] = rank;
        }
        if (ok) break;
        if (!by_dtz) return false;
        by_dtz = false;
    }
    // Stable order by rank, best first; keep the best rank and enough of the next for the lines.
    int order[MoveListCapacity];
    for (int i = 0; i < list->length; i++) order[i] = i;
    std::stable_sort(order, order + list->length,
                     [&](int a, int b) { return ranks[a] > ranks[b]; });
    list_t kept;
    list_clear(&kept);
    const int best = ranks[order[0]];
    for (int i = 0; i < list->length; i++) {
        const int at = order[i];
        if (ranks[at] != best && kept.length >= lines) break;
        list_add_score(&kept, list->moves[at], list->scores[at]);
    }
    list_copy(list, &kept);
    result->ranked = true;
    result->by_dtz = by_dtz;
    // A win is one the fifty-move rule leaves standing, unless the rule is off.
    const int bound = rule50 ? MaxRank - Late : 1;
    result->wdl = best >= bound    ? TbWin
                  : best > 0       ? TbCursedWin
                  : best == 0      ? TbDraw
                  : best <= -bound ? TbLoss
                                   : TbBlessedLoss;
    return true;
}

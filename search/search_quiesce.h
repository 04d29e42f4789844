// The quiescence search: below the horizon of the full-width search it resolves captures (and,
// right at the horizon, quiet checks) until the position is quiet, so that the static
// evaluation is only trusted where no tactics are pending.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/move_legal.h"
#include "search/value.h"

struct search_thread_t;

// Fail-soft alpha-beta over captures, queen promotions and checks with a stand-pat score,
// mate-distance pruning, draw detection and full check evasion; no transposition table.
// depth is 0 when called from the full-width search. pv receives the line (HeightLimit words at
// least).
int search_quiescence(search_thread_t* thread, board_t* board, int alpha, int beta, int depth,
                      int height, std::uint16_t pv[]);

// Mate-distance pruning, shared by both searches: a side not mated now cannot be mated sooner
// than two plies on, and cannot mate sooner than one ply on. Narrows the window to the scores
// still possible at this height; true, with the node's score in *score, when nothing is left.
// Inline: both searches ask at every node, and nearly always only the two bounds are compared.
inline bool search_quiesce_mate_distance(const board_t* board, int height, int* alpha, int* beta,
                                         int* score) {
    int lower = height - (ScoreMate - 2);
    if (lower > *alpha) {
        if (board_is_mate(board)) lower = height - ScoreMate;
        if (lower > *alpha) {
            if (lower >= *beta) {
                *score = lower;
                return true;
            }
            *alpha = lower;
        }
    }
    const int upper = (ScoreMate - 1) - height;
    if (upper < *beta) {
        if (upper <= *alpha) {
            *score = upper;
            return true;
        }
        *beta = upper;
    }
    return false;
}

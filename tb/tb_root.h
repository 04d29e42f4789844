// Ranking the root moves by the tables: when the root position is in them, each move is given a
// rank from the distance to zeroing of the position it leads to (from its win-draw-loss value
// where the distance file is missing), and only the best-ranked moves are left to search.
#pragma once

#include "board/board.h"
#include "board/list.h"

// What the ranking found about the root.
struct tb_root_t {
    bool ranked;     // the root was in the tables and its moves were ranked
    bool by_dtz;     // by distance to zeroing, else by win-draw-loss only
    int wdl;         // the root's value for the side to move, with the fifty-move rule as set
};

// Ranks the legal moves in list (the root's moves, or the searchmoves among them) and keeps the
// best-ranked ones, in rank order, followed by the next ones in rank order up to `lines` moves
// in all (MultiPV). Wins are ranked so that the won position is converted within the fifty-move
// rule: counting from the root's halfmove clock, all wins that zero in time rank alike, and once
// the clock runs short (or the root has repeated) the faster ones rank higher. With rule50 the
// cursed wins and blessed losses rank as the draws they are. False, and the list unchanged, when
// the root or a successor cannot be probed.
bool tb_root_rank(board_t* board, list_t* list, bool rule50, int lines, tb_root_t* result);

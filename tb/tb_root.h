// Ranking the root moves by the tables: when the root position is in them, each move is given a
// rank from the distance to zeroing of the position it leads to (from its win-draw-loss value
// where the distance file is missing), and only the best-ranked moves are left to search.
#pragma once

#include "board/board.h"
#include "board/list.h"

// What the ranking found about the root.
struct tb_root_t {
    bool ranked;  // the root was in the tables and its moves were ranked
    bool by_dtz;  // by distance to zeroing, else by win-draw-loss only
    int wdl;      // the root's value for the side to move, with the fifty-move rule as set
};

// Ranks the legal moves in list (the root's moves, or the searchmoves among them) and keeps the
// best-ranked ones, in rank order, followed by the next ones in rank order up to `lines` moves
// in all (MultiPV). Wins rank by their distance to zeroing, the quickest first, so that a won
// position is converted within the fifty-move rule whenever the clock allows; those the rule
// spoils, counting from the root's halfmove clock, rank below the wins it leaves standing and
// above the draws (with rule50 they count as the draws they are). Losses rank the longest
// resistance first. A move into a position the rules draw (fifty moves, a third occurrence) is a
// draw. False, and the list unchanged, when the root or a successor cannot be probed.
bool tb_root_rank(board_t* board, list_t* list, bool rule50, int lines, tb_root_t* result);

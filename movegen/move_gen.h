// Pseudo-legal move generation: the moves that follow each piece's way of moving but may leave
// the own king attacked. Three generators share the same rules and the same, fixed order of
// moves (pieces in piece-list order with their steps in table order, then pawns, en passant and
// castling), so that a search over them is reproducible:
//   gen_moves        - every pseudo-legal move;
//   gen_captures     - captures, every promotion (capturing or not) and en-passant captures;
//   gen_quiet_moves  - everything else: quiet piece moves, non-promoting pushes and castling.
// Captures plus quiet moves are exactly gen_moves, each move once. All three assume that the side
// to move is not in check (castling does not test the king's square or its destination); the
// evasion generator serves positions in check.
#pragma once

#include "board/board.h"
#include "board/list.h"

void gen_moves(list_t* list, const board_t* board);
void gen_captures(list_t* list, const board_t* board);
void gen_quiet_moves(list_t* list, const board_t* board);

// Appends the pawn move from -> to (board squares); on the first or last rank, its four
// promotions instead.
void add_pawn_move(list_t* list, int from, int to);
// Appends the four promotions of a flagless move word: queen, knight, rook, bishop.
void add_promote(list_t* list, int move);

// Appends the castling moves whose rights are present, whose squares between king and rook are
// empty and whose crossed square is not attacked, king side first. Whether the king stands in
// check or lands on an attacked square is left to the caller and to the legality test. On a
// Chess960 board the moves appended are fully legal: every square the king and rook cross or
// reach is empty but for those two men, and none the king stands on, crosses or reaches is
// attacked once both have left their squares.
void append_castling_moves(list_t* list, const board_t* board);

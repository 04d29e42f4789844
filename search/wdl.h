// Win, draw and loss chances for a score: what UCI_ShowWDL adds to the info lines. The model is
// logistic in the score, its centre and slope depending on the material on the board; its
// constants were fitted to the engine's own games (tests/wdl/fit.mjs).
#pragma once

#include "board/board.h"

// The material of both sides in pawn units, pawns 1, knights and bishops 3, rooks 5, queens 9.
int wdl_material(const board_t* board);

// Permille chances of a win, a draw and a loss for the side whose score it is: they sum to
// 1000, the win share never falls and the loss share never rises as the score rises. A mate
// score is a certain win or loss.
void wdl_from_score(int score, int material, int wdl[3]);

// True when no win is possible for either side: no sequence of moves can end in mate (bare kings,
// a lone minor piece, bishops all on squares of one colour) or the drawn-ending recognisers know
// the position for a draw.
bool wdl_known_draw(const board_t* board);

// The chances shown for a score of the position's side to move: the model's, except that a known
// draw is a certain draw and a side left with its bare king can never win (its share goes to the
// draw).
void wdl_of_position(const board_t* board, int score, int wdl[3]);

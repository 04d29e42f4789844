// Probing the loaded tables: the win-draw-loss value and the distance to zeroing of a position.
//
// Win-draw-loss values are from the side to move's point of view: a win or loss that the
// fifty-move rule does not spoil, a cursed win or blessed loss that it turns into a draw (the
// winner needs more than a hundred plies without a capture or pawn move), or a draw.
//
// The distance to zeroing (DTZ) counts the plies to the next capture or pawn move with best play
// by a winner that keeps within the fifty-move rule: positive when the side to move wins, negative
// when it loses, 0 for a draw; cursed wins and blessed losses lie beyond 100. Tables that count in
// moves give a distance that may be one ply longer than the true one, as every prober of these
// files does. The halfmove clock of the position plays no part: the caller weighs it.
//
// The tables leave some positions to the prober: where a capture (en passant included) or a pawn
// move is the best move, the stored value may be anything; the prober plays those moves itself.
#pragma once

#include "board/board.h"

constexpr int TbLoss = -2;
constexpr int TbBlessedLoss = -1;
constexpr int TbDraw = 0;
constexpr int TbCursedWin = 1;
constexpr int TbWin = 2;

// Whether the position is one the tables may hold: no castling rights and no more men than the
// largest loaded ending. Positions that pass may still lack a table.
bool tb_probe_can_probe(const board_t* board);

// The win-draw-loss value; false when a table the answer needs is missing or unreadable. The board
// is used for moves made and taken back and is as before afterwards.
bool tb_probe_wdl(board_t* board, int* wdl);

// The distance to zeroing in plies as above; false when a table the answer needs is missing.
bool tb_probe_dtz(board_t* board, int* dtz);

// The value the table itself stores for the position, without the moves the prober plays: the
// win-draw-loss value, or for a distance file (given the position's value wdl) the distance in
// plies. False when the table is missing, stores only the other side to move, or cannot be read.
// For tests and the fuzz target.
bool tb_probe_table(const board_t* board, bool dtz, int wdl, int* value);

// Static exchange evaluation: the material a capture sequence on one square wins or loses when
// both sides recapture with their least valuable man and either may stop when going on would
// lose. The board is only read, never changed.
#pragma once

struct board_t;

// The balance, from the mover's point of view, of playing the move (of the side to move; it need
// not capture) and letting the exchange on its destination run. May be negative.
int see_move(int move, const board_t* board);

// see_move(move, board) < 0, found with less work: the exchange stops once its sign is known.
bool see_is_losing(int move, const board_t* board);

// What the colour gains, never less than 0, by starting to capture whatever stands on the square
// with its least valuable attacker; 0 when it has no attacker there.
int see_square(const board_t* board, int to, int colour);

// The score scale of the search: centipawns from the side to move's point of view, with the
// ends of the range reserved for mates, plus the conversions of mate scores between "distance
// from the root" (how the search reasons) and "distance from this position" (how the hash table
// must keep them, since one entry serves the position at any height).
#pragma once

#include "board/pv.h"

// Scores lie in -ScoreInfinite .. +ScoreInfinite; the two ends also mark a missing bound in the
// hash table.
constexpr int ScoreInfinite = 30000;
// Being mated at the root scores -ScoreMate; a mate given h plies from the root scores
// ScoreMate - h.
constexpr int ScoreMate = 30000;
// Any score beyond +/-MateZone is a mate score: no search line is longer than
// HeightLimit plies.
constexpr int MateZone = ScoreMate - HeightLimit;
// Tablebase wins and losses: a win proven by the tables h plies from the root scores
// ScoreTbWin - h, below every mate score and above every evaluation, and is shown in centipawns,
// never as a mate. Scores beyond +/-TbZone and up to the mate zone are such wins and losses; the
// hash table keeps them as they are (their distance only orders wins among themselves).
constexpr int ScoreTbWin = MateZone - 1;
constexpr int TbZone = ScoreTbWin - HeightLimit;
// "No score yet": deliberately outside the score range.
constexpr int ScoreNone = -32767;

// A score inside the range.
bool value_is_ok(int value);
// Two valid scores forming a non-empty window (a < b).
bool range_is_ok(int a, int b);
bool value_is_mate(int value);

// A mate score found `height` plies below the root, re-expressed relative to the position where
// it is stored; other scores pass unchanged.
int value_to_trans(int value, int height);
// The inverse of value_to_trans for a score read back at `height` plies from the root.
int value_from_trans(int value, int height);
// Moves (not plies) to mate for "score mate": positive when the side to move mates, negative
// when it is mated, 0 for a score that is not a mate.
int value_to_mate(int value);

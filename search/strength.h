// Limited strength: with UCI_LimitStrength the engine plays at about the UCI_Elo set. Each move
// gets a node budget, at least four lines are searched, and one of them is played: each line's
// score gets a random bonus drawn from the position's key, and the best total wins.
#pragma once

// Applies the limit to the search about to start (its node budget, the smaller when go gives one
// too, and the lines it searches) and returns the spread of the bonus in centipawns; 0, with
// nothing changed, when the limit is off.
int strength_limit();
// After the search: makes the line chosen with bonuses of up to spread centipawns the result.
void strength_choose(int spread);

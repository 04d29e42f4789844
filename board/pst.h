// Piece-square tables: an opening and an endgame bonus for every man on every square, from
// White's point of view (Black's rows are White's mirrored and negated), so that a plain sum
// over the board gives White's advantage. The board keeps both sums incrementally; the
// evaluation blends them by game phase.
#pragma once

#include <cstdint>

constexpr int PstOpening = 0;
constexpr int PstEndgame = 1;

// Indexed by twelve-kind index, square's 0..63 index and stage. Zero until pst_init runs.
extern std::int16_t Pst[12][64][2];

// Builds Pst from the options "Piece Activity", "King Safety" and "Pawn Structure".
void pst_init();

// Draw recognisers for small endings. recog_draw answers whether a position is a dead or known
// draw, so that the search can score it without looking further; recog_drawish answers whether
// an ending is so hard to win that the evaluation should shrink its score toward zero.
//
// The square tests work on a normalised picture in which the side owning the pawn plays up the
// board, like White, with its pawn on the a- to d-files.
#pragma once

struct board_t;
struct eval_cache_t;
struct material_info_t;

// Room a normalised list needs: every man of both colours plus the terminating 0.
constexpr int RecogListSize = 33;

// True when the position is recognised as a draw (bare kings, a lone minor piece, a king and
// pawn ending the defender holds, a bishop ending with same-coloured bishops, a rook pawn with
// the wrong bishop). Only looks at positions with four men or fewer.
bool recog_draw(const board_t* board);
// The same, reading the material record through the caller's caches (a search thread's).
bool recog_draw(const eval_cache_t* cache, const board_t* board);

// True when the material record's ending is one of the pawn endings with a drawing rule (queen,
// rook, bishop or knight against a pawn; knight and pawn against king; rook and pawn against
// rook; bishop and pawn against bishop) and that rule finds the position drawish.
bool recog_drawish(const board_t* board, const material_info_t* info);

// Fills list with the squares of side's king, pieces (piece-list order) and pawns, then the other
// colour's king, pieces and pawns, ended by 0; mirrored left to right when side's first pawn is on
// the e- to h-files, and top to bottom when side is Black. list needs RecogListSize entries.
void normalise_ending(int list[], const board_t* board, int side);

// King and pawn against king on normalised squares; strong_to_move when the pawn's side moves.
bool kpk_is_draw(int pawn, int strong_king, int weak_king, bool strong_to_move);

// Queen against pawn on a normalised list: pawn-side king, pawn, queen-side king, queen.
bool queen_vs_pawn_drawish(const int list[], bool queen_side_to_move);
// Rook against pawn on a normalised list: pawn-side king, pawn, rook-side king, rook.
bool rook_vs_pawn_drawish(const int list[], bool rook_side_to_move);

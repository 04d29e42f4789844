// The static evaluation: the score of a position in centipawns for the side to move, built from
// an opening and an endgame half blended by the game phase and pulled toward zero in drawish
// material. The search passes its window so that a clearly decided position may leave early.
#pragma once

#include <cstdint>

#include "eval/eval_cache.h"
#include "eval/pawn.h"

struct board_t;
struct material_info_t;

// Reads the evaluation options and retires every record of the evaluation tables; runs once at
// the lazy set-up, after the piece-square tables.
void eval_init();
// A fresh empty evaluation table of EvalTableSize records (for a helper thread).
eval_entry_t* eval_table_alloc();

// The score for the side to move, within -29744..29744, except that the early (lazy) exit returns
// the blended score unscaled when it lies clearly outside the window alpha..beta.
int eval(const board_t* board, int alpha, int beta);
// The same with the caller's caches (the search passes its thread's); eval above uses the
// engine's own tables, made at the lazy set-up.
int eval(const eval_cache_t* cache, const board_t* board, int alpha, int beta);
// The engine's own tables as a cache record (null pawn and material tables before the lazy
// set-up); the first call makes the engine's evaluation table.
eval_cache_t eval_engine_cache();

// Shelter and pawn-storm penalty of the colour's king as if it stood on the square.
int king_cover_penalty(const board_t* board, const material_info_t* info, int square, int colour);

// The terms of one evaluation, for the developer's tools. Each term is kept per colour as that
// colour's own contribution from White's point of view (White's terms count for White, Black's
// against); terms that only exist as a balance (material, piece-square sums, pawn structure, the
// move bonus) are stored whole in the White column.
enum eval_term_t {
    TermMaterial,
    TermPieceSquare,
    TermPawnStructure,
    TermSideToMove,
    TermPatterns,
    TermMobility,
    TermKingSafety,
    TermPassedPawns,
    EvalTermCount
};

struct eval_trace_t {
    int opening[EvalTermCount][2];
    int endgame[EvalTermCount][2];
    int game_phase;
    int material_scale[2];  // the material table's scale factors, in sixteenths
    int scale[2];           // the factors applied after the draw rules
    int ending;             // the material table's ending class
    bool ending_drawish;    // an ending rule called the position drawish
    bool lazy_exit;         // the early exit was taken (the piece terms are then missing)
    bool both_scales_zero;  // the score was 0 before any term was computed
    int blended;            // the blended score before draw scaling, White's point of view
    int score;              // the value eval returns, for the side to move
};

// eval with a record of every term.
int eval_trace(const board_t* board, int alpha, int beta, eval_trace_t* trace);

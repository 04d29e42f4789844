// The caches of the evaluation, one set per search thread: the record types the evaluation and
// the draw recognisers both read, kept apart so that neither needs the other's header.
#pragma once

#include <cstdint>

#include "eval/pawn.h"

struct material_info_t;

// One record of the evaluation table: for a position (its whole key), the sum of the piece terms
// (mobility and placement, king safety, passed pawns) already weighted, White's point of view.
// Those terms depend on the position alone, and the quiescence search meets the same positions
// again and again (each iteration of the deepening, and transpositions), so a record spares
// their walk over the board; the score is the same as without it.
struct eval_entry_t {
    std::uint64_t key;
    std::int32_t opening;
    std::int32_t endgame;
};
static_assert(sizeof(eval_entry_t) == 16, "evaluation table records are 16 bytes");

constexpr int EvalTableSize = 16384;

// The caches the evaluation fills as it goes, one set per search thread. A null table is no
// cache: its records are computed afresh every time.
struct eval_cache_t {
    pawn_info_t* pawn_table;          // PawnTableSize records
    material_info_t* material_table;  // MaterialTableSize records
    eval_entry_t* eval_table;         // EvalTableSize records
};

// Asks the processor for the evaluation and pawn table records of a position that is about to be
// evaluated, so that the work before the evaluation hides their trip from memory.
inline void eval_cache_prefetch(const eval_cache_t* cache, std::uint64_t full_key,
                                std::uint64_t pawn_key) {
    if (cache->eval_table != nullptr)
        __builtin_prefetch(&cache->eval_table[full_key & (EvalTableSize - 1)]);
    if (cache->pawn_table != nullptr)
        __builtin_prefetch(&cache->pawn_table[pawn_key & (PawnTableSize - 1)]);
}

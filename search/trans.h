// The transposition table: one large hash table shared by the whole search. For a position it
// remembers a best move and independent lower and upper bounds of the score, each with the depth
// it was searched to. Entries are not cleared between searches; they age by a generation counter
// and are replaced, within a cluster of four consecutive slots, oldest and shallowest first.
#pragma once

#include <atomic>
#include <cstdint>

// One table entry. Depths are plies in 8 bits, -128 meaning "nothing stored"; a missing bound
// holds -30000 (lower) or +30000 (upper).
struct trans_slot {
    std::uint32_t key_check;  // upper 32 bits of the position key
    std::uint16_t hint_move;  // best move or refutation, 0 for none
    std::int8_t top_depth;    // deepest store into this slot for this position: its keep value
    std::uint8_t gen;         // generation of the search that last stored or found it
    std::int8_t hint_depth;   // depth of the search that gave hint_move
    std::uint8_t spare;       // always 0
    std::int8_t low_depth;
    std::int8_t high_depth;
    std::int16_t low_bound;
    std::int16_t high_bound;
};
static_assert(sizeof(trans_slot) == 16, "a table slot is 16 bytes, four to a 64-byte cluster");

// Slots probed per position, starting at the key's index.
constexpr int ClusterSize = 4;
// Generations before the search counter wraps around.
constexpr int GenerationCount = 16;

// The table record. slot_count is the cluster count plus ClusterSize - 1, so that the cluster
// starting at the last index stays inside the array.
struct trans {
    trans_slot* slots;
    std::uint32_t slot_count;
    std::uint32_t index_mask;
    std::uint32_t capacity;  // clusters the slots have room for (index_mask + 1 or more)
    int current_gen;
    int gen_age[GenerationCount];
    // Slots taken over by the current generation (for hashfull).
    std::atomic<std::uint32_t> fresh_count;
};

// The engine's one table.
extern trans* const Trans;

// When set, every store overwrites what it carries regardless of depth. The search sets it for
// bare endings, where the searched depth says little about the quality of a result.
extern bool trans_endgame;

// An empty record that owns no memory.
void trans_init(trans* table);
// Allocates and clears the slots for the size given by the option "Hash" (megabytes).
void trans_alloc(trans* table);
void trans_free(trans* table);
// Empties every slot and restarts the generations at 0.
void trans_clear(trans* table);
// Gives the table room for at least `entries` stores (a power of two of clusters, 1,024 at
// least), empty: its memory is kept when it is large enough already, so that a small table
// made afresh for each search costs a clear of the part in use and nothing more.
void trans_make_small(trans* table, std::uint32_t entries);
// Exchanges the slots and generations of two tables: the search then works in the other one
// through the same record.
void trans_swap(trans* a, trans* b);
// Starts a new generation (a new search); the slots keep their contents.
void trans_inc_date(trans* table);

// Asks the processor to bring the cluster of this key into the cache: a probe that follows
// some work later then seldom waits for memory. The cluster may straddle two cache lines.
inline void trans_prefetch(const trans* table, std::uint64_t key) {
    const trans_slot* cluster = &table->slots[static_cast<std::uint32_t>(key) & table->index_mask];
    __builtin_prefetch(cluster);
    __builtin_prefetch(cluster + (ClusterSize - 1));
}

// Stores a result for the position with this key. move 0 carries no move; low <= -30000 carries
// no lower bound and high >= +30000 no upper bound. A move or bound already held for this
// position is only replaced by one from an equal or deeper search (unless trans_endgame).
void trans_store(trans* table, std::uint64_t key, int move, int depth, int low, int high);
// Looks the position up; false (and nothing written) when it is not in the table.
bool trans_retrieve(trans* table, std::uint64_t key, int* move, int* low_depth, int* high_depth,
                    int* low_bound, int* high_bound);
// Reports the per-mille of slots the current search has taken over (the "info hashfull" line)
// to the search's reporter.
void trans_stats(const trans* table);

// The number of cluster starts (a power of two) for a "Hash" value in megabytes. Values below 4
// and above 1024 are brought into that range first, except that 0..3 select the 16 MB default.
std::uint32_t trans_cluster_count(int megabytes);

#include "search/trans.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "base/option.h"
#include "base/util.h"
#include "search/report.h"
#include "search/value.h"

namespace {

trans TransTable;

constexpr int DepthNone = -128;
constexpr int HashDefaultMb = option_default(OptHash);
constexpr int HashMinMb = option_min(OptHash);
constexpr int HashMaxMb = option_max(OptHash);
// The byte count of the largest table is computed in 32 bits.
static_assert(HashMinMb >= 1 && HashMaxMb < 4096, "a Hash size in MB must fit 32-bit bytes");

// Counts a slot taken over by the current generation. The count is only shown (hashfull), so
// threads add to it without a lock-prefixed operation and may now and then lose an addition.
void fresh_count_add(trans* table) {
    table->fresh_count.store(table->fresh_count.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
}

void trans_set_ages(trans* table) {
    for (int g = 0; g < GenerationCount; g++) {
        table->gen_age[g] = (table->current_gen - g + GenerationCount) % GenerationCount;
    }
}

// Depths of the tree search lie in -127..63; anything outside the 8-bit field (or equal to its
// "nothing stored" marker) is held at the nearest storable depth.
std::int8_t depth_store(int depth) {
    if (depth < -127) depth = -127;
    if (depth > 127) depth = 127;
    return static_cast<std::int8_t>(depth);
}

std::int16_t bound_store(int value) {
    if (value < -32767) value = -32767;
    if (value > 32767) value = 32767;
    return static_cast<std::int16_t>(value);
}

void slot_clear(trans_slot* slot) {
    slot->key_check = 0;
    slot->hint_move = 0;
    slot->top_depth = DepthNone;
    slot->gen = 0;
    slot->hint_depth = DepthNone;
    slot->spare = 0;
    slot->low_depth = DepthNone;
    slot->high_depth = DepthNone;
    slot->low_bound = -ScoreInfinite;
    slot->high_bound = +ScoreInfinite;
}

std::uint32_t key_check_of(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}

trans_slot* cluster_of(trans* table, std::uint64_t key) {
    return &table->slots[static_cast<std::uint32_t>(key) & table->index_mask];
}

// Several search threads share the table without a lock. Each reads and writes a slot whole,
// word by word with relaxed atomic accesses (plain moves on x86), working on its own copy in
// between: two threads storing at once may leave a slot with words of both, which is harmless,
// because every move taken from the table is tested for legality before it is played and a
// wrong bound only costs search quality.
using slot_word = std::uintptr_t;
constexpr int SlotWords = sizeof(trans_slot) / sizeof(slot_word);
static_assert(sizeof(trans_slot) % sizeof(slot_word) == 0, "a slot is a whole number of words");

trans_slot slot_load(const trans_slot* slot) {
    slot_word words[SlotWords];
    const auto* source = reinterpret_cast<const slot_word*>(slot);
    for (int i = 0; i < SlotWords; i++) words[i] = __atomic_load_n(&source[i], __ATOMIC_RELAXED);
    trans_slot copy;
    std::memcpy(&copy, words, sizeof copy);
    return copy;
}

// The head of a slot: its first eight bytes, which hold the key check, the hint move, the keep
// depth and the generation, all that a probe needs to find its slot or choose a victim. The rest
// of the copy reads as zero. Only the slot that matches the key is then loaded whole.
constexpr int HeadWords = 8 / sizeof(slot_word);
static_assert(offsetof(trans_slot, gen) < 8 && offsetof(trans_slot, top_depth) < 8 &&
                  offsetof(trans_slot, key_check) == 0,
              "the head holds the fields that find and rank a slot");

trans_slot slot_head_load(const trans_slot* slot) {
    slot_word words[SlotWords] = {};
    const auto* source = reinterpret_cast<const slot_word*>(slot);
    for (int i = 0; i < HeadWords; i++) words[i] = __atomic_load_n(&source[i], __ATOMIC_RELAXED);
    trans_slot copy;
    std::memcpy(&copy, words, sizeof copy);
    return copy;
}

void slot_save(trans_slot* slot, const trans_slot& copy) {
    slot_word words[SlotWords];
    std::memcpy(words, &copy, sizeof copy);
    auto* target = reinterpret_cast<slot_word*>(slot);
    for (int i = 0; i < SlotWords; i++) __atomic_store_n(&target[i], words[i], __ATOMIC_RELAXED);
}

}  // namespace

trans* const Trans = &TransTable;
bool trans_endgame = false;

void trans_init(trans* table) {
    table->slots = nullptr;
    table->slot_count = 0;
    table->index_mask = 0;
    table->capacity = 0;
    table->current_gen = 0;
    trans_set_ages(table);
    table->fresh_count.store(0, std::memory_order_relaxed);
}

std::uint32_t trans_cluster_count(int megabytes) {
    // 0..3 fall back to the default size; everything else is held inside the range the option
    // declares, which also keeps the byte count inside 32 bits.
    if (megabytes >= 0 && megabytes < HashMinMb) megabytes = HashDefaultMb;
    if (megabytes < HashMinMb) megabytes = HashMinMb;
    if (megabytes > HashMaxMb) megabytes = HashMaxMb;
    std::uint32_t bytes = static_cast<std::uint32_t>(megabytes) << 20;
    std::uint32_t power = 1;
    while (power <= bytes / 2) power *= 2;
#ifdef OSPREL_FUZZ
    // The fuzzing build empties the table for every input that searched: a sixteenth of the
    // size keeps that cheap, and its short searches meet full clusters and their replacement.
    power /= 16;
#endif
    return power / static_cast<std::uint32_t>(sizeof(trans_slot));
}

void trans_alloc(trans* table) {
    if (table->slots != nullptr) trans_free(table);
    std::uint32_t clusters = trans_cluster_count(option_int(OptHash));
    table->index_mask = clusters - 1;
    table->slot_count = clusters + (ClusterSize - 1);
    table->slots = static_cast<trans_slot*>(
        my_malloc_large(std::size_t{table->slot_count} * sizeof(trans_slot)));
    table->capacity = clusters;
    trans_clear(table);
}

void trans_free(trans* table) {
    my_free(table->slots);
    table->slots = nullptr;
    table->slot_count = 0;
    table->index_mask = 0;
    table->capacity = 0;
}

void trans_clear(trans* table) {
    table->current_gen = 0;
    trans_set_ages(table);
    table->fresh_count.store(0, std::memory_order_relaxed);
    // The words of one empty slot, stored into every slot the way slot_save stores them.
    trans_slot empty;
    slot_clear(&empty);
    slot_word words[SlotWords];
    std::memcpy(words, &empty, sizeof empty);
    auto* target = reinterpret_cast<slot_word*>(table->slots);
    const std::uint32_t count = table->slot_count;
    for (std::uint32_t i = 0; i < count; i++, target += SlotWords) {
        for (int w = 0; w < SlotWords; w++)
            __atomic_store_n(&target[w], words[w], __ATOMIC_RELAXED);
    }
}

void trans_make_small(trans* table, std::uint32_t entries) {
    std::uint32_t clusters = 1024;
    while (clusters * ClusterSize < entries && clusters < (1u << 24)) clusters *= 2;
    // The memory stays allocated at its largest size; index_mask says how much is in use.
    if (table->slots == nullptr || table->capacity < clusters) {
        if (table->slots != nullptr) my_free(table->slots);
        table->slots = static_cast<trans_slot*>(
            my_malloc_large(std::size_t{clusters + (ClusterSize - 1)} * sizeof(trans_slot)));
        table->capacity = clusters;
    }
    table->index_mask = clusters - 1;
    table->slot_count = clusters + (ClusterSize - 1);
    trans_clear(table);
}

void trans_swap(trans* a, trans* b) {
    std::swap(a->slots, b->slots);
    std::swap(a->slot_count, b->slot_count);
    std::swap(a->index_mask, b->index_mask);
    std::swap(a->capacity, b->capacity);
    std::swap(a->current_gen, b->current_gen);
    std::swap(a->gen_age, b->gen_age);
    const std::uint32_t fresh = a->fresh_count.load(std::memory_order_relaxed);
    a->fresh_count.store(b->fresh_count.load(std::memory_order_relaxed), std::memory_order_relaxed);
    b->fresh_count.store(fresh, std::memory_order_relaxed);
}

void trans_inc_date(trans* table) {
    table->current_gen = (table->current_gen + 1) % GenerationCount;
    trans_set_ages(table);
    table->fresh_count.store(0, std::memory_order_relaxed);
}

void trans_store(trans* table, std::uint64_t key, int move, int depth, int low, int high) {
    if (table->slots == nullptr) return;
    const std::uint32_t check = key_check_of(key);
    const std::uint8_t gen = static_cast<std::uint8_t>(table->current_gen);
    trans_slot* cluster = cluster_of(table, key);
    trans_slot* victim = nullptr;
    int victim_score = 0;
    std::uint8_t victim_gen = 0;

    for (int i = 0; i < ClusterSize; i++) {
        trans_slot head = slot_head_load(&cluster[i]);
        // Only the slot holding the key is loaded whole, and its key checked again: another
        // thread may have taken it over between the two loads.
        trans_slot copy = head.key_check == check ? slot_load(&cluster[i]) : head;
        if (copy.key_check == check) {
            trans_slot* slot = &copy;
            // Same position: refresh it, keeping each part unless the new one is at least as deep.
            if (slot->gen != gen) {
                fresh_count_add(table);
                slot->gen = gen;
            }
            if (trans_endgame || slot->top_depth < depth) slot->top_depth = depth_store(depth);
            if (move != 0 && (trans_endgame || slot->hint_depth <= depth)) {
                slot->hint_depth = depth_store(depth);
                slot->hint_move = static_cast<std::uint16_t>(move);
            }
            if (low > -ScoreInfinite && (trans_endgame || slot->low_depth <= depth)) {
                slot->low_depth = depth_store(depth);
                slot->low_bound = bound_store(low);
            }
            if (high < +ScoreInfinite && (trans_endgame || slot->high_depth <= depth)) {
                slot->high_depth = depth_store(depth);
                slot->high_bound = bound_store(high);
            }
            slot_save(&cluster[i], copy);
            return;
        }
        // Oldest generation first, then the shallowest; the first of equals.
        int score = table->gen_age[copy.gen % GenerationCount] * 256 - copy.top_depth;
        if (victim == nullptr || score > victim_score) {
            victim = &cluster[i];
            victim_gen = copy.gen;
            victim_score = score;
        }
    }

    // Every field of the victim is written anew: only its generation was needed.
    trans_slot* target = victim;
    trans_slot victim_copy;
    victim = &victim_copy;
    if (victim_gen != gen) fresh_count_add(table);
    const std::int8_t stored_depth = depth_store(depth);
    victim->key_check = check;
    victim->gen = gen;
    victim->top_depth = stored_depth;
    victim->hint_move = static_cast<std::uint16_t>(move);
    victim->hint_depth = move != 0 ? stored_depth : static_cast<std::int8_t>(DepthNone);
    victim->spare = 0;
    victim->low_depth = low > -ScoreInfinite ? stored_depth : static_cast<std::int8_t>(DepthNone);
    victim->high_depth = high < +ScoreInfinite ? stored_depth : static_cast<std::int8_t>(DepthNone);
    victim->low_bound = bound_store(low);
    victim->high_bound = bound_store(high);
    slot_save(target, victim_copy);
}

bool trans_retrieve(trans* table, std::uint64_t key, int* move, int* low_depth, int* high_depth,
                    int* low_bound, int* high_bound) {
    if (table->slots == nullptr) return false;
    const std::uint32_t check = key_check_of(key);
    trans_slot* cluster = cluster_of(table, key);
    for (int i = 0; i < ClusterSize; i++) {
        if (slot_head_load(&cluster[i]).key_check != check) continue;
        trans_slot copy = slot_load(&cluster[i]);
        const trans_slot* slot = &copy;
        if (slot->key_check != check) continue;
        // A position found again belongs to this search: it should not be the next victim.
        if (copy.gen != table->current_gen) {
            copy.gen = static_cast<std::uint8_t>(table->current_gen);
            slot_save(&cluster[i], copy);
        }
        *move = slot->hint_move;
        *low_depth = slot->low_depth;
        *high_depth = slot->high_depth;
        *low_bound = slot->low_bound;
        *high_bound = slot->high_bound;
        return true;
    }
    return false;
}

void trans_stats(const trans* table) {
    double full = table->slot_count == 0
                      ? 0.0
                      : double(table->fresh_count.load(std::memory_order_relaxed)) /
                            double(table->slot_count) * 1000.0;
    if (SearchReporter.hashfull != nullptr) SearchReporter.hashfull(full);
}

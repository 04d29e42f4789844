#include "search/trans.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "base/option.h"

namespace {

// A table of its own for every test, sized by "Hash" like the engine's, so the engine's global
// table is never disturbed.
class TransTest : public ::testing::Test {
   protected:
    void SetUp() override {
        saved_hash = option_get("Hash");
        trans_endgame = false;
        option_set("Hash", "4");
        trans_init(&table);
        trans_alloc(&table);
    }
    void TearDown() override {
        trans_free(&table);
        trans_endgame = false;
        option_set("Hash", saved_hash.c_str());
    }

    struct probe {
        bool found;
        int move, low_depth, high_depth, low, high;
    };
    probe get(std::uint64_t key) {
        probe p{};
        p.found =
            trans_retrieve(&table, key, &p.move, &p.low_depth, &p.high_depth, &p.low, &p.high);
        return p;
    }

    // Keys that share their low 32 bits fall into the same cluster.
    static std::uint64_t key_at(std::uint32_t index, std::uint32_t check) {
        return (std::uint64_t{check} << 32) | index;
    }

    trans table;
    std::string saved_hash;
};

TEST(TransSizing, ClusterCountFollowsHash) {
    struct row {
        int megabytes;
        std::uint32_t clusters;
    } rows[] = {
        {16, 1u << 20},   {4, 1u << 18},       {100, 1u << 22},
        {1000, 1u << 25}, {1024, 1u << 26},    {0, 1u << 20},
        {3, 1u << 20},    {5, 1u << 18},                             // 0..3 take the 16 MB default
        {1025, 1u << 26}, {2048, 1u << 26},    {INT_MAX, 1u << 26},  // held at 1024 MB
        {-1, 1u << 18},   {INT_MIN, 1u << 18},                       // held at 4 MB
    };
    for (const row& r : rows)
        EXPECT_EQ(trans_cluster_count(r.megabytes), r.clusters) << r.megabytes;
}

TEST_F(TransTest, AllocationCoversTheLastCluster) {
    for (const char* hash : {"4", "-7", "3"}) {
        option_set("Hash", hash);
        trans_alloc(&table);  // a second allocation replaces the first
        EXPECT_EQ(table.slot_count, table.index_mask + 4) << hash;
        EXPECT_EQ(table.index_mask & (table.index_mask + 1), 0u) << hash;
        // Fill the cluster that starts at the very last index: all four slots must hold.
        for (std::uint32_t c = 1; c <= 4; c++) {
            trans_store(&table, key_at(0xFFFFFFFFu, c), int(c), 3, 10, 20);
        }
        for (std::uint32_t c = 1; c <= 4; c++) {
            probe p = get(key_at(0xFFFFFFFFu, c));
            EXPECT_TRUE(p.found) << hash << " " << c;
            EXPECT_EQ(p.move, int(c));
        }
    }
    option_set("Hash", "4");
    trans_alloc(&table);
    EXPECT_EQ(table.slot_count, 262147u);
}

TEST_F(TransTest, StoreThenRetrieve) {
    std::uint64_t key = 0x123456789ABCDEF0ull;
    EXPECT_FALSE(get(key).found);
    trans_store(&table, key, 0x031C, 7, -55, 80);
    probe p = get(key);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.move, 0x031C);
    EXPECT_EQ(p.low_depth, 7);
    EXPECT_EQ(p.high_depth, 7);
    EXPECT_EQ(p.low, -55);
    EXPECT_EQ(p.high, 80);
    // Same cluster, other upper bits: another position.
    EXPECT_FALSE(get(key ^ (std::uint64_t{1} << 40)).found);
}

TEST_F(TransTest, MissingBoundsAndMoveAreMarked) {
    std::uint64_t key = key_at(77, 0xABCD);
    trans_store(&table, key, 0, 4, -30000, 30000);
    probe p = get(key);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.move, 0);
    EXPECT_EQ(p.low_depth, -128);
    EXPECT_EQ(p.high_depth, -128);
    EXPECT_EQ(p.low, -30000);
    EXPECT_EQ(p.high, 30000);
    // A move hint at the lowest search depth, as the principal variation is seeded.
    trans_store(&table, key, 0x0ABC, -127, -30000, 30000);
    EXPECT_EQ(get(key).move, 0x0ABC);
    EXPECT_EQ(get(key).low_depth, -128);
}

TEST_F(TransTest, BoundsKeptIndependentlyByDepth) {
    std::uint64_t key = key_at(1000, 0x5555);
    trans_store(&table, key, 0x0111, 5, 40, 30000);  // lower bound, depth 5
    trans_store(&table, key, 0, 3, -30000, 90);      // upper bound, depth 3
    probe p = get(key);
    EXPECT_EQ(p.move, 0x0111);  // a store without a move keeps the old one
    EXPECT_EQ(p.low, 40);
    EXPECT_EQ(p.low_depth, 5);
    EXPECT_EQ(p.high, 90);
    EXPECT_EQ(p.high_depth, 3);

    trans_store(&table, key, 0x0222, 2, 10, 30000);  // shallower: changes nothing
    p = get(key);
    EXPECT_EQ(p.move, 0x0111);
    EXPECT_EQ(p.low, 40);
    EXPECT_EQ(p.low_depth, 5);

    trans_store(&table, key, 0x0333, 5, 45, 30000);  // equal depth replaces
    p = get(key);
    EXPECT_EQ(p.move, 0x0333);
    EXPECT_EQ(p.low, 45);

    trans_endgame = true;  // in bare endings the latest result wins
    trans_store(&table, key, 0x0444, 1, 12, 30000);
    p = get(key);
    EXPECT_EQ(p.move, 0x0444);
    EXPECT_EQ(p.low, 12);
    EXPECT_EQ(p.low_depth, 1);
    EXPECT_EQ(p.high, 90);  // an absent upper bound never erases the stored one
}

TEST_F(TransTest, ReplacementPrefersShallowWithinAGeneration) {
    const std::uint32_t index = 4242;
    const int depths[4] = {6, 2, 9, 2};
    for (std::uint32_t c = 0; c < 4; c++) {
        trans_store(&table, key_at(index, 100 + c), 0, depths[c], 0, 30000);
    }
    trans_store(&table, key_at(index, 200), 0, 1, 0, 30000);
    EXPECT_TRUE(get(key_at(index, 100)).found);
    EXPECT_FALSE(get(key_at(index, 101)).found);  // the first of the two shallowest
    EXPECT_TRUE(get(key_at(index, 102)).found);
    EXPECT_TRUE(get(key_at(index, 103)).found);
    EXPECT_TRUE(get(key_at(index, 200)).found);
}

TEST_F(TransTest, ReplacementPrefersOldGenerations) {
    const std::uint32_t index = 9000;
    trans_store(&table, key_at(index, 1), 0, 1, 0, 30000);  // generation 0, shallow
    trans_inc_date(&table);
    trans_store(&table, key_at(index, 2), 0, 40, 0, 30000);  // generation 1, deep
    trans_inc_date(&table);
    trans_store(&table, key_at(index, 3), 0, 1, 0, 30000);
    trans_store(&table, key_at(index, 4), 0, 1, 0, 30000);
    trans_store(&table, key_at(index, 5), 0, 60, 0, 30000);  // all four slots in use now
    EXPECT_TRUE(get(key_at(index, 2)).found);                // generation 1 survives
    EXPECT_FALSE(get(key_at(index, 1)).found);               // generation 0 was taken

    // A slot found again joins the current search and is no longer the oldest.
    trans_inc_date(&table);
    EXPECT_TRUE(get(key_at(index, 2)).found);
    trans_store(&table, key_at(index, 6), 0, 60, 0, 30000);
    EXPECT_TRUE(get(key_at(index, 2)).found);
    EXPECT_TRUE(get(key_at(index, 5)).found);
    EXPECT_FALSE(get(key_at(index, 3)).found);  // oldest and first of the shallowest
}

TEST_F(TransTest, GenerationWrapsAfterSixteenSearches) {
    for (int i = 0; i < GenerationCount; i++) trans_inc_date(&table);
    EXPECT_EQ(table.current_gen, 0);
    trans_inc_date(&table);
    EXPECT_EQ(table.current_gen, 1);
    for (int g = 0; g < GenerationCount; g++) {
        EXPECT_EQ(table.gen_age[g], (1 - g + GenerationCount) % GenerationCount);
    }
}

TEST_F(TransTest, HashfullCountsSlotsTakenThisSearch) {
    auto line = [this] {
        ::testing::internal::CaptureStdout();
        trans_stats(&table);
        return ::testing::internal::GetCapturedStdout();
    };
    // Slots cleared at generation 0 are already the current search's until the first new date.
    for (std::uint32_t i = 0; i < 600; i++) trans_store(&table, key_at(i * 4, 9), 0, 1, 0, 30000);
    EXPECT_EQ(table.fresh_count.load(), 0u);
    trans_inc_date(&table);
    EXPECT_EQ(line(), "info hashfull 0\n");
    for (std::uint32_t i = 0; i < 600; i++) trans_store(&table, key_at(i * 4, 9), 0, 2, 0, 30000);
    for (std::uint32_t i = 0; i < 600; i++) trans_store(&table, key_at(i * 4, 9), 0, 3, 0, 30000);
    EXPECT_EQ(table.fresh_count.load(), 600u);  // counted once per slot
    // 600 / 262147 * 1000 = 2.29 per mille
    EXPECT_EQ(line(), "info hashfull 2\n");
    for (std::uint32_t i = 0; i < 60000; i++)
        trans_store(&table, key_at(i * 4 + 2, 10), 0, 1, 0, 30000);
    EXPECT_EQ(line(), "info hashfull 231\n");
}

TEST_F(TransTest, ClearForgetsEverything) {
    trans_inc_date(&table);
    trans_inc_date(&table);
    std::uint64_t key = key_at(31, 0x77);
    trans_store(&table, key, 0x0123, 8, 5, 6);
    trans_clear(&table);
    EXPECT_FALSE(get(key).found);
    EXPECT_EQ(table.current_gen, 0);
    EXPECT_EQ(table.fresh_count.load(), 0u);
    EXPECT_EQ(table.gen_age[0], 0);
    const trans_slot& s = table.slots[table.slot_count - 1];
    EXPECT_EQ(s.key_check, 0u);
    EXPECT_EQ(s.top_depth, -128);
    EXPECT_EQ(s.low_bound, -30000);
    EXPECT_EQ(s.high_bound, 30000);
}

}  // namespace

/*
 * Checks the score helpers at the edges of the mate zone: which values count as mates, how height
 * shifts them for the table and back, and how they become move counts.
 */
#include "search/value.h"

#include <gtest/gtest.h>

// MateZone itself is still an ordinary score; mates start one beyond it on either side.
TEST(Value, MateZoneBorders) {
    EXPECT_FALSE(value_is_mate(MateZone));
    EXPECT_FALSE(value_is_mate(-MateZone));
    EXPECT_TRUE(value_is_mate(MateZone + 1));
    EXPECT_TRUE(value_is_mate(-MateZone - 1));
    EXPECT_TRUE(value_is_ok(ScoreInfinite));
    EXPECT_FALSE(value_is_ok(ScoreNone));
    EXPECT_TRUE(range_is_ok(-ScoreInfinite, ScoreInfinite));
    EXPECT_FALSE(range_is_ok(5, 5));
    EXPECT_FALSE(range_is_ok(ScoreNone, 0));
}

// Mate scores move away from zero by the height when stored, so 29990 at height 5 becomes 29995;
// scores within MateZone stay unchanged.
TEST(Value, TableConversionsRoundTrip) {
    struct row {
        int value, height, stored;
    } rows[] = {
        {29990, 5, 29995},
        {-29990, 5, -29995},
        {100, 5, 100},
        {MateZone, 9, MateZone},
        {-MateZone, 9, -MateZone},
        {ScoreMate - 1, 0, ScoreMate - 1},
        {ScoreMate - 200, 255, ScoreMate + 55},
    };
    for (const row& r : rows) {
        EXPECT_EQ(value_to_trans(r.value, r.height), r.stored) << r.value << " at " << r.height;
        EXPECT_EQ(value_from_trans(r.stored, r.height), r.value) << r.value << " at " << r.height;
    }
}

// An odd distance from ScoreMate rounds up for the winner and down for the loser: 3 gives 2, or
// -1.
TEST(Value, MovesToMate) {
    struct row {
        int value, moves;
    } rows[] = {
        {ScoreMate - 1, 1},
        {ScoreMate - 2, 1},
        {ScoreMate - 3, 2},
        {ScoreMate - 255, 128},
        {-ScoreMate, 0},
        {-(ScoreMate - 2), -1},
        {-(ScoreMate - 4), -2},
        {-(ScoreMate - 3), -1},
        {MateZone, 0},
        {-MateZone, 0},
        {0, 0},
    };
    for (const row& r : rows) EXPECT_EQ(value_to_mate(r.value), r.moves) << r.value;
}

// The pawn-structure table: the rank-set tables and the pawn classification.
#include "eval/pawn.h"

#include <gtest/gtest.h>

namespace {

TEST(PawnBits, RankSetTables) {
    // Rank index 7 is the fourth rank: bit 3.
    EXPECT_EQ(BitEQ[7], 0x08);
    EXPECT_EQ(BitLT[7], 0x07);
    EXPECT_EQ(BitLE[7], 0x0F);
    EXPECT_EQ(BitGT[7], 0xF0);
    EXPECT_EQ(BitGE[7], 0xF8);
    // Outside the board the sets are empty, so neighbouring reads need no test.
    for (int i : {0, 3, 12, 15}) {
        EXPECT_EQ(BitEQ[i] | BitLT[i] | BitLE[i] | BitGT[i] | BitGE[i], 0) << i;
    }
    EXPECT_EQ(BitGT[11], 0);
    EXPECT_EQ(AheadMask1[10], 0x80);
    EXPECT_EQ(AheadMask2[10], 0x80);  // nothing beyond the eighth rank
    EXPECT_EQ(AheadMask3[5], 0x1C);   // third, fourth and fifth ranks
    EXPECT_EQ(AheadMask1[11], 0);
}

TEST(PawnBits, PerSetTables) {
    EXPECT_EQ(BitFirst[0], 11);
    EXPECT_EQ(BitLast[0], 4);
    EXPECT_EQ(BitCount[0], 0);
    EXPECT_EQ(BitFirst[0x12], 5);
    EXPECT_EQ(BitLast[0x12], 8);
    EXPECT_EQ(BitCount[0xFF], 8);
    EXPECT_EQ(BitRev[0x01], 0x80);
    EXPECT_EQ(BitRev[0x06], 0x60);
    for (int b = 0; b < 256; b++) {
        EXPECT_EQ(BitRev[BitRev[b]], b);
        EXPECT_EQ(BitCount[BitRev[b]], BitCount[b]);
    }
}

TEST(PawnBits, QuadGrowsFromThirdToSeventhRank) {
    // From a up to the third rank to b on the seventh: 10, 16, 28, 46, 70 for the passed pawns.
    const int expected[] = {10, 10, 10, 16, 28, 46, 70};  // rank indices 4..10
    for (int r = 4; r <= 10; r++) EXPECT_EQ(quad(10, 70, r), expected[r - 4]) << r;
    EXPECT_EQ(quad(0, 100, 7), 10);
    // (-100 * 26 + 128) / 256 truncates toward zero.
    EXPECT_EQ(quad(0, -100, 7), -9);
}

}  // namespace

#include "board/square.h"

#include <gtest/gtest.h>

TEST(Square, FromString) {
    struct row {
        const char* text;
        int square;
    } rows[] = {
        {"e4", 0x78},      {"a1", A1},       {"h8", H8},       {"a8", A8},
        {"h1", H1},        {"i1", NoSquare}, {"a9", NoSquare}, {"a0", NoSquare},
        {"e44", NoSquare}, {"E4", NoSquare}, {"e", NoSquare},  {"", NoSquare},
    };
    for (const row& r : rows) EXPECT_EQ(square_from_string(r.text), r.square) << r.text;
}

TEST(Square, ToStringNeedsThreeBytes) {
    char buffer[3] = {'x', 'x', 'x'};
    EXPECT_FALSE(square_to_string(A1, buffer, 2));
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_TRUE(square_to_string(A1, buffer, 3));
    EXPECT_STREQ(buffer, "a1");
    ASSERT_TRUE(square_to_string(G7, buffer, 3));
    EXPECT_STREQ(buffer, "g7");
}

// Every board square survives the trip through its text and its compact index, and the board
// test accepts exactly those 64 squares.
TEST(Square, CompactIndexAndBoardTest) {
    EXPECT_EQ(SquareTo64[0x44], 0);
    EXPECT_EQ(SquareTo64[0xBB], 63);
    EXPECT_EQ(SquareTo64[76], -1);
    EXPECT_EQ(SquareTo64[NoSquare], -1);
    int on_board = 0;
    for (int s = 0; s < 256; s++) {
        bool ok = square_is_ok(s);
        EXPECT_EQ(ok, SquareTo64[s] >= 0) << s;
        if (!ok) continue;
        on_board++;
        EXPECT_EQ(SquareFrom64[SquareTo64[s]], s);
        EXPECT_EQ(SquareTo64[s], (square_rank(s) - Rank1) * 8 + square_file(s) - FileA);
        char text[3];
        ASSERT_TRUE(square_to_string(s, text, 3));
        EXPECT_EQ(square_from_string(text), s) << text;
    }
    EXPECT_EQ(on_board, 64);
}

TEST(Square, PromotionRanks) {
    for (int s = 0; s < 256; s++) {
        bool expected = square_is_ok(s) && (square_rank(s) == Rank1 || square_rank(s) == Rank8);
        EXPECT_EQ(SquareIsPromote[s], expected) << s;
    }
    // Margin squares on the same rank indices are not promotion squares.
    EXPECT_FALSE(SquareIsPromote[A1 - 1]);
    EXPECT_FALSE(SquareIsPromote[H8 + 1]);
    // Seen from black, rank 7 is its rank 2; PromoteRank picks the far rank.
    EXPECT_EQ(square_rank(A7) ^ RankMask[1], Rank2);
    EXPECT_EQ(A8 & 0xF0, PromoteRank[0]);
    EXPECT_EQ(A1 & 0xF0, PromoteRank[1]);
}

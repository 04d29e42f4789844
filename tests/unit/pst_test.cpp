/*
 * Checks the piece-square table Pst, indexed by piece kind, square and game stage, which pst_init
 * fills from three percentage options. Values are seen from White's side, so Black's entries are
 * the negated mirror image. The options must be set before pst_init runs, since changing one does
 * not touch a table already built. Both options and table are global, which is why each test
 * builds what it needs and the fixture restores the defaults.
 */
#include "board/pst.h"

#include <gtest/gtest.h>

#include "base/option.h"
#include "board/piece.h"

namespace {

// Squares in the 0..63 numbering.
constexpr int a2 = 8, e4 = 28, a8 = 56, e5 = 36, b1 = 1, c1 = 2, d4 = 27, d1 = 3, g1 = 6, e1 = 4,
              e8 = 60, h8 = 63;

// Builds the table with the given option values and puts the defaults back afterwards.
class PstTest : public ::testing::Test {
   protected:
    static void build(const char* activity, const char* king, const char* pawns) {
        option_set("Piece Activity", activity);
        option_set("King Safety", king);
        option_set("Pawn Structure", pawns);
        pst_init();
    }
    void TearDown() override { build("100", "100", "100"); }
    static int opening(int kind12, int square) { return Pst[kind12][square][PstOpening]; }
    static int endgame(int kind12, int square) { return Pst[kind12][square][PstEndgame]; }
};

// Black samples follow from White's: a white king on e8 has -70, so a black king on e1 has +70. In
// the last row h8 ^ 56 is h1, the black knight's counterpart of White's far corner.
TEST_F(PstTest, DefaultSamples) {
    build("100", "100", "100");
    struct row {
        int kind12, square, opening, endgame;
    } rows[] = {
        {WhitePawn12, e4, 25, 0},          {WhitePawn12, a2, -15, 0},
        {WhiteKnight12, a8, -135, -40},    {WhiteKnight12, e5, 20, 10},
        {WhiteKnight12, b1, -40, -30},     {WhiteBishop12, c1, -16, -9},
        {WhiteBishop12, d4, 8, 6},         {WhiteRook12, d1, 3, 0},
        {WhiteQueen12, d1, -5, -8},        {WhiteQueen12, e5, 0, 8},
        {WhiteKing12, g1, 50, -48},        {WhiteKing12, e1, 10, -24},
        {WhiteKing12, e8, -70, -24},       {BlackKing12, e1, 70, 24},
        {BlackKnight12, h8 ^ 56, 135, 40},
    };
    for (const row& r : rows) {
        EXPECT_EQ(opening(r.kind12, r.square), r.opening) << r.kind12 << " on " << r.square;
        EXPECT_EQ(endgame(r.kind12, r.square), r.endgame) << r.kind12 << " on " << r.square;
    }
}

// Square ^ 56 reverses the rank and keeps the file, so e4 (28) becomes e5 (36). Weights such as 37
// and 61 leave fractions, and the two colours must still cancel exactly after rounding.
TEST_F(PstTest, BlackMirrorsAndNegatesWhite) {
    for (const char* activity : {"100", "37", "400"}) {
        build(activity, "250", "61");
        for (int kind = 0; kind < 12; kind += 2) {
            for (int s = 0; s < 64; s++) {
                for (int stage = 0; stage < 2; stage++) {
                    // ASSERT stops at the first mismatch; a broken mirror would otherwise report
                    // hundreds of squares.
                    ASSERT_EQ(Pst[kind + 1][s ^ 56][stage], -Pst[kind][s][stage])
                        << activity << " kind " << kind << " square " << s;
                }
            }
        }
    }
}

TEST_F(PstTest, ZeroWeightsClearEverything) {
    build("0", "0", "0");
    for (int kind = 0; kind < 12; kind++) {
        for (int s = 0; s < 64; s++) {
            ASSERT_EQ(opening(kind, s), 0);
            ASSERT_EQ(endgame(kind, s), 0);
        }
    }
    // Pawn structure alone clears the pawn rows and nothing else.
    build("100", "100", "0");
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(opening(WhitePawn12, s), 0);
        EXPECT_EQ(opening(BlackPawn12, s), 0);
    }
    EXPECT_EQ(opening(WhiteKnight12, a8), -135);
}

// At 400 per cent the entries are four times the defaults: -135 becomes -540 and the king's
// endgame -48 becomes -192.
TEST_F(PstTest, WeightsScaleTheirOwnHalves) {
    build("400", "100", "100");
    EXPECT_EQ(opening(WhiteKnight12, a8), -540);
    EXPECT_EQ(endgame(WhiteKnight12, a8), -160);
    // The king's opening half follows "King Safety", its endgame half "Piece Activity".
    EXPECT_EQ(opening(WhiteKing12, g1), 50);
    EXPECT_EQ(endgame(WhiteKing12, g1), -192);
    build("100", "200", "100");
    EXPECT_EQ(opening(WhiteKing12, g1), 100);
    EXPECT_EQ(endgame(WhiteKing12, g1), -48);
}

// Scaling truncates toward zero on both signs.
TEST_F(PstTest, ScalingTruncatesTowardZero) {
    // Half of -135 is -67.5, which must give -67; rounding down, as an arithmetic shift does,
    // would give -68. For the pawns 25 gives 12 and -15 gives -7.
    build("50", "100", "100");
    EXPECT_EQ(opening(WhiteKnight12, a8), -67);
    EXPECT_EQ(endgame(WhiteKnight12, e5), 5);
    EXPECT_EQ(opening(WhiteBishop12, c1), -8);
    build("100", "100", "50");
    EXPECT_EQ(opening(WhitePawn12, e4), 12);
    EXPECT_EQ(opening(WhitePawn12, a2), -7);
}

// The options come as free text; values past the range 0..400 act like its ends instead of
// overflowing the 16-bit entries.
TEST_F(PstTest, OutOfRangeOptionsAreHeldToTheRange) {
    // The huge activity acts as 400 and so gives the same -540 as above; the negative pawn weight
    // acts as 0 instead of turning the signs round.
    build("100000000", "100", "-50");
    EXPECT_EQ(opening(WhiteKnight12, a8), -540);
    EXPECT_EQ(opening(WhitePawn12, e4), 0);
}

// pst_init has to overwrite the table, not add to it. The build with other weights in between
// would leave traces if any entry were carried over.
TEST_F(PstTest, RebuildIsIdempotent) {
    build("100", "100", "100");
    std::int16_t first[12][64][2];
    // The table is copied as one flat run of 12 * 64 * 2 = 1536 entries.
    std::copy(&Pst[0][0][0], &Pst[0][0][0] + 12 * 64 * 2, &first[0][0][0]);
    build("300", "0", "20");
    build("100", "100", "100");
    EXPECT_TRUE(std::equal(&Pst[0][0][0], &Pst[0][0][0] + 12 * 64 * 2, &first[0][0][0]));
}

}  // namespace

#include "search/wdl.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/fen.h"
#include "search/value.h"

TEST(Wdl, MaterialCountsPawnUnits) {
    const struct {
        const char* fen;
        int material;
    } rows[] = {
        {StartFen, 78},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/pp6/8/8/8/8/8/RN1QK3 w - - 0 1", 19},
    };
    for (const auto& r : rows) {
        board_t board;
        board_from_fen(&board, r.fen);
        EXPECT_EQ(wdl_material(&board), r.material) << r.fen;
    }
}

// The three shares sum to 1000 at every score and material; the win share rises and the loss
// share falls with the score; an even score is as likely won as lost.
TEST(Wdl, SharesSumToAThousandAndFollowTheScore) {
    for (int material : {0, 10, 30, 50, 78, 100}) {
        int last[3] = {-1, 0, 1001};
        for (int score = -3000; score <= 3000; score += 5) {
            int wdl[3];
            wdl_from_score(score, material, wdl);
            SCOPED_TRACE(testing::Message() << "score " << score << " material " << material);
            for (int share : wdl) {
                EXPECT_GE(share, 0);
                EXPECT_LE(share, 1000);
            }
            EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000);
            EXPECT_GE(wdl[0], last[0]);
            EXPECT_LE(wdl[2], last[2]);
            for (int i = 0; i < 3; i++) last[i] = wdl[i];
        }
        int even[3];
        wdl_from_score(0, material, even);
        EXPECT_EQ(even[0], even[2]);
        int big[3];
        wdl_from_score(800, material, big);
        EXPECT_GT(big[0], 500) << "eight pawns up is mostly won, material " << material;
    }
    int wdl[3];
    wdl_from_score(ScoreMate - 5, 40, wdl);
    EXPECT_EQ(wdl[0], 1000);
    wdl_from_score(-ScoreMate + 4, 40, wdl);
    EXPECT_EQ(wdl[2], 1000);
}

// A position without any win in it shows a certain draw at any ordinary score: no mate can be
// built (bare kings, a lone minor piece, bishops all on one colour of square) or the drawn-ending
// recognisers know it. Where a mate can still be built, the model's shares stand; a side left
// with its bare king never wins, whatever the score says.
TEST(Wdl, KnownDrawsAreCertainAndABareKingNeverWins) {
    const struct {
        const char* fen;
        bool known_draw;
    } rows[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},        // bare kings
        {"4k3/8/8/8/8/8/2B5/4K3 b - - 0 1", true},      // a lone bishop
        {"4k3/8/8/8/8/8/2N5/4K3 w - - 0 1", true},      // a lone knight
        {"4k3/8/2b5/8/8/8/2B5/4K3 w - - 0 1", true},    // bishops on light squares
        {"4k3/8/1b6/2b5/8/8/3B4/4K3 w - - 0 1", true},  // three, all on dark squares
        {"8/8/8/4k3/8/4P3/8/4K3 w - - 0 1", true},      // a pawn the defender holds
        {"4k3/8/3b4/8/8/8/2B5/4K3 w - - 0 1", false},   // bishops of both colours
        {"4k3/8/8/8/8/8/2NN4/4K3 w - - 0 1", false},    // two knights can mate
        {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", false},     // pawns
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", false},      // a rook
    };
    for (const auto& r : rows) {
        board_t board;
        board_from_fen(&board, r.fen);
        SCOPED_TRACE(r.fen);
        EXPECT_EQ(wdl_known_draw(&board), r.known_draw);
        for (int score : {-400, 0, 35, 900}) {
            int wdl[3];
            wdl_of_position(&board, score, wdl);
            EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000);
            if (r.known_draw) {
                EXPECT_EQ(wdl[1], 1000) << score;
            }
        }
    }
    // The bare king's side: no win for it, to move or not; the other side's shares are the
    // model's, the bare king's win share going to the draw.
    board_t board;
    board_from_fen(&board, "4k3/8/8/8/8/8/PP6/4K3 b - - 0 1");
    int wdl[3];
    wdl_of_position(&board, 40, wdl);
    EXPECT_EQ(wdl[0], 0);
    int model[3];
    wdl_from_score(40, wdl_material(&board), model);
    EXPECT_EQ(wdl[2], model[2]);
    EXPECT_EQ(wdl[1], model[1] + model[0]);
    board_from_fen(&board, "4k3/8/8/8/8/8/PP6/4K3 w - - 0 1");
    wdl_of_position(&board, -40, wdl);
    EXPECT_EQ(wdl[2], 0);
    // A mate score is a certain result even where the recognisers would not look.
    board_from_fen(&board, "7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    wdl_of_position(&board, ScoreMate - 1, wdl);
    EXPECT_EQ(wdl[0], 1000);
}
// Endings with less on the board are drawn more often: the draw share of an even score never
// falls as material comes off.
TEST(Wdl, TheDrawShareGrowsAsMaterialComesOff) {
    int last_draw = 1001;
    for (int material = 0; material <= 78; material++) {
        int wdl[3];
        wdl_from_score(0, material, wdl);
        EXPECT_LE(wdl[1], last_draw) << "material " << material;
        last_draw = wdl[1];
    }
}

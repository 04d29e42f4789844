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

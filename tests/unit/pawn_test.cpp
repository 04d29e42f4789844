// The pawn-structure table: the rank-set tables and the pawn classification.
#include "eval/pawn.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/option.h"
#include "board/board.h"
#include "board/fen.h"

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

namespace {

struct pawn_case {
    const char* fen;
    int opening, endgame;
    int flags_white, flags_black;
    int passed_white, passed_black;
    int lone_white, lone_black;
};

TEST(PawnInfo, StructureTable) {
    const pawn_case cases[] = {
        // Nothing to say about the start position but that both sides keep second-rank pawns.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 1, 1, 0, 0, 0, 0},
        // e4 is isolated on an open file and passed; Black's a-pawn likewise, on its second
        // rank (a7 seen from Black is rank index 5). Single-file sets give the lone squares.
        {"4k3/p7/8/8/4P3/8/8/4K3 w - - 0 1", 0, 0, 0, 1, 0x10, 0x01, 7 * 16 + 8, 5 * 16 + 4},
        // e2 and e3: only e3 is doubled (e2 has nothing behind it); both isolated, e2 on a
        // closed file; the lone square has e3's rank.
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", -40, -60, 1, 0, 0x10, 0, 6 * 16 + 8, 0},
        // d2 behind c4 is not backward: a double step brings it level.
        {"4k3/8/8/8/2P5/8/3P4/4K3 w - - 0 1", 0, 0, 1, 0, 0x0C, 0, 0, 0},
        // ...but with a Black pawn on e4 it is (open file: -16/-10); the isolated e4 pawn costs
        // Black -20/-20 and is not passed, d2 watching e3.
        {"4k3/8/8/8/2P1p3/8/3P4/4K3 w - - 0 1", 4, 10, 1, 0, 0x04, 0, 0, 0},
        // A candidate on the sixth rank (+35/+70): f5 supports it as often as f7 stops it.
        // f5 is not backward (e6 one rank ahead, f6 free); f7 is isolated on a closed file.
        {"4k3/5p2/4P3/5P2/8/8/8/4K3 w - - 0 1", 45, 90, 0, 1, 0, 0, 0, 0},
        // The lone file counts only when no enemy pawn beside it stands ahead of the rearmost:
        // here each pawn has passed the other, there each stops the other.
        {"4k3/8/8/4P3/3p4/8/8/4K3 w - - 0 1", 0, 0, 0, 0, 0x10, 0x08, 8 * 16 + 8, 8 * 16 + 7},
        {"4k3/8/8/3p4/8/8/4P3/4K3 w - - 0 1", 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const pawn_case& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        pawn_info_t info;
        pawn_get_info(&info, &board);
        EXPECT_EQ(info.opening_score, c.opening) << c.fen;
        EXPECT_EQ(info.endgame_score, c.endgame) << c.fen;
        EXPECT_EQ(info.side_flags[0], c.flags_white) << c.fen;
        EXPECT_EQ(info.side_flags[1], c.flags_black) << c.fen;
        EXPECT_EQ(info.passed_files[0], c.passed_white) << c.fen;
        EXPECT_EQ(info.passed_files[1], c.passed_black) << c.fen;
        EXPECT_EQ(info.lone_file_square[0], c.lone_white) << c.fen;
        EXPECT_EQ(info.lone_file_square[1], c.lone_black) << c.fen;
        // A second probe comes from the table and says the same.
        pawn_info_t again;
        pawn_get_info(&again, &board);
        EXPECT_EQ(std::memcmp(&info, &again, sizeof(info)), 0) << c.fen;
    }
}

TEST(PawnInfo, WeightIsReadAtSetUp) {
    board_t board;
    board_from_fen(&board, "4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1");
    option_set("Pawn Structure", "150");  // weight 384
    pawn_init();
    pawn_alloc();
    pawn_info_t info;
    pawn_get_info(&info, &board);
    EXPECT_EQ(info.opening_score, -60);
    EXPECT_EQ(info.endgame_score, -90);
    // A value far outside the offered range is held at its end (400, weight 1024).
    option_set("Pawn Structure", "100000");
    pawn_init();
    pawn_alloc();
    pawn_get_info(&info, &board);
    EXPECT_EQ(info.opening_score, -160);
    option_set("Pawn Structure", "100");
    pawn_init();
    pawn_alloc();
    pawn_get_info(&info, &board);
    EXPECT_EQ(info.opening_score, -40);
}

}  // namespace

#include "eval/material.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/option.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"

namespace {

// A board that carries only what the material table reads: the counts per kind and a material
// signature. men lists the men by FEN letter, e.g. "KRPkr".
std::unique_ptr<board_t> material_board(const char* men, std::uint64_t signature) {
    static const char Letters[] = "PpNnBbRrQqKk";
    auto board = std::make_unique<board_t>();
    std::memset(board.get(), 0, sizeof(board_t));
    for (const char* c = men; *c != '\0'; c++) {
        const char* found = std::strchr(Letters, *c);
        EXPECT_NE(found, nullptr) << "bad letter " << *c;
        if (found != nullptr) board->kind_count[found - Letters]++;
    }
    board->material_sig = signature;
    return board;
}

// A signature per material text, so that the cached records never mix in these tests.
std::uint64_t signature_of(const char* men) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char* c = men; *c != '\0'; c++) {
        h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001b3ULL;
    }
    return h;
}

material_info_t info_of(const char* men) {
    material_info_t info;
    material_get_info(&info, material_board(men, signature_of(men)).get());
    return info;
}

class MaterialTable : public ::testing::Test {
   protected:
    void SetUp() override { material_clear(); }
    void TearDown() override {
        option_set("Material", "100");
        material_init();
        material_alloc();
    }
};

TEST_F(MaterialTable, BareKings) {
    const material_info_t info = info_of("Kk");
    EXPECT_EQ(info.ending, EndingKK);
    EXPECT_EQ(info.draw_flags, RecogniserFlag);
    EXPECT_EQ(info.game_phase, 256);
    EXPECT_EQ(info.opening_score, 0);
    EXPECT_EQ(info.endgame_score, 0);
    EXPECT_EQ(info.scale[White], 2);
    EXPECT_EQ(info.scale[Black], 2);
    EXPECT_EQ(info.side_flags[White], 0);
    EXPECT_EQ(info.side_flags[Black], 0);
}

TEST_F(MaterialTable, StartPosition) {
    const material_info_t info = info_of("KQRRBBNNPPPPPPPPkqrrbbnnpppppppp");
    EXPECT_EQ(info.ending, EndingNone);
    EXPECT_EQ(info.draw_flags, 0);
    EXPECT_EQ(info.game_phase, 0);
    EXPECT_EQ(info.opening_score, 0);
    EXPECT_EQ(info.endgame_score, 0);
    EXPECT_EQ(info.scale[White], 16);
    EXPECT_EQ(info.scale[Black], 16);
    EXPECT_EQ(info.side_flags[White], KingDangerFlag);
    EXPECT_EQ(info.side_flags[Black], KingDangerFlag);
    EXPECT_EQ(info.piece_material[White], 2 * 325 + 2 * 325 + 2 * 500 + 975);
    EXPECT_EQ(info.piece_material[Black], 3275);
}

TEST_F(MaterialTable, ReadsTheBoardsOwnCountsAndSignature) {
    // Set up from FEN, the record depends on the men alone, not on where they stand.
    auto a = std::make_unique<board_t>();
    auto b = std::make_unique<board_t>();
    board_from_fen(a.get(), "4k3/8/8/8/8/8/1B6/RB2K3 w - - 0 1");
    board_from_fen(b.get(), "1B2k3/8/8/8/3B4/8/8/R3K3 b - - 0 1");
    ASSERT_EQ(a->material_sig, b->material_sig);
    material_info_t ia, ib;
    material_get_info(&ia, a.get());
    material_clear();
    material_get_info(&ib, b.get());
    EXPECT_EQ(ia.opening_score, 500 + 650 + 50);
    EXPECT_EQ(ia.endgame_score, 500 + 630 + 70);
    EXPECT_EQ(ia.signature, static_cast<std::uint32_t>(a->material_sig >> 32));
    EXPECT_EQ(std::memcmp(&ia, &ib, sizeof ia), 0);
}

TEST_F(MaterialTable, BalancePhaseAndBishopPair) {
    struct row {
        const char* men;
        int opening, endgame, phase;
    };
    const row rows[] = {
        {"KRk", 500, 500, 235},   // 22 of 24 phase units gone
        {"KBBk", 700, 700, 235},  // bishop pair 50 / 70
        {"Kkbb", -700, -700, 235},    {"KBBkbb", 0, 0, 213},
        {"KNBkp", 580, 540, 235},      // 650 - 70, 630 - 90
        {"KQkrr", -25, -25, 171},      // 24 - 8 = 16 units: (16 * 256 + 12) / 24
        {"KQQQQQQkr", 5350, 5350, 0},  // more than the start's pieces: phase 0
        {"KPPPkp", 140, 180, 256},
    };
    for (const row& r : rows) {
        const material_info_t info = info_of(r.men);
        EXPECT_EQ(info.opening_score, r.opening) << r.men;
        EXPECT_EQ(info.endgame_score, r.endgame) << r.men;
        EXPECT_EQ(info.game_phase, r.phase) << r.men;
    }
}

TEST_F(MaterialTable, EndingClasses) {
    struct row {
        const char* men;
        int ending;
    };
    const row rows[] = {
        {"Kk", EndingKK},
        {"KBk", EndingKBK},
        {"Kkb", EndingKKB},
        {"KNk", EndingKNK},
        {"Kkn", EndingKKN},
        {"KPk", EndingKPK},
        {"Kkp", EndingKKP},
        {"KQkq", EndingKQKQ},
        {"KQkp", EndingKQKP},
        {"KPkq", EndingKPKQ},
        {"KRkr", EndingKRKR},
        {"KRkp", EndingKRKP},
        {"KPkr", EndingKPKR},
        {"KBkb", EndingKBKB},
        {"KBkp", EndingKBKP},
        {"KPkb", EndingKPKB},
        {"KBPk", EndingKBPK},
        {"Kkbp", EndingKKBP},
        {"KNkn", EndingKNKN},
        {"KNkp", EndingKNKP},
        {"KPkn", EndingKPKN},
        {"KNPk", EndingKNPK},
        {"Kknp", EndingKKNP},
        {"KRPkr", EndingKRPKR},
        {"KRkrp", EndingKRKRP},
        {"KBPkb", EndingKBPKB},
        {"KBkbp", EndingKBKBP},
        // Near misses fall into no class.
        {"KRk", EndingNone},
        {"KQk", EndingNone},
        {"Kkr", EndingNone},
        {"KPkp", EndingNone},
        {"KBkn", EndingNone},
        {"KQkr", EndingNone},
        {"KBNk", EndingNone},
        {"KPPk", EndingNone},
        {"KRPkb", EndingNone},
        {"KNPkn", EndingNone},
        {"KRPkrp", EndingNone},
        {"KBPkn", EndingNone},
    };
    for (const row& r : rows) EXPECT_EQ(int{info_of(r.men).ending}, r.ending) << r.men;
}

TEST_F(MaterialTable, ScaleFactors) {
    struct row {
        const char* men;
        int white, black;
    };
    const row rows[] = {
        {"KRk", 16, 2},   // a rook up mates; the bare king cannot win
        {"KNk", 0, 2},    // a lone minor piece cannot mate
        {"KNNk", 0, 2},   // nor can two knights
        {"KNNkp", 1, 8},  // ...except that the defender's pawn lifts stalemate
        {"KNNkb", 0, 0},
        {"KBBkn", 8, 0},  // two bishops against a knight
        {"KRkb", 2, 0},   // a rook against a minor piece: one unit is not enough
        {"KQkr", 16, 2},
        {"KRRkq", 2, 2},
        {"KQRkqr", 16, 16},  // heavy pieces keep winning chances
        {"KQkq", 0, 0},      // queen against queen, rook against rook: dead even
        {"KRkr", 0, 0},
        {"KBPkn", 4, 0},  // one pawn: a minor piece of the defender can give itself up
        {"KRPkb", 16, 0},
        {"KRPkrb", 8, 2},
        {"KRPk", 16, 2},  // one pawn, the defender has no minor and no rook
        {"KRPkq", 16, 16},
        {"KBPkr", 4, 2},  // one pawn against a rook
        {"KRPkr", 16, 2},
        {"KRPkrr", 8, 16},
        {"KNNPkr", 4, 2},
        {"KPPkq", 16, 16},  // two pawns: no reduction
    };
    for (const row& r : rows) {
        const material_info_t info = info_of(r.men);
        EXPECT_EQ(info.scale[White], r.white) << r.men;
        EXPECT_EQ(info.scale[Black], r.black) << r.men;
    }
}

TEST_F(MaterialTable, DrawAndSideFlags) {
    struct row {
        const char* men;
        int draw, white, black;
    };
    const int WB = WrongBishopTestFlag, BF = BlockedFileTestFlag, KP = KnightPawnTestFlag,
              KD = KingDangerFlag, RF = RecogniserFlag, BE = BishopEndingFlag;
    const row rows[] = {
        {"KRk", 0, 0, 0},
        {"KPk", RF, WB, 0},
        {"Kkp", RF, 0, WB},
        {"KBPk", RF, WB, 0},
        {"Kkbp", RF, 0, WB},
        {"KNk", RF, 0, 0},
        {"KBkb", RF | BE, 0, 0},
        {"KBkn", 0, 0, 0},  // two minors without pawns: no recogniser
        {"KNkn", 0, 0, 0},
        {"KBPkn", 0, WB | BF, 0},  // the defender has a piece that may block the file
        {"KBBPkn", 0, WB, 0},      // two bishops do not need the blocked-file test
        {"KNPkb", 0, KP, 0},
        {"KNPk", 0, 0, 0},  // the knight-pawn test needs a defending piece
        {"KBPkbp", BE, WB | BF, WB | BF},
        {"KBPPPPkb", 0, WB | BF, 0},  // four pawns apart: no opposite-bishop flag
        {"KBPPkb", BE, WB | BF, 0},
        {"KQNkp", 0, 0, WB | BF | KD},  // a queen and another piece threaten the king
        {"KQkqp", 0, 0, 0},
    };
    for (const row& r : rows) {
        const material_info_t info = info_of(r.men);
        EXPECT_EQ(info.draw_flags, r.draw) << r.men;
        EXPECT_EQ(info.side_flags[White], r.white) << r.men;
        EXPECT_EQ(info.side_flags[Black], r.black) << r.men;
    }
}

TEST_F(MaterialTable, MaterialWeightTruncatesTowardZero) {
    option_set("Material", "33");  // (33 * 256 + 50) / 100 = 84
    material_init();
    material_alloc();
    EXPECT_EQ(info_of("KRk").opening_score, 164);   // 500 * 84 / 256 = 164.06
    EXPECT_EQ(info_of("Kkr").opening_score, -164);  // not -165
    EXPECT_EQ(info_of("KPk").endgame_score, 29);    // 90 * 84 / 256 = 29.5
}

TEST_F(MaterialTable, HugeBalanceSaturates) {
    option_set("Material", "400");  // a factor of 4
    material_init();
    material_alloc();
    const material_info_t info = info_of("KQQQQQQQQQQQQQQQk");
    EXPECT_EQ(info.opening_score, 32767);
    EXPECT_EQ(info.endgame_score, 32767);
    EXPECT_EQ(info_of("Kkqqqqqqqqqqqqqqq").opening_score, -32767);
}

// setoption stores any text. A negative weight would make the engine want to lose material, and
// a huge one overflows the product before the scores saturate, so the weight is held to 0..400.
TEST_F(MaterialTable, OutOfRangeWeightIsHeldToTheRange) {
    option_set("Material", "-100");
    material_init();
    material_alloc();
    EXPECT_EQ(info_of("KRk").opening_score, 0);
    EXPECT_EQ(info_of("KRk").endgame_score, 0);

    option_set("Material", "100000000");
    material_init();
    material_alloc();
    EXPECT_EQ(info_of("KRk").opening_score, 2000);  // 400 gives 1024: 500 * 1024 / 256
    EXPECT_EQ(info_of("KPk").endgame_score, 360);   // 90 * 1024 / 256
}

TEST_F(MaterialTable, WeightIsReadOnlyAtInitialisation) {
    option_set("Material", "50");
    EXPECT_EQ(info_of("KRk").opening_score, 500);
}

TEST_F(MaterialTable, SlotsAreSharedByTheLowEightBits) {
    const std::uint64_t a = 0x1111111100000042ULL;
    const std::uint64_t b = 0x2222222200000042ULL;  // same slot, other signature
    material_info_t info;

    material_get_info(&info, material_board("KRk", a).get());
    EXPECT_EQ(info.opening_score, 500);
    EXPECT_EQ(info.signature, 0x11111111u);

    // The same upper half finds the stored record whatever the board holds.
    material_get_info(&info, material_board("Kkq", a).get());
    EXPECT_EQ(info.opening_score, 500);

    // Another signature in the slot replaces it...
    material_get_info(&info, material_board("Kkq", b).get());
    EXPECT_EQ(info.opening_score, -975);
    // ...so the first one is computed afresh.
    material_get_info(&info, material_board("KNk", a).get());
    EXPECT_EQ(info.opening_score, 325);

    material_clear();
    material_get_info(&info, material_board("KBBk", a).get());
    EXPECT_EQ(info.opening_score, 700);
}

TEST_F(MaterialTable, WorksBeforeTheTableIsAllocated) {
    material_init();
    material_info_t info;
    material_get_info(&info, material_board("KRk", 0x42).get());
    EXPECT_EQ(info.opening_score, 500);
    // Nothing is cached: a different board under the same signature is computed afresh.
    material_get_info(&info, material_board("KQk", 0x42).get());
    EXPECT_EQ(info.opening_score, 975);
}

}  // namespace

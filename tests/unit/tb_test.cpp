// Syzygy tables: loading the files on a path (and refusing damaged ones) and probing positions.
// The values of the probed positions were checked against Stockfish, which reads the same files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "movegen/move_legal.h"
#include "tb/tb_file.h"
#include "tb/tb_probe.h"
#include "tb/tb_root.h"

namespace {

const std::string TableDir = std::string(OSPREL_SOURCE_DIR) + "/../shared/data/syzygy";

bool have_tables() {
    std::ifstream file(TableDir + "/KRvK.rtbw");
    return file.good();
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A directory of its own under the test's temporary directory, holding the given files.
std::string make_dir(const std::vector<std::pair<std::string, std::string>>& files) {
    static int serial = 0;
    const std::string dir = ::testing::TempDir() + "osprel_tb_" + std::to_string(getpid()) + "_" +
                            std::to_string(serial++);
    EXPECT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return dir;
}

void remove_dir(const std::string& dir) {
    EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

class TbTest : public ::testing::Test {
   protected:
    void SetUp() override {
        if (!have_tables()) GTEST_SKIP() << "no tables at " << TableDir;
    }
    void TearDown() override { tb_file_clear(); }
};

struct probe_case {
    const char* fen;
    int wdl;
    int dtz;
};

TEST_F(TbTest, ProbesAgreeWithKnownValues) {
    std::vector<std::string> report;
    tb_file_load(TableDir.c_str(), &report);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], "found 35 WDL and 35 DTZ tablebase files, up to 4 men");
    EXPECT_EQ(report.size(), 1u);
    const probe_case cases[] = {
        {"8/8/8/8/8/8/1R6/K6k w - - 0 1", TbWin, 13},
        {"8/8/8/8/8/8/1R6/K6k b - - 0 1", TbLoss, -16},
        {"8/8/8/8/8/2k5/8/KBN5 w - - 0 1", TbWin, 58},
        // The same with colours exchanged and the board mirrored.
        {"8/8/8/8/8/2K5/8/kbn5 b - - 0 1", TbWin, 58},
        {"8/8/8/8/8/8/8/K6k w - - 0 1", TbDraw, 0},
        // The queen hangs to the king: the capture the tables leave to the prober.
        {"8/8/8/3k4/8/8/8/1qK5 w - - 0 1", TbDraw, 0},
        // Only the en-passant capture wins; without the right the position is drawn.
        {"K7/8/8/8/1pP5/8/8/1k6 b - c3 0 1", TbWin, 1},
        {"K7/8/8/8/1pP5/8/8/1k6 b - - 0 1", TbDraw, 0},
        // Mated, and stalemated.
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", TbLoss, -1},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", TbDraw, 0},
        // Mate in one.
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", TbWin, 1},
    };
    for (const probe_case& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        int wdl = 99;
        int dtz = 99;
        ASSERT_TRUE(tb_probe_can_probe(&board)) << c.fen;
        ASSERT_TRUE(tb_probe_wdl(&board, &wdl)) << c.fen;
        ASSERT_TRUE(tb_probe_dtz(&board, &dtz)) << c.fen;
        EXPECT_EQ(wdl, c.wdl) << c.fen;
        EXPECT_EQ(dtz, c.dtz) << c.fen;
    }
}

TEST_F(TbTest, PositionsOutsideTheTablesAreNotProbed) {
    std::vector<std::string> report;
    tb_file_load(TableDir.c_str(), &report);
    board_t board;
    // Castling rights, and five men with four-man tables.
    board_from_fen(&board, "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_FALSE(tb_probe_can_probe(&board));
    int wdl = 0;
    EXPECT_FALSE(tb_probe_wdl(&board, &wdl));
    board_from_fen(&board, "4k3/8/8/8/8/8/8/RNB1K3 w - - 0 1");
    EXPECT_FALSE(tb_probe_can_probe(&board));
    // A capture into a missing ending leaves the answer open.
    tb_file_clear();
    board_from_fen(&board, "8/8/8/8/8/8/1R6/K6k w - - 0 1");
    EXPECT_FALSE(tb_probe_wdl(&board, &wdl));
}

TEST_F(TbTest, DamagedFilesAreRefusedAndTheRestLoads) {
    const std::string good = read_file(TableDir + "/KRvK.rtbw");
    const std::string good_dtz = read_file(TableDir + "/KRvK.rtbz");
    ASSERT_GT(good.size(), 100u);
    std::string bad_magic = good;
    bad_magic[0] ^= 0x40;
    std::string bad_header = good;
    bad_header[4] ^= 0x02;  // claims pawns
    const std::string dir = make_dir({
        {"KRvK.rtbw", good},
        {"KRvK.rtbz", good_dtz},
        {"KQvK.rtbw", read_file(TableDir + "/KQvK.rtbw").substr(0, 200)},  // truncated
        {"KQvK.rtbz", bad_magic},
        {"KBvK.rtbw", ""},  // empty
        {"KNvK.rtbw", bad_header},
        {"KPvK.rtbw", read_file(TableDir + "/KPvK.rtbw") + "extra"},  // too long
    });
    std::vector<std::string> report;
    tb_file_load(dir.c_str(), &report);
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[0], "found 1 WDL and 1 DTZ tablebase files, up to 3 men");
    auto refused = [&](const std::string& name, const std::string& why) {
        for (const std::string& line : report) {
            if (line == "refused " + dir + "/" + name + ": " + why) return true;
        }
        return false;
    };
    EXPECT_TRUE(refused("KQvK.rtbw", "truncated file") || refused("KQvK.rtbw", "truncated data"));
    EXPECT_TRUE(refused("KQvK.rtbz", "bad magic number"));
    EXPECT_TRUE(refused("KBvK.rtbw", "empty or unreadable file"));
    EXPECT_TRUE(refused("KNvK.rtbw", "header does not fit the name"));
    EXPECT_TRUE(refused("KPvK.rtbw", "wrong file size"));

    board_t board;
    int wdl = 0;
    board_from_fen(&board, "8/8/8/8/8/8/1R6/K6k w - - 0 1");
    EXPECT_TRUE(tb_probe_wdl(&board, &wdl));
    EXPECT_EQ(wdl, TbWin);
    board_from_fen(&board, "8/8/8/8/8/8/1Q6/K6k b - - 0 1");
    EXPECT_FALSE(tb_probe_wdl(&board, &wdl));
    tb_file_clear();
    remove_dir(dir);
}

TEST_F(TbTest, PathListsTakeEachFileFromTheFirstDirectoryThatHasIt) {
    const std::string empty = make_dir({});
    const std::string one = make_dir({{"KRvK.rtbw", read_file(TableDir + "/KRvK.rtbw")}});
    std::vector<std::string> report;
    const std::string path = "/no/such/dir:" + empty + ":" + one + "::" + TableDir;
    tb_file_load(path.c_str(), &report);
    EXPECT_EQ(report[0], "found 35 WDL and 35 DTZ tablebase files, up to 4 men");
    report.clear();
    tb_file_load("<empty>", &report);
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(tb_file_wdl_count(), 0);
    EXPECT_EQ(tb_file_max_men(), 0);
    remove_dir(empty);
    remove_dir(one);
}

}  // namespace

namespace {

board_t board_after(const char* fen, const std::vector<const char*>& moves) {
    board_t board;
    board_from_fen(&board, fen);
    for (const char* text : moves) {
        const int move = move_from_string(text, &board);
        undo_t undo;
        move_do(&board, move, &undo);
    }
    return board;
}

TEST_F(TbTest, RootRankingKeepsTheWinThroughARepetition) {
    std::vector<std::string> report;
    tb_file_load(TableDir.c_str(), &report);
    // Black wins only by Ke2, which brings back a position seen once before: a second occurrence
    // is no draw yet, so the move must stay. (A ranking that took it for a draw let a won ending
    // run into the fifty-move rule.)
    board_t board = board_after(
        "8/8/5N2/8/4r3/8/5k2/2K5 b - - 0 1",
        {"e4d4", "f6e8", "f2e3", "e8f6", "d4d2", "f6e4", "d2d3", "e4g3", "d3a3", "c1c2",
         "a3a5", "g3f1", "e3e2", "f1g3", "e2f3", "g3f1", "a5a2", "c2c3", "a2a3", "c3b2",
         "a3d3", "f1h2", "f3e3", "b2c1", "d3d4", "h2f1", "e3e2", "f1g3", "e2f3", "g3f1"});
    list_t list;
    gen_legal_moves(&list, &board);
    tb_root_t result;
    ASSERT_TRUE(tb_root_rank(&board, &list, true, 1, &result));
    EXPECT_TRUE(result.by_dtz);
    EXPECT_EQ(result.wdl, TbWin);
    ASSERT_EQ(list.length, 1);
    EXPECT_EQ(list.moves[0], move_from_string("f3e2", &board));

    // The quickest way to zeroing ranks first: the moves kept are exactly those whose successor
    // has the shortest distance.
    board_from_fen(&board, "8/8/8/8/8/2k5/8/KBN5 w - - 40 1");
    gen_legal_moves(&list, &board);
    int fastest = 1000;
    std::vector<int> best;
    for (int i = 0; i < list.length; i++) {
        board_t child = board;
        undo_t undo;
        move_do(&child, list.moves[i], &undo);
        int dtz = 0;
        ASSERT_TRUE(tb_probe_dtz(&child, &dtz));
        if (dtz < 0 && -dtz < fastest) best.clear();
        if (dtz < 0 && -dtz <= fastest) {
            fastest = -dtz;
            best.push_back(list.moves[i]);
        }
    }
    ASSERT_TRUE(tb_root_rank(&board, &list, true, 1, &result));
    EXPECT_EQ(result.wdl, TbWin);
    ASSERT_EQ(static_cast<std::size_t>(list.length), best.size());
    for (int i = 0; i < list.length; i++) EXPECT_EQ(list.moves[i], best[i]);
    // With the clock too far gone the same position is only a cursed win.
    board_from_fen(&board, "8/8/8/8/8/2k5/8/KBN5 w - - 60 1");
    gen_legal_moves(&list, &board);
    ASSERT_TRUE(tb_root_rank(&board, &list, true, 1, &result));
    EXPECT_EQ(result.wdl, TbCursedWin);
    ASSERT_TRUE(tb_root_rank(&board, &list, false, 1, &result));
    EXPECT_EQ(result.wdl, TbWin);
}

}  // namespace

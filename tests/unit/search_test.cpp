// The search driver, the quiescence search and the full-width search, through search() and
// search_quiescence() on small positions.
#include "search/search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/option.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/move_do.h"
#include "eval/eval.h"
#include "movegen/move_legal.h"
#include "search/report.h"
#include "search/search_full.h"
#include "search/search_quiesce.h"
#include "search/sort.h"
#include "search/trans.h"
#include "search/value.h"

namespace {

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int count_matching(const std::vector<std::string>& lines, const std::string& pattern) {
    const std::regex re(pattern);
    int n = 0;
    for (const std::string& line : lines) n += std::regex_match(line, re) ? 1 : 0;
    return n;
}

std::string move_text(int move) {
    char text[16];
    move_to_string(move, text, sizeof text);
    return text;
}

// The search polls standard input for commands. The tests give it an empty pipe instead, so
// that whatever the test runner connects there is never read as a command.
class SearchTest : public ::testing::Test {
   protected:
    void SetUp() override {
        option_init();
        search_read_settings();
        sort_clear(&search_poll_main_thread()->memory);
        if (Trans->slots == nullptr) trans_alloc(Trans);
        trans_clear(Trans);
        saved_in_ = dup(STDIN_FILENO);
        ASSERT_EQ(pipe(pipe_), 0);
        dup2(pipe_[0], STDIN_FILENO);
    }
    void TearDown() override {
        dup2(saved_in_, STDIN_FILENO);
        close(saved_in_);
        close(pipe_[0]);
        close(pipe_[1]);
        option_init();
    }

    // Sets up the position and the limits the way go depth N does.
    void prepare(const char* fen, int depth) {
        board_from_fen(&SearchInput.root_board, fen);
        search_clear();
        if (depth > 0) {
            SearchInput.depth_capped = true;
            SearchInput.depth_cap = depth;
        }
    }

    std::vector<std::string> run() {
        ::testing::internal::CaptureStdout();
        search();
        std::fflush(stdout);
        return split_lines(::testing::internal::GetCapturedStdout());
    }

    std::vector<std::string> search_fen(const char* fen, int depth) {
        prepare(fen, depth);
        return run();
    }

    int saved_in_ = -1;
    int pipe_[2] = {-1, -1};
};

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const MultiPvLine =
    R"(info multipv \d+ depth \d+ seldepth \d+ score (cp|mate) -?\d+( upperbound| lowerbound)? )"
    R"(time \d+ nodes \d+ pv .*)";

}  // namespace

TEST_F(SearchTest, DepthOnePrintsItsLinesAndStops) {
    // At depth 1 every improvement of the best line is printed as it is found.
    const std::vector<std::string> lines = search_fen(Start, 1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "info depth 1");
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        EXPECT_TRUE(std::regex_match(
            lines[i], std::regex(R"(info multipv 1 depth 1 seldepth \d+ score cp -?\d+ time \d+ )"
                                 R"(nodes \d+ pv [a-h][1-8][a-h][1-8])")))
            << lines[i];
    }
    EXPECT_TRUE(std::regex_match(
        lines.back(), std::regex(R"(info depth 1 seldepth 1 time \d+ nodes 21 nps \d+)")))
        << lines.back();
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].size() - 4),
              move_text(search_poll_main_thread()->best[0].line_move));

    // The first iteration scores every root move with the full window: the ranked list is in
    // score order, headed by the best line, with no move left unscored or cut to a bound.
    const list_t& ranked = search_poll_main_thread()->root.ranked_moves;
    ASSERT_EQ(ranked.length, 20);
    EXPECT_EQ(ranked.moves[0], search_poll_main_thread()->best[0].line_move);
    EXPECT_EQ(ranked.scores[0], search_poll_main_thread()->best[0].line_score);
    for (int i = 0; i < ranked.length; i++) {
        EXPECT_GT(ranked.scores[i], -ScoreInfinite) << i;
        if (i > 0) {
            EXPECT_LE(ranked.scores[i], ranked.scores[i - 1]) << i;
        }
    }
}

TEST_F(SearchTest, EveryIterationReportsUntilTheDepthLimit) {
    const std::vector<std::string> lines = search_fen(Start, 5);
    for (int depth = 1; depth <= 5; depth++) {
        EXPECT_EQ(count_matching(lines, "info depth " + std::to_string(depth)), 1) << depth;
        EXPECT_EQ(count_matching(lines, "info depth " + std::to_string(depth) + " seldepth .*"), 1);
    }
    EXPECT_EQ(count_matching(lines, "info depth 6.*"), 0);
    for (const std::string& line : lines) {
        if (line.rfind("info multipv", 0) == 0) {
            EXPECT_TRUE(std::regex_match(line, std::regex(MultiPvLine))) << line;
        }
    }
    // The reported move is legal and begins the principal variation.
    list_t legal;
    gen_legal_moves(&legal, &SearchInput.root_board);
    EXPECT_TRUE(list_contain(&legal, search_poll_main_thread()->best[0].line_move));
    EXPECT_EQ(search_poll_main_thread()->best[0].line_pv[0],
              search_poll_main_thread()->best[0].line_move);
    EXPECT_EQ(search_poll_main_thread()->best[0].line_depth, 5);
}

TEST_F(SearchTest, ASingleLegalMoveIsSearchedToDepthFourOnly) {
    const std::vector<std::string> lines = search_fen("k7/8/8/8/8/8/1r6/K7 w - - 0 1", 0);
    EXPECT_EQ(count_matching(lines, "info depth 4"), 1);
    EXPECT_EQ(count_matching(lines, "info depth 5.*"), 0);
    EXPECT_EQ(move_text(search_poll_main_thread()->best[0].line_move), "a1b2");
}

TEST_F(SearchTest, NoLegalMoveMeansNoSearchAndNoMove) {
    // Only the game's result is printed: mated, or a draw by stalemate.
    const struct {
        const char* fen;
        const char* result;
    } rows[] = {
        {"3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "info depth 0 score mate 0"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
    };
    for (const auto& row : rows) {
        const char* fen = row.fen;
        const std::vector<std::string> lines = search_fen(fen, 3);
        EXPECT_EQ(lines, std::vector<std::string>{row.result}) << fen;
        EXPECT_EQ(search_poll_main_thread()->best[0].line_move, NoMove);
        EXPECT_EQ(search_poll_main_thread()->best[0].line_pv[0], NoMove);
    }
}

TEST_F(SearchTest, APositionWithoutMovesStillOpensANewTableGeneration) {
    // Fill the table first, so that the hashfull figure of the last search is not already 0.
    search_fen(Start, 4);
    ASSERT_GT(Trans->fresh_count.load(), 0u);
    const int generation = Trans->current_gen;
    search_fen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3);
    // Nothing is searched, but the report's hashfull line speaks of this search: 0.
    EXPECT_EQ(Trans->current_gen, (generation + 1) % GenerationCount);
    EXPECT_EQ(Trans->fresh_count.load(), 0u);
    EXPECT_EQ(search_poll_main_thread()->best[0].line_move, NoMove);
}

TEST_F(SearchTest, MultiPvShowsAtMostOneLinePerLegalMove) {
    option_set("MultiPV", "3");
    const std::vector<std::string> lines = search_fen("k7/8/8/8/8/8/r7/K7 w - - 0 1", 3);
    EXPECT_GT(count_matching(lines, "info multipv 1 .*"), 0);
    EXPECT_GT(count_matching(lines, "info multipv 2 .*"), 0);
    EXPECT_EQ(count_matching(lines, "info multipv 3 .*"), 0);
    EXPECT_EQ(SearchInput.last_line, 1);
}

TEST_F(SearchTest, MultiPvOutsideItsRangeIsLimitedToOneToTen) {
    const struct {
        const char* value;
        int last_line;
    } cases[] = {{"0", 0}, {"-4", 0}, {"1", 0}, {"10", 9}, {"25", 9}};
    for (const auto& c : cases) {
        option_set("MultiPV", c.value);
        const std::vector<std::string> lines = search_fen(Start, 2);
        EXPECT_EQ(SearchInput.last_line, c.last_line) << c.value;
        EXPECT_GT(count_matching(lines, "info multipv " + std::to_string(c.last_line + 1) + " .*"),
                  0)
            << c.value;
        EXPECT_EQ(count_matching(lines, "info multipv " + std::to_string(c.last_line + 2) + " .*"),
                  0)
            << c.value;
        EXPECT_EQ(count_matching(lines, "info multipv 11 .*"), 0);
    }
}

TEST_F(SearchTest, MultiPvLinesHaveDistinctMovesInDescendingScoreOrder) {
    option_set("MultiPV", "4");
    const std::vector<std::string> lines = search_fen(Start, 4);
    // The last block of four lines is the final report of the last iteration.
    std::vector<std::string> block;
    for (const std::string& line : lines) {
        if (line.rfind("info multipv", 0) == 0) block.push_back(line);
    }
    ASSERT_GE(block.size(), 4u);
    const std::regex re(R"(info multipv (\d+) .* score cp (-?\d+) .* pv (\S+).*)");
    int previous = 100000;
    std::vector<std::string> firsts;
    for (size_t i = block.size() - 4; i < block.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(block[i], m, re)) << block[i];
        EXPECT_EQ(std::stoi(m[1]), static_cast<int>(i - (block.size() - 4)) + 1);
        EXPECT_LE(std::stoi(m[2]), previous);
        previous = std::stoi(m[2]);
        for (const std::string& f : firsts) EXPECT_NE(f, m[3].str());
        firsts.push_back(m[3]);
    }
}

TEST_F(SearchTest, MateScoresAreShownInMovesWithTheSignOfTheWinner) {
    const struct {
        const char* fen;
        int depth;
        const char* score;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, "score mate 1 "},
        // White's only move walks into a mate.
        {"8/8/8/8/8/8/2k5/K1q5 w - - 0 1", 3, "score mate -1 "},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = search_fen(c.fen, c.depth);
        std::string last;
        for (const std::string& line : lines) {
            if (line.rfind("info multipv", 0) == 0) last = line;
        }
        EXPECT_NE(last.find(c.score), std::string::npos) << c.fen << ": " << last;
    }
}

TEST_F(SearchTest, AStopDuringTheFirstIterationEndsTheSearchAfterIt) {
    prepare(Start, 0);
    SearchInfo.stop_seen = true;
    const std::vector<std::string> lines = run();
    EXPECT_EQ(count_matching(lines, "info depth 1"), 1);
    EXPECT_EQ(count_matching(lines, "info depth 2.*"), 0);
    EXPECT_NE(search_poll_main_thread()->best[0].line_move, NoMove);
}

TEST_F(SearchTest, TheHardLimitAbortsInsideAnIterationAndLeavesTheEngineSound) {
    const char* const fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    prepare(fen, 0);
    const std::uint64_t key = SearchInput.root_board.full_key;
    SearchInput.clock_capped = true;
    SearchInput.soft_limit = 1000.0;  // no iteration end would stop it
    SearchInput.hard_limit = 0.0;     // but the first poll after depth 1 does
    const std::vector<std::string> lines = run();
    // The abort came from a poll, inside an iteration: the last iteration started has no
    // summary line.
    EXPECT_EQ(count_matching(lines, "info depth \\d+"),
              count_matching(lines, "info depth \\d+ seldepth .*") + 1);
    EXPECT_EQ(SearchInput.root_board.full_key, key);
    list_t legal;
    gen_legal_moves(&legal, &SearchInput.root_board);
    EXPECT_TRUE(list_contain(&legal, search_poll_main_thread()->best[0].line_move));

    // The next search from the same tables runs normally.
    const std::vector<std::string> again = search_fen(fen, 3);
    EXPECT_EQ(count_matching(again, "info depth 3 seldepth .*"), 1);
    EXPECT_TRUE(list_contain(&legal, search_poll_main_thread()->best[0].line_move));
}

TEST_F(SearchTest, TheExactLineCanBeReplayedFromTheTable) {
    search_fen("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5);
    ASSERT_EQ(search_poll_main_thread()->best[0].line_bound, BoundExact);
    board_t board = SearchInput.root_board;
    int length = 0;
    for (const std::uint16_t* pv = search_poll_main_thread()->best[0].line_pv; *pv != NoMove;
         pv++, length++) {
        int move = NoMove, low_depth, high_depth, low, high;
        ASSERT_TRUE(
            trans_retrieve(Trans, board.full_key, &move, &low_depth, &high_depth, &low, &high))
            << "ply " << length;
        EXPECT_EQ(move, *pv) << "ply " << length;
        undo_t undo;
        move_do(&board, *pv, &undo);
    }
    EXPECT_GE(length, 5);
}

TEST_F(SearchTest, TheReportKeepsLinesInDescendingScoreOrder) {
    // Three lines at depth 2: line 1 scoring above line 0 takes row 0, line 2 below both
    // stays last; an equal score keeps the earlier row first.
    search_clear();
    SearchInput.last_line = 2;
    SearchInput.shown_lines = 3;
    search_poll_main_thread()->sel_depth = 7;
    struct {
        int line;
        int score;
        int bound;
        const char* move;
    } steps[] = {
        {0, 30, BoundExact, "e2e4"}, {1, 50, BoundExact, "d2d4"}, {2, 30, BoundLower, "c2c4"}};
    board_from_fen(&SearchInput.root_board, Start);
    std::vector<std::string> lines;
    for (const auto& s : steps) {
        search_poll_main_thread()->line_index = s.line;
        best_line_t& best = search_poll_main_thread()->best[s.line];
        best.line_move = move_from_string(s.move, &SearchInput.root_board);
        best.line_score = s.score;
        best.line_bound = s.bound;
        best.line_depth = 2;
        best.line_pv[0] = static_cast<std::uint16_t>(best.line_move);
        best.line_pv[1] = NoMove;
        ::testing::internal::CaptureStdout();
        search_update_best(search_poll_main_thread());
        lines = split_lines(::testing::internal::GetCapturedStdout());
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].find("info multipv 1 depth 2 seldepth 7 score cp 50 lowerbound time "), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(" pv d2d4"), std::string::npos);
    EXPECT_NE(lines[1].find("score cp 30 lowerbound"), std::string::npos);
    EXPECT_NE(lines[1].find(" pv e2e4"), std::string::npos);
    EXPECT_NE(lines[2].find(" pv c2c4"), std::string::npos);
    EXPECT_EQ(ReportLines[0].shown_score, 50);
    EXPECT_EQ(ReportLines[2].shown_score, 30);
}

TEST_F(SearchTest, AScoreDropOfFiftyClearsTheStopFlags) {
    search_clear();
    SearchInput.last_line = 0;
    search_poll_main_thread()->line_index = 0;
    search_poll_main_thread()->root.previous_score = 100;
    const struct {
        int score;
        bool dropped;
    } cases[] = {{51, false}, {50, true}, {-200, true}, {120, false}};
    for (const auto& c : cases) {
        search_poll_main_thread()->root.should_stop = true;
        search_poll_main_thread()->root.standout_move = true;
        search_poll_main_thread()->best[0].line_move = NoMove;
        search_poll_main_thread()->best[0].line_score = c.score;
        search_poll_main_thread()->best[0].line_bound = BoundExact;
        search_poll_main_thread()->best[0].line_depth = 3;
        search_poll_main_thread()->best[0].line_pv[0] = NoMove;
        ::testing::internal::CaptureStdout();
        search_update_best(search_poll_main_thread());
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(search_poll_main_thread()->root.score_dropped, c.dropped) << c.score;
        EXPECT_EQ(search_poll_main_thread()->root.should_stop, !c.dropped) << c.score;
        EXPECT_EQ(search_poll_main_thread()->root.standout_move, !c.dropped) << c.score;
    }
}

TEST_F(SearchTest, OptionsBecomeSearchSettings) {
    const struct {
        const char* null_mode;
        const char* verify_mode;
        const char* threshold;
        bool null_on, null_eval, verify_on, verify_endgame;
        int limit;
    } cases[] = {
        {"Always", "Always", "70", true, false, true, false, 11469},
        {"Fail High", "Endgame", "100", true, true, true, true, 16384},
        {"Never", "Never", "0", false, false, false, false, 0},
    };
    board_t board;
    board_from_fen(&board, Start);
    for (const auto& c : cases) {
        option_set("NullMove Pruning", c.null_mode);
        option_set("Verification Search", c.verify_mode);
        option_set("History Threshold", c.threshold);
        option_set("Quiescence Check Plies", "2");
        list_t list;
        gen_legal_moves(&list, &board);
        search_read_settings();
        search_full_init(search_poll_main_thread(), &list, &board);
        const search_settings_t& set = SearchSettings;
        EXPECT_EQ(set.null_enabled, c.null_on) << c.null_mode;
        EXPECT_EQ(set.null_needs_eval, c.null_eval) << c.null_mode;
        EXPECT_EQ(set.verify_enabled, c.verify_on) << c.verify_mode;
        EXPECT_EQ(set.verify_endgame_only, c.verify_endgame) << c.verify_mode;
        EXPECT_EQ(set.history_limit, c.limit) << c.threshold;
        EXPECT_EQ(search_poll_main_thread()->qs_check_floor, -1);
        // Root order: nothing in the table, so the moves stand by squares.
        for (int i = 1; i < list.length; i++) {
            EXPECT_LT(move_order(list.moves[i - 1]), move_order(list.moves[i]));
        }
    }
}

TEST_F(SearchTest, QuiescenceScoresMatesStalematesAndTheHeightLimit) {
    std::uint16_t pv[HeightLimit];
    board_t board;
    search_clear();

    board_from_fen(&board, "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
    EXPECT_EQ(search_quiescence(search_poll_main_thread(), &board, -ScoreInfinite, ScoreInfinite, 0,
                                3, pv),
              -(ScoreMate - 3));
    EXPECT_EQ(pv[0], NoMove);

    // A bare king in the corner with no safe square, not in check: stalemate, not a lost
    // evaluation.
    board_from_fen(&board, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(search_quiescence(search_poll_main_thread(), &board, -ScoreInfinite, ScoreInfinite, 0,
                                2, pv),
              0);

    board_from_fen(&board, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    EXPECT_EQ(search_quiescence(search_poll_main_thread(), &board, -ScoreInfinite, ScoreInfinite, 0,
                                HeightLimit - 1, pv),
              eval(&board, -ScoreInfinite, ScoreInfinite));
}

TEST_F(SearchTest, QuiescenceDeltaPruningSkipsHopelessCapturesInNullWindowsOnly) {
    // White can win the knight with exd5; put alpha far above what that can reach.
    board_t board;
    board_from_fen(&board, "r3k3/8/8/3n4/4P3/8/8/4K2R w - - 0 1");
    const int exd5 = move_from_string("e4d5", &board);
    option_init();
    list_t list;
    gen_legal_moves(&list, &board);
    search_read_settings();
    search_full_init(search_poll_main_thread(), &list, &board);
    search_clear();
    const int stand = eval(&board, -ScoreInfinite, ScoreInfinite);
    const int alpha = stand + 1000;
    std::uint16_t pv[HeightLimit];

    // Null window: the capture is pruned; the score is its optimistic estimate and no line.
    EXPECT_EQ(search_quiescence(search_poll_main_thread(), &board, alpha, alpha + 1, -1, 1, pv),
              stand + SearchSettings.delta_margin + 325);
    EXPECT_EQ(pv[0], NoMove);

    // Wide window: the capture is searched and becomes the line.
    search_quiescence(search_poll_main_thread(), &board, alpha, alpha + 2, -1, 1, pv);
    EXPECT_EQ(pv[0], exd5);

    // Without delta pruning the capture is searched in a null window too.
    SearchSettings.delta_on = false;
    search_quiescence(search_poll_main_thread(), &board, alpha, alpha + 1, -1, 1, pv);
    EXPECT_EQ(pv[0], exd5);
    SearchSettings.delta_on = true;
}

TEST_F(SearchTest, QuiescenceWinsHangingMaterial) {
    // Black's queen on d5 is attacked by the e4 pawn and defended by nothing.
    board_t board;
    board_from_fen(&board, "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    search_clear();
    std::uint16_t pv[HeightLimit];
    const int score = search_quiescence(search_poll_main_thread(), &board, -ScoreInfinite,
                                        ScoreInfinite, 0, 1, pv);
    EXPECT_EQ(move_text(pv[0]), "e4d5");
    EXPECT_GT(score, eval(&board, -ScoreInfinite, ScoreInfinite) + 500);
}

TEST_F(SearchTest, RepeatedPositionsAreDraws) {
    // After Nf3 Nf6 Ng1 Ng8 the start position stands again: a draw in every node.
    board_t board;
    board_from_fen(&board, Start);
    undo_t undo;
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        move_do(&board, move_from_string(text, &board), &undo);
    }
    search_clear();
    std::uint16_t pv[HeightLimit];
    EXPECT_EQ(search_quiescence(search_poll_main_thread(), &board, -ScoreInfinite, ScoreInfinite, 0,
                                4, pv),
              0);
}

TEST_F(SearchTest, TornTableSlotsNeverLeadToIllegalMoves) {
    // Several threads share the table without locks, so a slot may hold the words of two
    // stores: any move word at all may come back for a position. Fill every slot's move with
    // noise after a first search and search again: every line shown must still be legal.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    };
    std::uint32_t noise = 12345;
    for (const char* fen : fens) {
        search_fen(fen, 5);
        for (std::uint32_t i = 0; i < Trans->slot_count; i++) {
            noise = noise * 1664525u + 1013904223u;
            Trans->slots[i].hint_move = static_cast<std::uint16_t>(noise >> 16);
        }
        search_fen(fen, 6);
        board_t board;
        board_from_fen(&board, fen);
        undo_t undo;
        for (const std::uint16_t* pv = search_poll_main_thread()->best[0].line_pv; *pv != NoMove;
             pv++) {
            list_t legal;
            gen_legal_moves(&legal, &board);
            ASSERT_TRUE(list_contain(&legal, *pv)) << fen << ": " << move_text(*pv);
            move_do(&board, *pv, &undo);
        }
    }
}

namespace {

// A reporter that keeps what it is told instead of printing it.
std::vector<int> ReportedDepths;
std::vector<int> ReportedLines;
void keep_depth(int depth) {
    ReportedDepths.push_back(depth);
}
void keep_line(int index, const report_row_t* row, int) {
    ReportedLines.push_back(index * 1000 + row->shown_depth);
}

}  // namespace

TEST_F(SearchTest, ReportsGoToTheInstalledReporterAndNothingIsPrinted) {
    const search_reporter_t saved = SearchReporter;
    SearchReporter = search_reporter_t{};
    SearchReporter.iteration_start = keep_depth;
    SearchReporter.line = keep_line;
    ReportedDepths.clear();
    ReportedLines.clear();
    option_set("MultiPV", "2");
    prepare(Start, 3);
    const std::vector<std::string> printed = run();
    SearchReporter = saved;
    EXPECT_TRUE(printed.empty()) << printed[0];
    EXPECT_EQ(ReportedDepths, (std::vector<int>{1, 2, 3}));
    // Both lines at every depth, line 1 last.
    ASSERT_GE(ReportedLines.size(), 6u);
    EXPECT_EQ(ReportedLines.back(), 1003);
}

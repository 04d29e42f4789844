#include "engine/go.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/option.h"

namespace {

struct limits_case {
    const char* line;
    int side;  // 0 white, 1 black
    const char* search_depth;
    const char* search_time;
    const char* ponder;
    bool until_stop;
    bool depth_capped;
    int depth_cap;
    bool clock_capped;
    double soft;
    double hard;
};

class GoLimits : public ::testing::Test {
   protected:
    void SetUp() override { option_init(); }
    void TearDown() override { option_init(); }
};

}  // namespace

TEST_F(GoLimits, ClockDepthAndModeRules) {
    const limits_case cases[] = {
        // One minute each, no increment: a thirtieth of the reserve-reduced clock, hard limit
        // half of it.
        {"go wtime 60000 btime 60000", 0, "0", "0", "false", false, false, 0, true, 56.0 / 30,
         28.0},
        // The engine reads its own clock: black to move uses btime and binc.
        {"go wtime 60000 btime 10000 winc 0 binc 1000", 1, "0", "0", "false", false, false, 0, true,
         1.25, 8.5},
        {"go wtime 10000 winc 1000", 0, "0", "0", "false", false, false, 0, true, 1.25, 8.5},
        // Pondering recovers time: the share grows by a quarter.
        {"go wtime 60000", 0, "0", "0", "true", false, false, 0, true, 56.0 / 30 * 1.25, 28.0},
        {"go ponder wtime 60000 btime 60000", 0, "0", "0", "true", true, false, 0, true,
         56.0 / 30 * 1.25, 28.0},
        {"go movetime 5000", 0, "0", "0", "false", false, false, 0, true, 25.0, 5.0},
        // Below 10 s the fixed part of the reserve is a tenth of the clock, at least 0.3 s:
        // 3 s * 0.95 - 0.3 s here.
        {"go movestogo 1 wtime 3000", 0, "0", "0", "false", false, false, 0, true, 2.55, 2.55},
        // movestogo outside 1..30 counts as 30.
        {"go movestogo 0 wtime 60000", 0, "0", "0", "false", false, false, 0, true, 56.0 / 30,
         28.0},
        {"go movestogo 40 wtime 60000", 0, "0", "0", "false", false, false, 0, true, 56.0 / 30,
         28.0},
        // Half a second: 0.175 s to spend, a thirtieth of it as the target.
        {"go wtime 500", 0, "0", "0", "false", false, false, 0, true, 0.175 / 30, 0.0875},
        // Less than the 50 ms margin left: both limits 0, the first iteration is all there is.
        {"go wtime 40", 0, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        // A timed line without a usable time for the mover is an empty clock: a negative clock
        // or move time, only the opponent's clock, only increments.
        {"go wtime -5 movetime -20", 0, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        {"go btime 60000", 0, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        {"go wtime 60000", 1, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        {"go winc 100 binc 100", 0, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        {"go wtime -1 btime -1 depth 5", 1, "0", "0", "false", false, true, 5, true, 0.0, 0.0},
        // Search Time gives the time instead.
        {"go btime 60000", 0, "0", "2", "false", false, false, 0, true, 10.0, 2.0},
        {"go infinite", 0, "0", "0", "false", true, false, 0, false, 0.0, 0.0},
        {"go    ", 0, "0", "0", "false", false, false, 0, false, 0.0, 0.0},
        {"go depth 0", 0, "0", "0", "false", false, true, 0, false, 0.0, 0.0},
        {"go mate 3", 0, "0", "0", "false", false, true, 5, false, 0.0, 0.0},
        {"go mate 3 depth 7", 0, "0", "0", "false", false, true, 7, false, 0.0, 0.0},
        // The options override the command.
        {"go depth 10", 0, "6", "0", "false", false, true, 6, false, 0.0, 0.0},
        {"go depth 10", 0, "0", "0", "false", false, true, 10, false, 0.0, 0.0},
        {"go wtime 60000 btime 60000", 0, "0", "2", "false", false, false, 0, true, 10.0, 2.0},
        // A repeated word overwrites the earlier value; unknown words are skipped; the
        // searchmoves list sets no limit (its moves are checked at the root).
        {"go depth 3 depth 4", 0, "0", "0", "false", false, true, 4, false, 0.0, 0.0},
        {"go movetime 1000 searchmoves e2e4 d2d4", 0, "0", "0", "false", false, false, 0, true, 5.0,
         1.0},
        {"go nodes 100000 whatever", 0, "0", "0", "false", false, false, 0, false, 0.0, 0.0},
        // A value that is not a number reads as 0; values beyond an int are held at its end.
        {"go movetime abc", 0, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        {"go depth 99999999999999999999", 0, "0", "0", "false", false, true, 2147483647, false, 0.0,
         0.0},
        {"go mate 2000000000", 0, "0", "0", "false", false, true, 2147483647, false, 0.0, 0.0},
    };
    for (const limits_case& c : cases) {
        option_set("Search Depth", c.search_depth);
        option_set("Search Time", c.search_time);
        option_set("Ponder", c.ponder);
        go_command_t command;
        go_parse_read_words(c.line, &command);
        go_limits_t limits;
        go_limits(&command, c.side, &limits);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(limits.until_stop, c.until_stop);
        EXPECT_EQ(limits.depth_capped, c.depth_capped);
        if (c.depth_capped) {
            EXPECT_EQ(limits.depth_cap, c.depth_cap);
        }
        EXPECT_EQ(limits.clock_capped, c.clock_capped);
        if (c.clock_capped) {
            EXPECT_NEAR(limits.soft_limit, c.soft, 1e-9);
            EXPECT_NEAR(limits.hard_limit, c.hard, 1e-9);
        }
    }
}

// The move overhead comes off the clock first; no limit comes closer than 50 ms to the end of
// what is left; on a clock the rule leaves little, most of the increment is still used, in
// proportion to what is left of the first second and within the clock less the margin.
TEST_F(GoLimits, MoveOverheadAndIncrement) {
    struct row_t {
        const char* line;
        const char* overhead;
        double soft;
        double hard;
    };
    const row_t rows[] = {
        // 1.5 s left after the overhead: (1.5 * 0.95 - 0.3) / 30 and half of it.
        {"go wtime 2000 btime 2000", "500", 1.125 / 30, 0.5625},
        {"go wtime 2000 btime 2000", "0", 1.6 / 30, 0.8},
        // The increment on a low clock: the rule gives 0.65 s, the clock holds 0.95 s.
        {"go wtime 1000 btime 1000 winc 2000 binc 2000", "0", 0.95, 0.95},
        {"go wtime 1000 winc 2000", "100", 0.85, 0.85},
        {"go wtime 2900 winc 2000", "0", (2.455 + 29 * 2.0) / 30, 2.455},  // the rule stands
        // 1 s + 0 and 1 s + 0.01 s: the clock spread over 30 moves with the increments that
        // come back.
        {"go wtime 1000", "0", 0.65 / 30, 0.325},
        {"go wtime 1000 winc 10", "0", (0.65 + 0.29) / 30, 0.47},
        // Within the 0.3 s floor of the reserve the clock rule gives nothing; the increment's
        // shares shrink with what is left of the first second (0.1 s and 0.05 s here).
        {"go wtime 150 winc 10", "0", 0.75 * 0.1 * 0.01, 0.1 * 0.01},
        {"go wtime 100 winc 100", "0", 0.75 * 0.05 * 0.1, 0.05 * 0.1},
        // With one move to go, all that the reserve leaves: none of an overhead-emptied clock.
        {"go wtime 400 movestogo 1", "500", 0.0, 0.0},
        {"go wtime 2000 movestogo 1", "0", 1.6, 1.6},
        // The rule already gives more: unchanged.
        {"go wtime 10000 winc 1000", "0", 1.25, 8.5},
        // No clock to spend it from: nothing.
        {"go wtime 0 winc 600000", "0", 0.0, 0.0},
        {"go wtime 40 winc 600000", "0", 0.0, 0.0},
        {"go wtime 1000 winc 2000", "5000", 0.0, 0.0},
    };
    for (const row_t& r : rows) {
        option_set("Move Overhead", r.overhead);
        go_command_t command;
        go_parse_read_words(r.line, &command);
        go_limits_t limits;
        go_limits(&command, 0, &limits);
        SCOPED_TRACE(std::string(r.line) + " overhead " + r.overhead);
        EXPECT_TRUE(limits.clock_capped);
        EXPECT_NEAR(limits.soft_limit, r.soft, 1e-9);
        EXPECT_NEAR(limits.hard_limit, r.hard, 1e-9);
    }
}

// From 10 s on the clock the reserve is exactly a second and 5%: both limits are, to the last
// bit, those of the rule written out here, with and without pondering and a number of moves to
// go, at the increments of 10 s + 0.1 s and 60 s + 0.6 s and other clocks of the kind.
TEST_F(GoLimits, ClocksOfTenSecondsAndMoreKeepTheFullReserve) {
    const auto rule = [](double clock, double inc, int moves, bool ponder, double* soft,
                         double* hard) {
        double time = clock * 0.95 - 1.0;
        if (time < 0.0) time = 0.0;
        const double total = time + inc * (moves - 1);
        double alloc = total / moves;
        if (ponder) alloc *= 1.25;
        *soft = alloc < time ? alloc : time;
        const double h = *soft > total * 0.5 ? *soft : total * 0.5;
        *hard = time < h ? time : h;
    };
    const int clocks_ms[] = {10000, 10001, 10100, 12345, 30000, 60000, 60600, 600000};
    const int incs_ms[] = {0, 100, 600};
    const int to_go[] = {0, 1, 5, 30};
    for (const char* ponder : {"false", "true"}) {
        option_set("Ponder", ponder);
        for (int clock : clocks_ms) {
            for (int inc : incs_ms) {
                for (int moves : to_go) {
                    std::string line = "go wtime " + std::to_string(clock) + " btime 1 winc " +
                                       std::to_string(inc) + " binc 0";
                    if (moves > 0) line += " movestogo " + std::to_string(moves);
                    go_command_t command;
                    go_parse_read_words(line.c_str(), &command);
                    go_limits_t limits;
                    go_limits(&command, 0, &limits);
                    double soft = 0.0;
                    double hard = 0.0;
                    rule(clock / 1000.0, inc / 1000.0, moves > 0 ? moves : 30, ponder[0] == 't',
                         &soft, &hard);
                    SCOPED_TRACE(line + " ponder " + ponder);
                    EXPECT_EQ(limits.soft_limit, soft);
                    EXPECT_EQ(limits.hard_limit, hard);
                    EXPECT_FALSE(limits.no_clock);
                }
            }
        }
    }
}

// Only a timed line without a usable time for the mover is an empty clock: a line without any
// time word is no timed search, and the mover's own clock, however short, is used as it is.
TEST_F(GoLimits, OnlyATimedLineWithoutTheMoversTimeIsAnEmptyClock) {
    const struct {
        const char* line;
        int side;
        bool no_clock;
        bool clock_capped;
    } rows[] = {
        {"go btime 5000", 0, true, true},
        {"go wtime 5000", 1, true, true},
        {"go wtime -1 btime -1", 0, true, true},
        {"go movetime -5", 1, true, true},
        {"go winc 100 binc 100", 0, true, true},
        {"go wtime 0", 0, false, true},
        {"go wtime 5000 movetime -5", 0, false, true},
        {"go btime 0 wtime -3 movetime 20", 0, false, true},
        {"go depth 5", 0, false, false},
        {"go nodes 1000 movestogo 5", 0, false, false},
        {"go infinite", 0, false, false},
    };
    for (const auto& r : rows) {
        go_command_t command;
        go_parse_read_words(r.line, &command);
        go_limits_t limits;
        go_limits(&command, r.side, &limits);
        SCOPED_TRACE(r.line);
        EXPECT_EQ(limits.no_clock, r.no_clock);
        EXPECT_EQ(limits.clock_capped, r.clock_capped);
    }
}

TEST(GoParse, ReadsEveryWord) {
    go_command_t c;
    go_parse_read_words(
        "go wtime 1500 btime 2500 winc 100 binc 200 movestogo 12 nodes 9000000000 ponder", &c);
    EXPECT_DOUBLE_EQ(c.wtime, 1.5);
    EXPECT_DOUBLE_EQ(c.btime, 2.5);
    EXPECT_DOUBLE_EQ(c.winc, 0.1);
    EXPECT_DOUBLE_EQ(c.binc, 0.2);
    EXPECT_EQ(c.movestogo, 12);
    EXPECT_EQ(c.nodes, 9000000000LL);
    EXPECT_TRUE(c.ponder);
    EXPECT_FALSE(c.infinite);
    EXPECT_EQ(c.movetime, -1.0);
    EXPECT_EQ(c.depth, -1);
    EXPECT_EQ(c.mate, -1);
    // Words are case-sensitive: an upper-case word is an unknown word.
    go_parse_read_words("go Depth 5 INFINITE", &c);
    EXPECT_EQ(c.depth, -1);
    EXPECT_FALSE(c.infinite);
}

TEST(GoParse, SearchmovesListEndsAtTheNextGoWord) {
    go_command_t c;
    go_parse_read_words("go depth 3", &c);
    EXPECT_EQ(c.searchmove_count, -1);
    go_parse_read_words("go searchmoves", &c);
    EXPECT_EQ(c.searchmove_count, 0);
    go_parse_read_words(
        "go infinite searchmoves e2e4 xyz e7e8queen wtime 100 d2d4 searchmoves g1f3", &c);
    ASSERT_EQ(c.searchmove_count, 4);
    EXPECT_STREQ(c.searchmoves[0], "e2e4");
    EXPECT_STREQ(c.searchmoves[1], "xyz");
    EXPECT_STREQ(c.searchmoves[2], "e7e8que");  // cut: no move
    EXPECT_STREQ(c.searchmoves[3], "g1f3");     // d2d4 was a skipped word, not in the list
    EXPECT_DOUBLE_EQ(c.wtime, 0.1);
    EXPECT_TRUE(c.infinite);
    go_parse_read_words("go searchmoves a2a3 ponder h2h3", &c);
    EXPECT_EQ(c.searchmove_count, 1);
}

TEST(GoParseDeath, MissingValueIsFatal) {
    for (const char* line : {"go wtime", "go depth 5 movetime", "go mate   ", "go nodes"}) {
        EXPECT_EXIT(
            {
                go_command_t c;
                go_parse_read_words(line, &c);
            },
            ::testing::ExitedWithCode(1), "^parse_go\\(\\): missing argument\n$")
            << line;
    }
}

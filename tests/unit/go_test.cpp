#include "engine/go.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        {"go movestogo 1 wtime 3000", 0, "0", "0", "false", false, false, 0, true, 1.85, 1.85},
        // movestogo outside 1..30 counts as 30.
        {"go movestogo 0 wtime 60000", 0, "0", "0", "false", false, false, 0, true, 56.0 / 30,
         28.0},
        {"go movestogo 40 wtime 60000", 0, "0", "0", "false", false, false, 0, true, 56.0 / 30,
         28.0},
        // Less than the reserve left: both limits 0, the first iteration is all there is.
        {"go wtime 500", 0, "0", "0", "false", false, false, 0, true, 0.0, 0.0},
        // A negative clock or move time counts as absent.
        {"go wtime -5 movetime -20", 0, "0", "0", "false", false, false, 0, false, 0.0, 0.0},
        // The opponent's clock alone sets no limit.
        {"go btime 60000", 0, "0", "0", "false", false, false, 0, false, 0.0, 0.0},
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
        go_read_words(c.line, &command);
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

// The move overhead comes off the clock first; on a clock the reserve would empty, most of the
// increment is still used, in proportion to what is left of the reserve and within the clock
// less the overhead and a 50 ms margin.
TEST_F(GoLimits, MoveOverheadAndIncrement) {
    struct row_t {
        const char* line;
        const char* overhead;
        double soft;
        double hard;
    };
    const row_t rows[] = {
        // 1.5 s left after the overhead: (1.5 * 0.95 - 1) / 30 and half of it.
        {"go wtime 2000 btime 2000", "500", 0.425 / 30, 0.2125},
        {"go wtime 2000 btime 2000", "0", 0.9 / 30, 0.45},
        // The increment on a low clock: the rule gives 0, the clock holds 0.95 s.
        {"go wtime 1000 btime 1000 winc 2000 binc 2000", "0", 0.95, 0.95},
        {"go wtime 1000 winc 2000", "100", 0.85, 0.85},
        {"go wtime 2900 winc 2000", "0", 2.9 * 0.95 - 1.0, 2.0},  // the rule's soft limit stands
        // Inside the reserve the shares shrink with what is left of it (0.35 s of 1 s here), so
        // that replies slower than the increment cannot drain the clock to nothing.
        {"go wtime 400 winc 100", "0", 0.75 * 0.35 * 0.1, 0.35 * 0.1},
        {"go wtime 1000 winc 10", "0", 0.75 * 0.95 * 0.01, 0.95 * 0.01},
        {"go wtime 150 winc 10", "0", 0.75 * 0.1 * 0.01, 0.1 * 0.01},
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
        go_read_words(r.line, &command);
        go_limits_t limits;
        go_limits(&command, 0, &limits);
        SCOPED_TRACE(std::string(r.line) + " overhead " + r.overhead);
        EXPECT_TRUE(limits.clock_capped);
        EXPECT_NEAR(limits.soft_limit, r.soft, 1e-9);
        EXPECT_NEAR(limits.hard_limit, r.hard, 1e-9);
    }
}

// A soak game lost on time at 1 s + 0.01 s (four threads, a busy machine), kept with the engine's
// timed input and output: each reply reached the interface some milliseconds after the engine's
// own clock had stopped, and a rule that spent the whole increment let those milliseconds drain
// the clock to nothing. Replayed here on the clock the rule being tested would have left: each
// move spends the hard limit, plus what the engine then spent beyond its limit and the delay on
// the way, both as that game measured them. The rule of the game forfeits; the rule now holds.
namespace {

struct replayed_move_t {
    double wtime;     // the clock the game gave the engine
    double elapsed;   // from go to bestmove, as the interface measured it
    double reported;  // the engine's own time for the move (its last "info time")
};

std::vector<replayed_move_t> read_clock_drain_game() {
    std::vector<replayed_move_t> moves;
    std::ifstream log(OSPREL_SOURCE_DIR "/tests/match/faults/clock-drain.log");
    std::string line;
    double go_at = -1.0;
    replayed_move_t move{};
    while (std::getline(log, line)) {
        std::istringstream in(line);
        double at = 0.0;
        std::string way;
        if (!(in >> at >> way)) continue;
        std::string text;
        std::getline(in, text);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        if (way == ">" && text.rfind("go wtime ", 0) == 0) {
            go_at = at;
            move = {std::stod(text.substr(9)) / 1000.0, 0.0, 0.0};
        } else if (way == "<" && text.rfind("info time ", 0) == 0) {
            move.reported = std::stod(text.substr(10)) / 1000.0;
        } else if (way == "<" && text.rfind("bestmove", 0) == 0 && go_at >= 0.0) {
            move.elapsed = (at - go_at) / 1000.0;
            moves.push_back(move);
            go_at = -1.0;
        }
    }
    return moves;
}

}  // namespace

TEST_F(GoLimits, TheClockOfAGameLostOnTimeHolds) {
    const std::vector<replayed_move_t> moves = read_clock_drain_game();
    ASSERT_GE(moves.size(), 80u);
    const double inc = 0.01;
    const auto hard_at = [](double clock) {
        const std::string text =
            "go wtime " + std::to_string(static_cast<long>(clock * 1000.0)) + " winc 10";
        go_command_t command;
        go_read_words(text.c_str(), &command);
        go_limits_t limits;
        go_limits(&command, 0, &limits);
        return limits.hard_limit;
    };
    // The rule of the game: the whole increment, within the clock less 50 ms.
    const auto old_hard_at = [inc](double clock) {
        return std::min(inc, std::max(0.0, clock - 0.05));
    };
    const auto lowest_clock = [&](auto hard_of) {
        double clock = 1.0;
        double lowest = clock;
        for (const replayed_move_t& m : moves) {
            const double beyond = std::max(0.0, m.reported - old_hard_at(m.wtime));
            const double delay = std::max(0.0, m.elapsed - m.reported);
            clock += inc - hard_of(clock) - beyond - delay;
            lowest = std::min(lowest, clock);
        }
        return lowest;
    };
    EXPECT_LT(lowest_clock(old_hard_at), 0.0);
    EXPECT_GT(lowest_clock(hard_at), 0.05);
}

TEST(GoParse, ReadsEveryWord) {
    go_command_t c;
    go_read_words("go wtime 1500 btime 2500 winc 100 binc 200 movestogo 12 nodes 9000000000 ponder",
                  &c);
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
    go_read_words("go Depth 5 INFINITE", &c);
    EXPECT_EQ(c.depth, -1);
    EXPECT_FALSE(c.infinite);
}

TEST(GoParse, SearchmovesListEndsAtTheNextGoWord) {
    go_command_t c;
    go_read_words("go depth 3", &c);
    EXPECT_EQ(c.searchmove_count, -1);
    go_read_words("go searchmoves", &c);
    EXPECT_EQ(c.searchmove_count, 0);
    go_read_words("go infinite searchmoves e2e4 xyz e7e8queen wtime 100 d2d4 searchmoves g1f3", &c);
    ASSERT_EQ(c.searchmove_count, 4);
    EXPECT_STREQ(c.searchmoves[0], "e2e4");
    EXPECT_STREQ(c.searchmoves[1], "xyz");
    EXPECT_STREQ(c.searchmoves[2], "e7e8que");  // cut: no move
    EXPECT_STREQ(c.searchmoves[3], "g1f3");     // d2d4 was a skipped word, not in the list
    EXPECT_DOUBLE_EQ(c.wtime, 0.1);
    EXPECT_TRUE(c.infinite);
    go_read_words("go searchmoves a2a3 ponder h2h3", &c);
    EXPECT_EQ(c.searchmove_count, 1);
}

TEST(GoParseDeath, MissingValueIsFatal) {
    for (const char* line : {"go wtime", "go depth 5 movetime", "go mate   ", "go nodes"}) {
        EXPECT_EXIT(
            {
                go_command_t c;
                go_read_words(line, &c);
            },
            ::testing::ExitedWithCode(1), "^parse_go\\(\\): missing argument\n$")
            << line;
    }
}

/*
 * Exercises an option table whose values are held as text and converted on reading: option_set
 * stores the string, and the integer, truth-value, spin, weight and choice readers each interpret
 * it in their own way. The table is state shared by the whole program, so the fixture resets it
 * around its tests. Change actions are tested apart from the values, by calling option_changed
 * directly.
 */
#include "base/option.h"

#include <gtest/gtest.h>

#include <climits>

class Options : public ::testing::Test {
   protected:
    // The reset before a test makes the default of 16 for "Hash" reliable; the one after it keeps
    // changed values from reaching other suites.
    void SetUp() override { option_init(); }
    void TearDown() override { option_init(); }
};

TEST_F(Options, DefaultsAndCaseInsensitiveNames) {
    EXPECT_EQ(option_get_int("Hash"), 16);
    EXPECT_STREQ(option_get_string("bookfile"), "performance.bin");
    EXPECT_TRUE(option_get_bool("OwnBook"));
    EXPECT_TRUE(option_set("hash", "32"));
    EXPECT_EQ(option_get_int("HASH"), 32);
}

TEST_F(Options, UnknownNameIsRefusedAndChangesNothing) {
    EXPECT_FALSE(option_set("No Such Option", "1"));
    // The trailing blank makes this a different name: case is ignored in a lookup, spacing is not.
    EXPECT_FALSE(option_set("Hash ", "1"));
    EXPECT_EQ(option_get_int("Hash"), 16);
}

TEST_F(Options, HiddenRowsCanBeReadAndSet) {
    EXPECT_EQ(option_get_int("Osprel Exchange Bonus"), 40);
    EXPECT_TRUE(option_set("Osprel History Threshold", "3"));
    EXPECT_EQ(option_get_int("Osprel History Threshold"), 3);
}

// The whole text has to match, ignoring case: "10" is false although it begins with the accepted
// "1".
TEST_F(Options, TruthValues) {
    struct {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"YES", true}, {"1", true},      {"True", true}, {"false", false},
                 {"no", false},  {"0", false},  {"maybe", false}, {"", false},    {"10", false}};
    for (const auto& c : cases) {
        option_set("Ponder", c.text);
        EXPECT_EQ(option_get_bool("Ponder"), c.expected) << c.text;
    }
}

TEST_F(Options, IntegersReadLikeAtoi) {
    struct {
        const char* text;
        int expected;
    } cases[] = {{"64", 64},
                 {"  12", 12},
                 {"-3", -3},
                 {"7abc", 7},
                 {"abc", 0},
                 {"", 0},
                 {"2147483647", INT_MAX},
                 {"4294967298", INT_MAX},  // held at the end of the range, not wrapped to 2
                 {"-99999999999999999999", INT_MIN}};
    for (const auto& c : cases) {
        option_set("Hash", c.text);
        EXPECT_EQ(option_get_int("Hash"), c.expected) << c.text;
    }
}

TEST_F(Options, AnyTextIsStoredUnchanged) {
    option_set("NullMove Pruning", "Sometimes");
    EXPECT_STREQ(option_get("NullMove Pruning"), "Sometimes");
    option_set("MultiPV", "500");
    EXPECT_EQ(option_get_int("MultiPV"), 500);
}

// EXPECT_EXIT runs the call in a child process, so the exit with code 1 does not end the test
// program.
TEST(OptionsDeath, ReadingAnUnknownNameIsFatal) {
    EXPECT_EXIT(option_get_int("Hashh"), ::testing::ExitedWithCode(1),
                "^option_get\\(\\): unknown option \"Hashh\"\n$");
}

// option_spin clamps on reading, unlike option_get_int, which returned 500 for the same MultiPV
// text above. For OptElo "abc" reads as 0 and is raised to the lower end, 1320.
TEST_F(Options, TypedReadersHoldSpinsToTheirRange) {
    struct {
        option_id_t id;
        const char* text;
        int expected;
    } cases[] = {
        {OptMultiPv, "500", 10},
        {OptMultiPv, "-3", 1},
        {OptMultiPv, "4", 4},
        {OptNullMoveReduction, "0", 1},
        {OptThreads, "100000", 256},
        {OptElo, "abc", 1320},
        // The overrides take any number.
        {OptSearchDepth, "50", 50},
        {OptSearchTime, "99999", 99999},
    };
    for (const auto& c : cases) {
        option_set(OptionTable[c.id].name, c.text);
        EXPECT_EQ(option_spin(c.id), c.expected) << OptionTable[c.id].name << " " << c.text;
    }
    // Held at 400 per cent before scaling to 256ths: 400 * 256 / 100 = 1024. Unclamped, 1000 would
    // give 2560.
    option_set("Material", "1000");
    EXPECT_EQ(option_weight(OptMaterial), 1024);
}

// The result is the position of the text in the list of choices, or -1 when no choice matches.
TEST_F(Options, ComboReadsItsChoiceIgnoringCase) {
    struct {
        const char* text;
        int expected;
    } cases[] = {{"Always", 0}, {"fail high", 1}, {"NEVER", 2}, {"Sometimes", -1}, {"", -1}};
    for (const auto& c : cases) {
        option_set("NullMove Pruning", c.text);
        EXPECT_EQ(option_choice(OptNullMovePruning), c.expected) << c.text;
    }
}

namespace {
int ActionRuns = 0;
void count_action() {
    ActionRuns++;
}
}  // namespace

TEST_F(Options, ChangeRunsTheActionRegisteredWithTheOption) {
    ActionRuns = 0;
    option_on_change(OptOsprelHistoryThreshold, count_action);
    option_changed(OptOsprelHistoryThreshold);
    option_changed(OptExchangeBonus);  // nothing registered
    // A null action unregisters the old one, so of the three option_changed calls only the first
    // counts.
    option_on_change(OptOsprelHistoryThreshold, nullptr);
    option_changed(OptOsprelHistoryThreshold);
    EXPECT_EQ(ActionRuns, 1);
}

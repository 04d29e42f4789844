#include "base/util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

TEST(Util, StringEqualIgnoresCaseButNotLength) {
    EXPECT_TRUE(my_string_equal("Hash", "HASH"));
    EXPECT_TRUE(my_string_equal("NullMove Pruning", "nullmove pruning"));
    EXPECT_FALSE(my_string_equal("Hash", "Hash "));
    EXPECT_FALSE(my_string_equal("Hash", "Has"));
    EXPECT_TRUE(my_string_equal("", ""));
}

TEST(Util, StringSetCopiesAndReplaces) {
    const char* holder = nullptr;
    char text[] = "first";
    my_string_set(&holder, text);
    text[0] = 'X';  // the holder owns its own copy
    EXPECT_STREQ(holder, "first");
    my_string_set(&holder, "second value");
    EXPECT_STREQ(holder, "second value");
    // Setting a holder from its own text (or the tail of it) must not read freed memory.
    my_string_set(&holder, holder);
    EXPECT_STREQ(holder, "second value");
    my_string_set(&holder, holder + 7);
    EXPECT_STREQ(holder, "value");
    my_free(const_cast<char*>(holder));
}

TEST(Util, AtollReadsSigned64BitNumbers) {
    EXPECT_EQ(my_atoll("100000"), 100000);
    EXPECT_EQ(my_atoll("-42"), -42);
    EXPECT_EQ(my_atoll("9000000000"), 9000000000LL);
    EXPECT_EQ(my_atoll("abc"), 0);
}

// Feeds text through a pipe and reads it back line by line.
static std::FILE* pipe_with(const char* text) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    ssize_t n = write(fds[1], text, std::strlen(text));
    close(fds[1]);
    if (n != static_cast<ssize_t>(std::strlen(text))) return nullptr;
    return fdopen(fds[0], "r");
}

TEST(Util, ReadLineKeepsCarriageReturnAndSplitsLongLines) {
    std::FILE* f = pipe_with("isready\r\nabcdefgh\nlast");
    ASSERT_NE(f, nullptr);
    char buffer[6];
    char big[64];
    ASSERT_TRUE(my_file_read_line(f, big, sizeof big));
    EXPECT_STREQ(big, "isready\r");
    // A line longer than the buffer comes in pieces of size - 1 characters.
    ASSERT_TRUE(my_file_read_line(f, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abcde");
    ASSERT_TRUE(my_file_read_line(f, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "fgh");
    // The last line needs no line feed; after it comes the end of the input.
    ASSERT_TRUE(my_file_read_line(f, big, sizeof big));
    EXPECT_STREQ(big, "last");
    EXPECT_FALSE(my_file_read_line(f, big, sizeof big));
    std::fclose(f);
}

TEST(Util, RandomStaysInRange) {
    EXPECT_EQ(my_random(0), 0);
    for (int i = 0; i < 1000; i++) {
        EXPECT_EQ(my_random(1), 0);
        int r = my_random(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
}

TEST(Util, TimerMeasuresAndCpuUsageIsAFraction) {
    my_timer_t timer;
    my_timer_reset(&timer);
    EXPECT_EQ(my_timer_elapsed_real(&timer), 0.0);
    EXPECT_EQ(my_timer_cpu_usage(&timer), 0.0);
    my_timer_start(&timer);
    double start = now_real();
    volatile double sink = 0.0;
    while (now_real() - start < 0.05) sink = sink + 1.0;
    my_timer_stop(&timer);
    double elapsed = my_timer_elapsed_real(&timer);
    EXPECT_GE(elapsed, 0.04);
    // Stopped: the reading no longer moves.
    EXPECT_EQ(my_timer_elapsed_real(&timer), elapsed);
    double usage = my_timer_cpu_usage(&timer);
    EXPECT_GE(usage, 0.0);
    EXPECT_LE(usage, 1.0);
    EXPECT_FALSE(timer.active);
}

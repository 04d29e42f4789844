// The opening book: probing a file of sorted 16-byte big-endian entries.
#include "book/book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"

namespace {

// Entries reach the file in the order given, so a test lists them by rising key. Only the low 16
// bits of move and weight are written.
struct raw_entry {
    std::uint64_t key;
    int move;
    int weight;
};

// Packs entries by hand, big-endian, independent of any writer of the engine's.
std::string write_book(const std::vector<raw_entry>& entries, std::size_t cut = 0) {
    std::string bytes;
    for (const raw_entry& e : entries) {
        // The top byte goes first, with shifts from 56 down to 0: key 1 becomes seven zero bytes
        // and then a 1.
        for (int i = 7; i >= 0; i--) bytes.push_back(static_cast<char>((e.key >> (8 * i)) & 0xFF));
        bytes.push_back(static_cast<char>((e.move >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(e.move & 0xFF));
        bytes.push_back(static_cast<char>((e.weight >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(e.weight & 0xFF));
        // Four filler bytes complete the entry: 8 + 2 + 2 + 4 = 16.
        bytes.append("\x12\x34\x56\x78", 4);
    }
    if (cut > 0) bytes.resize(bytes.size() - cut);
    static int serial = 0;
    // Process id and serial number keep the files of parallel test processes, and of several books
    // in one process, apart. The caller removes the file.
    std::string path = ::testing::TempDir() + "osprel_book_" + std::to_string(getpid()) + "_" +
                       std::to_string(serial++) + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

board_t board_of(const char* fen) {
    board_t board;
    board_from_fen(&board, fen);
    return board;
}

int book_code(const char* text) {
    board_t start = board_of(StartFen);
    // The low 12 bits are origin times 64 plus destination, squares numbered 0 to 63: e2e4 is 12 *
    // 64 + 28 = 796. Any higher bits are dropped.
    return move_from_string(text, &start) & 0xFFF;
}

// A literal, not the board's own full_key: the start position is found only if the engine hashes
// it to exactly this number.
constexpr std::uint64_t StartKey = 0x463B96181691FC9CULL;

class BookTest : public ::testing::Test {
   protected:
    // The open book is global state, so it is reset after each test, even one that stopped at a
    // failed assertion.
    void TearDown() override { book_init(); }
};

TEST_F(BookTest, NoFileNoEntriesNoMove) {
    board_t start = board_of(StartFen);
    book_init();
    EXPECT_EQ(book_move(&start), 0);
    book_open("/nonexistent/osprel/book.bin");
    EXPECT_EQ(book_move(&start), 0);
    // Cutting 16 bytes from the single entry leaves none; cutting 9 leaves 7.
    for (std::size_t cut : {16, 9}) {
        // An empty file, and a file shorter than one entry.
        std::string path = write_book({{StartKey, book_code("e2e4"), 1}}, cut);
        book_open(path.c_str());
        EXPECT_EQ(book_entry_count_get(), 0);
        EXPECT_EQ(book_move(&start), 0);
        std::remove(path.c_str());
    }
}

TEST_F(BookTest, FindsKeysAndIgnoresATrailingPartialEntry) {
    // Three entries for three keys around the start position's key, the last cut short.
    std::string path = write_book({{1, book_code("d2d4"), 1},
                                   {StartKey, book_code("e2e4"), 5},
                                   {~0ULL, book_code("c2c4"), 1}},
                                  3);
    book_open(path.c_str());
    // The file has 48 - 3 = 45 bytes: two whole entries and 13 bytes that do not count. A key that
    // is not found gives the entry count, 2, as its index.
    EXPECT_EQ(book_entry_count_get(), 2);
    EXPECT_EQ(first_index_of(StartKey), 1);
    EXPECT_EQ(first_index_of(1), 0);
    EXPECT_EQ(first_index_of(0), 2);      // before the first entry
    EXPECT_EQ(first_index_of(~0ULL), 2);  // after the last whole entry
    board_t start = board_of(StartFen);
    char text[8];
    move_to_string(book_move(&start), text, sizeof text);
    EXPECT_STREQ(text, "e2e4");
    std::remove(path.c_str());
}

TEST_F(BookTest, EntriesThatYieldNoMove) {
    board_t start = board_of(StartFen);
    struct {
        const char* what;
        int move;
        int weight;
    } cases[] = {
        {"weight 0", book_code("e2e4"), 0},
        {"promotion bits set", book_code("e2e4") | 0x4000, 3},
        {"not legal here", book_code("e2e5"), 3},
    };
    // The key matches in all three cases, so the entry itself must be refused. 0x4000 lies above
    // the 12 bits of origin and destination; masking it off would let the legal e2e4 through.
    for (const auto& c : cases) {
        std::string path = write_book({{StartKey, c.move, c.weight}});
        book_open(path.c_str());
        EXPECT_EQ(book_move(&start), 0) << c.what;
        std::remove(path.c_str());
    }
}

TEST_F(BookTest, CastlingAndPromotionMatchByOriginAndDestination) {
    board_t castle = board_of("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    int e1g1 = (4 << 6) | 6;
    std::string path = write_book({{castle.full_key, e1g1, 1}});
    book_open(path.c_str());
    EXPECT_TRUE(move_is_castle(book_move(&castle)));
    std::remove(path.c_str());

    board_t promo = board_of("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    // 48 * 64 + 56, with no promotion bits. Four legal promotions share this origin and
    // destination, and the queen has to be the one chosen.
    int a7a8 = (48 << 6) | 56;
    path = write_book({{promo.full_key, a7a8, 1}});
    book_open(path.c_str());
    char text[8];
    move_to_string(book_move(&promo), text, sizeof text);
    EXPECT_STREQ(text, "a7a8q");
    std::remove(path.c_str());
}

TEST_F(BookTest, WeightedChoice) {
    board_t start = board_of(StartFen);
    int d2d4 = book_code("d2d4");
    int e2e4 = book_code("e2e4");
    std::string path = write_book({{StartKey, d2d4, 1}, {StartKey, e2e4, 3}});
    book_open(path.c_str());
    std::srand(12345);
    int second = 0;
    // Weights 1 and 3 give an expected 3,000 of 4,000; the limits lie 150 away, over five standard
    // deviations.
    const int draws = 4000;
    for (int i = 0; i < draws; i++) {
        if ((book_move(&start) & 0xFFF) == e2e4) second++;
    }
    // Three in four, within a generous band for 4,000 draws (sd about 27).
    EXPECT_GT(second, 2850);
    EXPECT_LT(second, 3150);
    std::remove(path.c_str());
}

// 32,768 entries of the largest weight fill the range of the running total; entries past that
// are left out instead of overflowing it.
TEST_F(BookTest, WeightsPastTheRangeOfTheTotalAreLeftOut) {
    board_t start = board_of(StartFen);
    int d2d4 = book_code("d2d4");
    int e2e4 = book_code("e2e4");
    // 32,768 * 65,535 = 2,147,450,880, which is 32,767 below the largest 32-bit int, so one more
    // such weight would overflow. The 4,000 entries added next carry d2d4, which would show up in
    // the draws if they counted.
    std::vector<raw_entry> entries(32768, raw_entry{StartKey, e2e4, 65535});
    entries.resize(32768 + 4000, raw_entry{StartKey, d2d4, 65535});
    std::string path = write_book(entries);
    book_open(path.c_str());
    std::srand(7);
    for (int i = 0; i < 5; i++) EXPECT_EQ(book_move(&start) & 0xFFF, e2e4);
    std::remove(path.c_str());
}

}  // namespace

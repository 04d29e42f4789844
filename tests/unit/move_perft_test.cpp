#include "movegen/move_perft.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/board.h"
#include "board/fen.h"

namespace {

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The polls asked so far, and the one that answers stop (0: none does).
int Polls = 0;
int StopAt = 0;
bool stop_at_poll() {
    return ++Polls == StopAt;
}

std::unique_ptr<board_t> from_fen(const char* fen) {
    std::unique_ptr<board_t> board(new board_t{});
    board_from_fen(board.get(), fen);
    return board;
}

}  // namespace

TEST(PerftPolled, CountsAsPerftWhenNeverStoppedAndPollsOnRhythm) {
    auto board = from_fen(Kiwipete);
    Polls = 0;
    StopAt = 0;
    perft_poll_t poll = {stop_at_poll, PerftPollNodes, false};
    EXPECT_EQ(move_perft_count_polled(board.get(), 4, &poll), 4085603u);
    EXPECT_EQ(move_perft_count(board.get(), 4), 4085603u);
    EXPECT_FALSE(poll.stopped);
    // Kiwipete has 48 moves and 2,039 positions two plies down: 2,088 interior nodes.
    EXPECT_EQ(Polls, 2088 / PerftPollNodes);
    // Below two plies no node is interior, and nothing is asked.
    Polls = 0;
    poll = {stop_at_poll, 1, false};
    EXPECT_EQ(move_perft_count_polled(board.get(), 1, &poll), 48u);
    EXPECT_EQ(Polls, 0);
}

TEST(PerftPolled, StopUnwindsAtOnceAndLeavesTheBoardAsItWas) {
    auto board = from_fen(Kiwipete);
    const std::uint64_t key = board->full_key;
    for (int stop_at : {1, 2, 5}) {
        Polls = 0;
        StopAt = stop_at;
        perft_poll_t poll = {stop_at_poll, PerftPollNodes, false};
        const std::uint64_t partial = move_perft_count_polled(board.get(), 5, &poll);
        EXPECT_TRUE(poll.stopped);
        EXPECT_EQ(Polls, stop_at);  // nothing more is asked once it has said stop
        EXPECT_LT(partial, 193690690u);
        EXPECT_EQ(board->full_key, key);
        EXPECT_EQ(move_perft_count(board.get(), 2), 2039u);
    }
}

// Long random games checked move by move: the generators, evasions, legality tests, quiet checks
// and the check test against each other and against brute force, the incremental state of the
// board against the state rebuilt from scratch after every move, and the whole game taken back
// to the exact record it started from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "movegen/move_legal.h"
#include "tools/consistency.h"

namespace {

const char* const Starts[] = {
    StartFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

std::string fen_of(const board_t* board) {
    char fen[FenBufferSize];
    board_to_fen(board, fen, sizeof fen);
    return fen;
}

TEST(Consistency, LongRandomGames) {
    constexpr int Games = 8;
    constexpr int MaxPlies = 400;
    std::unique_ptr<board_t> board(new board_t{});
    std::unique_ptr<board_t> start(new board_t{});
    std::unique_ptr<int[]> moves(new int[MaxPlies]);
    std::unique_ptr<undo_t[]> undos(new undo_t[MaxPlies]);
    std::uint32_t random_state = 12345;
    int total_plies = 0;

    for (const char* fen : Starts) {
        for (int game = 0; game < Games; game++) {
            std::memset(static_cast<void*>(board.get()), 0, sizeof(board_t));
            board_from_fen(board.get(), fen);
            board_copy(start.get(), board.get());
            int plies = 0;
            while (plies < MaxPlies) {
                consistency_failure_t failure{};
                ASSERT_TRUE(consistency_check_node(board.get(), &random_state, &failure))
                    << failure.rule << " at " << fen_of(board.get()) << " move " << failure.move;
                list_t legal;
                gen_legal_moves(&legal, board.get());
                if (legal.length == 0) break;
                // Prefer captures now and then, so that games thin out into endings with
                // promotions instead of shuffling pieces for hundreds of plies.
                int move = legal.moves[consistency::next_random(&random_state) %
                                       static_cast<std::uint32_t>(legal.length)];
                if (consistency::next_random(&random_state) % 3 == 0) {
                    for (int i = 0; i < legal.length; i++) {
                        if (move_is_tactical(legal.moves[i], board.get())) {
                            move = legal.moves[i];
                            break;
                        }
                    }
                }
                moves[plies] = move;
                move_do(board.get(), move, &undos[plies]);
                plies++;
                ASSERT_TRUE(consistency_check_incremental(board.get(), &failure))
                    << failure.rule << " after " << move << " at " << fen_of(board.get());
            }
            total_plies += plies;
            while (plies > 0) {
                plies--;
                move_undo(board.get(), moves[plies], &undos[plies]);
            }
            EXPECT_TRUE(consistency::same_bytes(board.get(), start.get())) << fen;
        }
    }
    EXPECT_GT(total_plies, 10000) << "the games ended too soon";
}

}  // namespace

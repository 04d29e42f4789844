#include "movegen/move_legal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "movegen/move_count.h"

namespace {

std::unique_ptr<board_t> from_fen(const char* fen) {
    std::unique_ptr<board_t> board(new board_t{});
    board_from_fen(board.get(), fen);
    return board;
}

void play(board_t* board, const char* moves) {
    std::string all(moves);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find(' ', pos);
        if (end == std::string::npos) end = all.size();
        const std::string word = all.substr(pos, end - pos);
        pos = end + 1;
        undo_t undo;
        if (word == "null") {
            move_do_null(board, &undo);
            continue;
        }
        const int move = move_from_string(word.c_str(), board);
        list_t legal;
        gen_legal_moves(&legal, board);
        ASSERT_TRUE(list_contain(&legal, move)) << word;
        move_do(board, move, &undo);
    }
}

TEST(PseudoIsLegal, PinnedManStaysOnItsLine) {
    struct row {
        const char* fen;
        int move;
        bool legal;
    };
    const char* const rook_pin = "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1";
    const char* const bishop_pin = "4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1";
    const row rows[] = {
        {rook_pin, move_make(E2, E5), true},  // toward the pinner
        {rook_pin, move_make(E2, E7), true},  // taking it
        {rook_pin, move_make(E2, D2), false},
        {rook_pin, move_make(E1, D1), true},
        {bishop_pin, move_make(D2, C3), true},
        {bishop_pin, move_make(D2, B4), true},
        {bishop_pin, move_make(D2, E3), false},
        // Taking en passant empties b5 and c5 at once and opens the rank to the rook.
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", move_make_flags(B5, C6, KindEnPassant), false},
        {"8/8/8/1Pp4r/K7/8/8/7k w - c6 0 1", move_make_flags(B5, C6, KindEnPassant), true},
        // Castling onto an attacked square.
        {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", move_make_flags(E1, C1, KindCastle), false},
        {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", move_make_flags(E1, G1, KindCastle), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        auto board = from_fen(r.fen);
        EXPECT_EQ(pseudo_is_legal(r.move, board.get()), r.legal) << r.move;
    }
}

// The bulk count agrees with the legal list where the sets are masked: pins along each kind of
// line (a pinned pawn taking its pinner, a pinned knight), en passant uncovering the king along
// the rank and answering a pawn's check, single and double checks, promotions, castling through
// an attacked square, and Chess960 castling with the king landing on its rook's square.
TEST(CountLegalMoves, EqualsTheLegalList) {
    // Expected counts from Stockfish's go perft 1.
    struct row {
        const char* fen;
        bool chess960;
        int expected;
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, 5},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false, 48},
        {"4k3/8/8/1b6/8/3P4/4K3/8 w - - 0 1", false, 7},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", false, 4},
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", false, 4},
        {"8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1", false, 6},
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", false, 9},
        {"4k3/8/8/8/8/5n2/3r4/4K3 w - - 0 1", false, 1},
        {"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1", false, 33},
        {"r3k2r/8/8/8/8/8/8/R3K1rR w KQkq - 0 1", false, 4},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, 26},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true, 21},
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w GBgb - 0 1", true, 25},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        std::unique_ptr<board_t> board(new board_t{});
        board_from_fen(board.get(), r.fen, r.chess960);
        list_t legal;
        gen_legal_moves(&legal, board.get());
        EXPECT_EQ(legal.length, r.expected);
        EXPECT_EQ(move_count_legal(board.get()), r.expected);
    }
}

TEST(PseudoIsLegal, EnPassantLeavesTheBoardAsItWas) {
    auto board = from_fen("8/8/8/KPp4r/8/8/8/7k w - c6 0 1");
    std::unique_ptr<board_t> before(new board_t);
    board_copy(before.get(), board.get());
    pseudo_is_legal(move_make_flags(B5, C6, KindEnPassant), board.get());
    EXPECT_EQ(board->full_key, before->full_key);
    EXPECT_EQ(0, std::memcmp(board->contents, before->contents, sizeof board->contents));
    EXPECT_EQ(0, std::memcmp(board->pawn_list, before->pawn_list, sizeof board->pawn_list));
    EXPECT_EQ(board->key_stack_size, before->key_stack_size);
}

TEST(MoveIsPseudo, WordsAgainstThePosition) {
    const char* const fen = "r3k2r/1P6/8/3pP3/8/8/4P3/R3K2R w KQkq d6 0 1";
    struct row {
        int move;
        bool pseudo;
        bool quiet;
    };
    const row rows[] = {
        {move_make(B7, B8), false, false},  // a promotion must carry its piece
        {move_make(B7, B8) | MovePromoteQueen, true, false},
        {move_make(B7, B8) | MovePromoteKnight, true, false},
        {move_make(B7, A8) | MovePromoteRook, true, false},
        {move_make(B7, C8) | MovePromoteRook, false, false},
        {move_make(B7, B8) | 0x3000, false, false},  // piece bits on a plain word
        {move_make_flags(E5, D6, KindEnPassant), true, false},
        {move_make(E5, D6), false, false},
        {move_make(E5, E6), true, true},
        {move_make(E2, E4), true, true},
        {move_make(E2, E3), true, true},
        {move_make(E5, E7), false, false},
        {move_make_flags(E1, G1, KindCastle), true, true},
        {move_make_flags(E1, C1, KindCastle), true, true},
        {move_make(E1, G1), false, false},
        {move_make(E1, E2), false, false},  // own man on the destination
        {move_make(E1, D2), true, true},
        {move_make(A1, A8), true, false},
        {move_make(A1, A7), true, true},
        {move_make(H1, H8), true, false},
        {move_make(A1, C3), false, false},  // not a rook's line
        {move_make(A8, A7), false, false},  // black's man, white to move
        {move_make(C3, C4), false, false},  // nobody there
        {NoMove, false, false},
        {NullMoveCode, false, false},
    };
    auto board = from_fen(fen);
    for (const row& r : rows) {
        char buffer[16];
        move_to_string(r.move, buffer, sizeof buffer);
        SCOPED_TRACE(buffer);
        EXPECT_EQ(move_is_pseudo(r.move, board.get()), r.pseudo);
        EXPECT_EQ(quiet_is_pseudo(r.move, board.get()), r.quiet);
    }

    // Castling through a man, and a double step over one.
    auto blocked = from_fen("r3k2r/8/8/8/8/4p3/4P3/R3KB1R w KQkq - 0 1");
    EXPECT_FALSE(move_is_pseudo(move_make_flags(E1, G1, KindCastle), blocked.get()));
    EXPECT_FALSE(quiet_is_pseudo(move_make_flags(E1, G1, KindCastle), blocked.get()));
    EXPECT_TRUE(move_is_pseudo(move_make_flags(E1, C1, KindCastle), blocked.get()));
    EXPECT_FALSE(move_is_pseudo(move_make(E2, E4), blocked.get()));
    EXPECT_FALSE(move_is_pseudo(move_make(E2, E3), blocked.get()));
}

TEST(GameEnd, MateAndStalemate) {
    struct row {
        const char* fen;
        bool mate;
        bool stalemate;
        int legal;
    };
    const row rows[] = {
        {StartFen, false, false, 20},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", true, false, 0},
        {"7k/8/6QK/8/8/8/8/8 b - - 0 1", false, true, 0},
        {"7k/8/8/8/8/8/8/K6R b - - 0 1", false, false, 2},
        {"6rk/5Npp/8/8/8/8/8/K7 b - - 0 1", true, false, 0},  // smothered
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, true, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        auto board = from_fen(r.fen);
        EXPECT_EQ(board_is_mate(board.get()), r.mate);
        EXPECT_EQ(board_is_stalemate(board.get()), r.stalemate);
        list_t list;
        gen_legal_moves(&list, board.get());
        EXPECT_EQ(list.length, r.legal);
    }
}

TEST(Repetition, FiftyMoveRule) {
    struct row {
        const char* fen;
        bool draw;
    };
    const row rows[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 1", false},  // mated on the hundredth ply
        {"7k/8/8/8/8/8/8/K6R b - - 100 1", true},     // in check, but it has an answer
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 100 1", true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99 1", false},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 101 1", true},
        // Set-up fills the history with zero keys, which match nothing.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 6 1", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        auto board = from_fen(r.fen);
        EXPECT_EQ(board_is_repetition(board.get()), r.draw);
    }
}

TEST(Repetition, SamePositionSameSideToMove) {
    struct row {
        const char* moves;
        bool draw;
    };
    const row rows[] = {
        {"g1f3 g8f6 f3g1 f6g8", true},
        {"g1f3 g8f6 f3g1", false},
        {"g1f3 g8f6 f3g1 f6g8 g1f3", true},
        {"e2e4 g8f6 g1f3 f6g8 f3g1", true},  // as right after e2e4
        {"e2e4 g8f6 g1f3 f6g8", false},
        {"e2e4 g8f6 g1f3 f6g8 f3g1 b8c6 g1f3 c6b8", true},
        // A null move resets the clock: nothing before it is looked at.
        {"g1f3 null f3g1 null", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.moves);
        auto board = from_fen(StartFen);
        play(board.get(), r.moves);
        EXPECT_EQ(board_is_repetition(board.get()), r.draw);
    }
}

}  // namespace

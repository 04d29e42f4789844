#include "movegen/move_gen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "movegen/move_legal.h"

namespace {

std::unique_ptr<board_t> from_fen(const char* fen) {
    std::unique_ptr<board_t> board(new board_t{});
    board_from_fen(board.get(), fen);
    return board;
}

// The moves of a list in coordinate text, separated by spaces, in list order.
std::string text(const list_t& list, int first = 0) {
    std::string out;
    for (int i = first; i < list.length; i++) {
        char buffer[16];
        move_to_string(list.moves[i], buffer, sizeof buffer);
        if (!out.empty()) out += ' ';
        out += buffer;
    }
    return out;
}

TEST(GenMoves, StartPositionOrder) {
    auto board = from_fen(StartFen);
    list_t list;
    gen_moves(&list, board.get());
    // Pieces before pawns (knights in list order, steps in table order), and each pawn's single
    // push right before its double push.
    EXPECT_EQ(text(list),
              "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
              "g2g3 g2g4 h2h3 h2h4");
}

TEST(GenMoves, PieceStepsInTableOrder) {
    // A rook slides -16, -1, +1, +16 and stops on the first man, taking it when it is black's.
    auto board = from_fen("4k3/8/3p4/8/3R2P1/8/8/4K3 w - - 0 1");
    list_t list, captures;
    gen_captures(&captures, board.get());
    gen_moves(&list, board.get());
    EXPECT_EQ(text(list),
              "e1d1 e1f1 e1d2 e1e2 e1f2 d4d3 d4d2 d4d1 d4c4 d4b4 d4a4 d4e4 d4f4 d4d5 d4d6 g4g5");
    EXPECT_EQ(text(captures), "d4d6");
}

TEST(GenCaptures, SeventhRankPawnBetweenTwoMen) {
    auto board = from_fen("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    list_t list;
    gen_captures(&list, board.get());
    EXPECT_EQ(text(list),
              "b7a8q b7a8n b7a8r b7a8b b7c8q b7c8n b7c8r b7c8b b7b8q b7b8n b7b8r b7b8b");
    gen_quiet_moves(&list, board.get());
    EXPECT_EQ(text(list), "e1d1 e1f1 e1d2 e1e2 e1f2");  // nothing for the pawn
}

TEST(GenCaptures, BlackPromotesOnTheFirstRank) {
    auto board = from_fen("4k3/8/8/8/8/8/6p1/4K2R b - - 0 1");
    list_t list;
    gen_captures(&list, board.get());
    EXPECT_EQ(text(list), "g2h1q g2h1n g2h1r g2h1b g2g1q g2g1n g2g1r g2g1b");
}

TEST(GenMoves, EnPassantFromBothSidesHigherFileFirst) {
    auto board = from_fen("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
    list_t list;
    gen_captures(&list, board.get());
    ASSERT_EQ(list.length, 2);
    EXPECT_EQ(text(list), "f5e6 d5e6");
    EXPECT_EQ(move_kind(list.moves[0]), KindEnPassant);
    EXPECT_EQ(move_kind(list.moves[1]), KindEnPassant);
    gen_moves(&list, board.get());
    EXPECT_EQ(text(list, list.length - 2), "f5e6 d5e6");
}

TEST(GenMoves, Castling) {
    struct row {
        const char* fen;
        const char* castling;  // the castling moves gen_quiet_moves lists
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},
        // f1 attacked: no king side.
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1c1"},
        // c1 attacked but d1 not: queen side is listed; the legality test rejects it.
        {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", "e1g1 e1c1"},
        // b1 occupied: no queen side, although the king never crosses b1.
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8 e8c8"},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8c8"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        auto board = from_fen(r.fen);
        list_t list;
        gen_quiet_moves(&list, board.get());
        list_t castling;
        castling.length = 0;
        for (int i = 0; i < list.length; i++) {
            if (move_is_castle(list.moves[i])) list_add(&castling, list.moves[i]);
        }
        EXPECT_EQ(text(castling), r.castling);
        gen_captures(&list, board.get());
        for (int i = 0; i < list.length; i++) EXPECT_FALSE(move_is_castle(list.moves[i]));
    }

    auto board = from_fen("4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1");
    list_t legal;
    gen_legal_moves(&legal, board.get());
    EXPECT_TRUE(list_contain(&legal, move_make_flags(E1, G1, KindCastle)));
    EXPECT_FALSE(list_contain(&legal, move_make_flags(E1, C1, KindCastle)));
}

TEST(GenMoves, CapturesAndQuietMovesMakeUpAllMoves) {
    const char* const fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        auto board = from_fen(fen);
        list_t all, captures, quiets;
        gen_moves(&all, board.get());
        gen_captures(&captures, board.get());
        gen_quiet_moves(&quiets, board.get());
        EXPECT_EQ(captures.length + quiets.length, all.length);
        for (int i = 0; i < all.length; i++) {
            const int move = all.moves[i];
            EXPECT_NE(list_contain(&captures, move), list_contain(&quiets, move)) << move;
        }
    }
}

TEST(GenMoves, ScoresAreLeftAlone) {
    auto board = from_fen(StartFen);
    list_t list;
    for (int i = 0; i < MoveListCapacity; i++) list.scores[i] = 1234;
    gen_moves(&list, board.get());
    for (int i = 0; i < MoveListCapacity; i++) EXPECT_EQ(list.scores[i], 1234);
}

// Fifteen queens: about as many pseudo-legal moves as a side can have. They all fit.
TEST(GenMoves, CrowdOfQueensFitsTheList) {
    auto board = from_fen("2QQ1Qnk/Q4Qnn/2Q4Q/4Q3/1Q4Q1/3Q4/Q4Q2/K1Q4Q w - - 0 1");
    list_t list;
    for (int i = 0; i < MoveListCapacity; i++) list.scores[i] = 77;
    gen_moves(&list, board.get());
    EXPECT_EQ(list.length, 241);
    list_t captures, quiets;
    gen_captures(&captures, board.get());
    gen_quiet_moves(&quiets, board.get());
    EXPECT_EQ(captures.length + quiets.length, 241);
    for (int i = 0; i < MoveListCapacity; i++) EXPECT_EQ(list.scores[i], 77);
}

// A list never grows past MoveListMax, whatever is appended: the last slot stays free for the
// sort's sentinel and nothing is written beyond the arrays.
TEST(GenMoves, AppendingToAFullListStopsAtItsCapacity) {
    list_t list;
    list.length = MoveListMax - 2;
    list.moves[MoveListMax] = 0xBEEF;
    add_promote(&list, move_make(B7, B8));
    EXPECT_EQ(list.length, MoveListMax);
    EXPECT_EQ(list.moves[MoveListMax], 0xBEEF);
    add_pawn_move(&list, E2, E3);
    EXPECT_EQ(list.length, MoveListMax);
    EXPECT_EQ(list.moves[MoveListMax - 2], move_make(B7, B8) | MovePromoteQueen);
    EXPECT_EQ(list.moves[MoveListMax - 1], move_make(B7, B8) | MovePromoteKnight);
}

TEST(AddPawnMove, PromotesOnlyOnTheEdgeRanks) {
    list_t list;
    list.length = 0;
    add_pawn_move(&list, E7, E8);
    add_pawn_move(&list, D2, D1);
    add_pawn_move(&list, E6, E7);
    EXPECT_EQ(text(list), "e7e8q e7e8n e7e8r e7e8b d2d1q d2d1n d2d1r d2d1b e6e7");
}

TEST(GenMoves, Chess960Castling) {
    struct Case {
        const char* fen;
        const char* castles;  // the legal castling moves, in list order
    };
    const Case cases[] = {
        // The king stays on g1 (king side) or goes to c1 (queen side).
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1h1 g1b1"},
        // The queen side crosses e1, which the rook e2 attacks.
        {"1r4kr/8/8/8/8/8/4r3/1R4KR w HB - 0 1", "g1h1"},
        // The knight c1 stands on the king's way.
        {"1r4kr/8/8/8/8/8/8/1RN3KR w HB - 0 1", "g1h1"},
        // King and rook change places.
        {"5k1r/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1"},
        // The rook b1 hides c1 from the queen a1 only while it stands there.
        {"k7/8/8/8/8/8/8/qR1K4 w B - 0 1", ""},
        // The king would land on g1, on the file the rook g8 holds.
        {"5kr1/8/8/8/8/8/8/5KR1 w Gg - 0 1", ""},
    };
    for (const Case& c : cases) {
        auto board = std::unique_ptr<board_t>(new board_t{});
        board_from_fen(board.get(), c.fen, true);
        list_t legal, castles;
        gen_legal_moves(&legal, board.get());
        castles.length = 0;
        for (int i = 0; i < legal.length; i++) {
            if (move_is_castle(legal.moves[i])) list_add(&castles, legal.moves[i]);
        }
        EXPECT_EQ(text(castles), c.castles) << c.fen;
    }
}

}  // namespace

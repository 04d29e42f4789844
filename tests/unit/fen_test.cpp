#include "board/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/piece.h"
#include "board/square.h"

namespace {

std::string to_fen(const board_t& b) {
    char buffer[FenBufferSize];
    EXPECT_TRUE(board_to_fen(&b, buffer, sizeof buffer));
    return buffer;
}

TEST(Fen, StartPosition) {
    board_t b;
    board_from_fen(&b, StartFen);
    EXPECT_EQ(b.side_to_move, White);
    EXPECT_EQ(b.castle_rights, 15);
    EXPECT_EQ(b.en_passant, NoSquare);
    EXPECT_EQ(b.halfmove_clock, 0);
    EXPECT_EQ(b.contents[E1], WhiteKing);
    EXPECT_EQ(b.contents[D8], BlackQueen);
    EXPECT_EQ(b.contents[E4], Vacant);
    EXPECT_EQ(to_fen(b), StartFen);
}

TEST(Fen, RoundTrips) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
        "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 1",
        "4k3/8/8/8/8/8/8/4K3 b - - 57 1",
        "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
    };
    for (const char* fen : fens) {
        board_t b;
        board_from_fen(&b, fen);
        EXPECT_EQ(to_fen(b), fen);
    }
}

// The move number is ignored and always written as 1; the clock is optional.
TEST(Fen, ClockAndMoveNumber) {
    struct row {
        const char* in;
        int clock;
        const char* out;
    } rows[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", 12, "4k3/8/8/8/8/8/8/4K3 w - - 12 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - ", 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 3", 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 7x", 7, "4k3/8/8/8/8/8/8/4K3 w - - 7 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - -  5", 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - -garbage", 0, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        // An absurd clock is held at 999999 rather than overflowing.
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", 999999,
         "4k3/8/8/8/8/8/8/4K3 w - - 999999 1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in);
        board_t b;
        board_from_fen(&b, r.in);
        EXPECT_EQ(b.halfmove_clock, r.clock);
        EXPECT_EQ(to_fen(b), r.out);
    }
}

TEST(Fen, CastlingNeedsKingAndRookAtHome) {
    struct row {
        const char* fen;
        int rights;
    } rows[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 14},
        {"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", 13},
        {"r3k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 11},
        {"4k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 7},
        {"r2k3r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 0},
        // A black rook on h1 is not a white rook.
        {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1", 14},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
    };
    for (const row& r : rows) {
        board_t b;
        board_from_fen(&b, r.fen);
        EXPECT_EQ(b.castle_rights, r.rights) << r.fen;
    }
}

// The en-passant square is kept only when the side to move has a pawn that could take there.
TEST(Fen, EnPassantKeptOnlyWhenUsable) {
    struct row {
        const char* fen;
        int square;
    } rows[] = {
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", E6},
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6 0 1", E6},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", NoSquare},
        // No black pawn beyond the square.
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", NoSquare},
        // The square itself is occupied.
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", NoSquare},
        // A white pawn two files away does not count.
        {"4k3/8/8/2P1p3/8/8/8/4K3 w - e6 0 1", NoSquare},
        // The a- and h-file neighbours lie in the margin on one side.
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", A6},
        {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", H6},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", E3},
        {"4k3/8/8/8/3PP3/8/8/4K3 b - e3 0 1", NoSquare},
    };
    for (const row& r : rows) {
        board_t b;
        board_from_fen(&b, r.fen);
        EXPECT_EQ(b.en_passant, r.square) << r.fen;
    }
}

TEST(Fen, MalformedTextIsFatalAtItsPosition) {
    struct row {
        const char* fen;
        int pos;
    } rows[] = {
        {"", 0},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
        {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
        {"rnbqkbnrp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
        {"rnbqkbn2/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
        {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
        {"rnbqkbnx/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},
        {"rnbqkbnrpppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
        {"8/8/8/8/8/8/8 w - - 0 1", 13},
        {"8/8/8/8/8/8/8/8/8 w - - 0 1", 15},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRw KQkq - 0 1", 43},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1", 44},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", 45},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 45},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", 49},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK - 0 1", 47},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kK - 0 1", 47},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K - 0 1", 47},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 50},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", 51},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq  - 0 1", 51},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", 52},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", 52},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", 52},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - E6 0 1", 48},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        std::string message =
            "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(r.pos) + "\\)\n$";
        board_t b;
        EXPECT_EXIT(board_from_fen(&b, r.fen), ::testing::ExitedWithCode(1), message);
    }
}

TEST(Fen, WellFormedButIllegalIsRefusedByTheBoard) {
    board_t b;
    EXPECT_EXIT(board_from_fen(&b, "8/8/8/8/8/8/8/8 w - - 0 1"), ::testing::ExitedWithCode(1),
                "^board_init_list\\(\\): illegal position\n$");
}

TEST(Fen, WriterNeedsNinetyTwoBytes) {
    board_t b;
    board_from_fen(&b, StartFen);
    char buffer[FenBufferSize];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(board_to_fen(&b, buffer, 91));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(board_to_fen(&b, buffer, 92));
    EXPECT_STREQ(buffer, StartFen);
}

// Chess960 castling fields: X-FEN and Shredder-FEN, read into rights that name their rooks, and
// written back in X-FEN.
TEST(Fen, Chess960CastlingFields) {
    struct Case {
        const char* fen;
        int rights;
        int rooks[4];  // white king side, white queen side, black king side, black queen side
        const char* castling_written;
    };
    const Case cases[] = {
        // Start position 0 in both conventions.
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 15, {H1, F1, H8, F8}, "KQkq"},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", 15, {H1, F1, H8, F8}, "KQkq"},
        // Two rooks on the king side: K is the outer one, a file letter the inner one; for one
        // wing the first letter stands.
        {"1k2r2r/8/8/8/8/8/8/1K2R2R w EKhe - 0 1", 5, {E1, NoSquare, H8, NoSquare}, "Ek"},
        {"1k2r2r/8/8/8/8/8/8/1K2R2R w K - 0 1", 1, {H1, NoSquare, NoSquare, NoSquare}, "K"},
        // Letters without their rook, or naming the king's own file, are dropped.
        {"4k3/8/8/8/8/8/8/4K2R w HAea - 0 1", 1, {H1, NoSquare, NoSquare, NoSquare}, "K"},
        // The standard position reads as in standard chess.
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15, {H1, A1, H8, A8}, "KQkq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        board_t b;
        board_from_fen(&b, c.fen, true);
        EXPECT_EQ(b.chess960, 1);
        EXPECT_EQ(b.castle_rights, c.rights);
        for (int i = 0; i < 4; i++) {
            if ((c.rights & (1 << i)) != 0) {
                EXPECT_EQ(b.castle_rook[i], c.rooks[i]) << i;
            }
        }
        const std::string written = to_fen(b);
        EXPECT_EQ(written.substr(written.find(' ') + 3, std::strlen(c.castling_written)),
                  c.castling_written);
        // What is written reads back to the same rights.
        board_t again;
        board_from_fen(&again, written.c_str(), true);
        EXPECT_EQ(again.castle_rights, b.castle_rights);
        EXPECT_EQ(std::memcmp(again.castle_rook, b.castle_rook, sizeof b.castle_rook), 0);
    }
}

TEST(Fen, Chess960PositionsKeepTheBookKeys) {
    // The standard start read as Chess960, in either convention, has its published key.
    board_t b;
    board_from_fen(&b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true);
    EXPECT_EQ(b.full_key, 0x463B96181691FC9CULL);
    board_from_fen(&b, StartFen, true);
    EXPECT_EQ(b.full_key, 0x463B96181691FC9CULL);
}

TEST(Fen, WhichFensNeedChess960) {
    const std::pair<const char*, bool> cases[] = {
        {StartFen, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", true},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w - - 0 1", false},
        // A K with its rook gone: dropped in either reading, so standard chess.
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", false},
    };
    for (const auto& [fen, chess960] : cases) EXPECT_EQ(fen_is_chess960(fen), chess960) << fen;
}

}  // namespace

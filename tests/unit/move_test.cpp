// The move word: its layout, its predicates and its coordinate text in both directions.
#include "board/move.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"

namespace {

// Zeroes the board before the position is read, since the tests declare board_t on the stack
// without initialising it and set up one position after another in the same object.
void setup(board_t* board, const char* fen) {
    std::memset(board, 0, sizeof(*board));
    board_from_fen(board, fen);
}

// Eight bytes hold the longest text, five characters and the terminator. A failed conversion gives
// a string no move can print, so it shows up as a mismatch and the unset buffer is not read.
std::string text(int move) {
    char buffer[8];
    if (!move_to_string(move, buffer, sizeof(buffer))) return "<refused>";
    return buffer;
}

TEST(Move, WordLayout) {
    // The low six bits are the destination and the next six the origin, counted by ranks from a1 =
    // 0: e2 is 12, e4 is 28, and 12 * 64 + 28 = 0x031C.
    EXPECT_EQ(move_make(E2, E4), 0x031C);
    // Above the squares come two bits for the promotion piece and two for the kind. The top digit
    // 0xB is binary 1011: kind bits 10, piece bits 11. Castling's 0x4 is 0100, so its piece bits
    // stay zero.
    EXPECT_EQ(move_make_flags(E7, E8, MovePromoteQueen), 0xBD3C);
    EXPECT_EQ(move_make_flags(E1, G1, KindCastle), 0x4106);
    EXPECT_EQ(move_from(0xBD3C), E7);
    EXPECT_EQ(move_to(0xBD3C), E8);
    // move_from and move_to give the board's square constants, while the 64 variants give the raw
    // index from 0 to 63.
    EXPECT_EQ(move_from64(0x031C), 12);
    EXPECT_EQ(move_to64(0x031C), 28);
    EXPECT_EQ(move_promo(0xBD3C), 3);
    EXPECT_EQ(move_kind(0xBD3C), KindPromote);
    EXPECT_EQ(move_kind(0x4106), KindCastle);
}

TEST(Move, Validity) {
    EXPECT_FALSE(move_is_ok(NoMove));
    EXPECT_FALSE(move_is_ok(NullMoveCode));
    EXPECT_FALSE(move_is_ok(0x10000));
    EXPECT_FALSE(move_is_ok(-1));
    EXPECT_TRUE(move_is_ok(0x031C));
    // The largest 16-bit word passes although it goes from h8 to h8: apart from the two reserved
    // codes, these cases pin the range, not whether the move makes sense.
    EXPECT_TRUE(move_is_ok(0xFFFF));
}

TEST(Move, PromotedPieceAndOrder) {
    // No board is passed, so the colour has to follow from the squares: promoting on e8 gives a
    // white piece, on e1 a black one.
    EXPECT_EQ(move_promote(0xBD3C), WhiteQueen);
    EXPECT_EQ(move_promote(move_make_flags(E2, E1, MovePromoteKnight)), BlackKnight);
    EXPECT_EQ(move_promote(move_make_flags(A7, B8, MovePromoteRook)), WhiteRook);
    EXPECT_EQ(move_promote(move_make_flags(H2, H1, MovePromoteBishop)), BlackBishop);

    // The order key is the twelve square bits times four plus the promotion bits, and the kind
    // drops out. For e7e8q that is 3388 * 4 + 3 = 13555.
    EXPECT_EQ(move_order(0x031C), 0x031C * 4);
    EXPECT_EQ(move_order(0xBD3C), 0x0D3C * 4 + 3);
    EXPECT_EQ(move_order(0x4106), 0x0106 * 4);
    EXPECT_TRUE(move_is_under_promote(move_make_flags(E7, E8, MovePromoteKnight)));
    EXPECT_FALSE(move_is_under_promote(0xBD3C));
    EXPECT_FALSE(move_is_under_promote(0x031C));
}

TEST(Move, CapturesReadTheBoard) {
    board_t board;
    // White's pawn e5 may take d5 en passant, the knight on f3 the black knight on g5.
    setup(&board, "4k3/8/8/3pP1n1/8/5N2/8/4K3 w - d6 0 1");
    struct Case {
        int move;
        bool capture;
        bool tactical;
        int captured;
    };
    // The en passant target d6 is empty, so that capture must be known from the move's kind,
    // whereas the knight on g5 is found on the destination. The castling row has neither a right
    // nor a rook on h1: these functions do not ask whether the move can be played.
    const Case cases[] = {
        {move_make_flags(E5, D6, KindEnPassant), true, true, BlackPawn},
        {move_make(F3, G5), true, true, BlackKnight},
        {move_make(F3, H4), false, false, Vacant},
        {move_make(E5, E6), false, false, Vacant},
        {move_make_flags(E1, G1, KindCastle), false, false, Vacant},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(move_is_capture(c.move, &board), c.capture) << text(c.move);
        EXPECT_EQ(move_is_tactical(c.move, &board), c.tactical) << text(c.move);
        EXPECT_EQ(move_capture(c.move, &board), c.captured) << text(c.move);
    }
    // A promotion is tactical without capturing.
    setup(&board, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(move_is_tactical(move_make_flags(A7, A8, MovePromoteQueen), &board));
    EXPECT_FALSE(move_is_capture(move_make_flags(A7, A8, MovePromoteQueen), &board));
    // Black takes en passant: the captured man is the white pawn.
    setup(&board, "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
    // The destination d3 is empty here too; the pawn that disappears stands on d4.
    EXPECT_EQ(move_capture(move_make_flags(E4, D3, KindEnPassant), &board), WhitePawn);
}

TEST(Move, ToString) {
    struct Case {
        int move;
        const char* text;
    };
    // The null move has a word of its own, but NoMove prints as ordinary coordinates, so the text
    // alone does not reveal that there is no move.
    const Case cases[] = {
        {0x031C, "e2e4"},
        {0xBD3C, "e7e8q"},
        {move_make_flags(B2, A1, MovePromoteKnight), "b2a1n"},
        {move_make_flags(G7, G8, MovePromoteBishop), "g7g8b"},
        {move_make_flags(G7, H8, MovePromoteRook), "g7h8r"},
        {0x4106, "e1g1"},
        {move_make_flags(E8, C8, KindCastle), "e8c8"},
        {move_make_flags(E5, D6, KindEnPassant), "e5d6"},
        {NullMoveCode, "null"},
        {NoMove, "a1a1"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.move), c.text);

    char buffer[8];
    // Six bytes are demanded whatever the move: e2e4 with its terminator would fit in five, yet it
    // is refused.
    EXPECT_FALSE(move_to_string(0x031C, buffer, 5));
    EXPECT_TRUE(move_to_string(0xBD3C, buffer, 6));
    EXPECT_STREQ(buffer, "e7e8q");
}

TEST(Move, FromString) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // King and rook stand so that e1g1 has the same text as castling; the man on e1 decides which
    // move it is.
    const char* rook_e1 = "k7/8/8/8/8/8/8/4R1K1 w - - 0 1";
    const char* ep = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    // The same men as in the previous position, but with no en passant square: e5d6 then becomes a
    // plain move word.
    const char* no_ep = "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1";
    struct Case {
        const char* fen;
        const char* text;
        int expected;
    };
    // Parsing checks the form of the text, not legality: e7e8q is accepted in the start position.
    // The board serves to recognise castling and en passant, which coordinates alone cannot
    // express.
    const Case cases[] = {
        {start, "e2e4", 0x031C},
        {start, "g1f3", move_make(G1, F3)},
        {start, "e7e8q", 0xBD3C},  // the board is not asked about promotions
        {start, "e7e8n", move_make_flags(E7, E8, MovePromoteKnight)},
        {start, "e7e8Q", NoMove},  // upper-case promotion letters are not moves
        {start, "e7e8k", NoMove},
        {start, "e7e8qq", NoMove},
        {start, "", NoMove},
        {start, "e2", NoMove},
        {start, "e2e", NoMove},
        {start, "i2e4", NoMove},
        {start, "e2e9", NoMove},
        {start, "E2E4", NoMove},
        {start, "e2e4 ", NoMove},
        {castle, "e1g1", 0x4106},
        {castle, "e1c1", move_make_flags(E1, C1, KindCastle)},
        {castle, "e8g8", move_make_flags(E8, G8, KindCastle)},
        {castle, "e1f1", move_make(E1, F1)},
        {rook_e1, "e1g1", move_make(E1, G1)},  // a rook two files over is a rook move
        {ep, "e5d6", move_make_flags(E5, D6, KindEnPassant)},
        {no_ep, "e5d6", move_make(E5, D6)},
        {ep, "e5e6", move_make(E5, E6)},
    };
    board_t board;
    for (const Case& c : cases) {
        setup(&board, c.fen);
        EXPECT_EQ(move_from_string(c.text, &board), c.expected) << c.fen << " " << c.text;
    }
}

TEST(Move, Chess960CastlingTextIsTheKingTakingItsRook) {
    struct Case {
        const char* fen;
        const char* text;
        int expected;
    };
    // The usual corner set-up, read below in Chess960 mode, so that e1g1 loses the castling
    // meaning it has in the test above.
    const char* corners = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* king_g1 = "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1";
    const Case cases[] = {
        {corners, "e1h1", move_make_flags(E1, H1, KindCastle)},
        {corners, "e1a1", move_make_flags(E1, A1, KindCastle)},
        {corners, "e1g1", move_make(E1, G1)},  // no castling text in Chess960
        {king_g1, "g1h1", move_make_flags(G1, H1, KindCastle)},
        {king_g1, "g1b1", move_make_flags(G1, B1, KindCastle)},
        // A rook without a right is just an own man on the square.
        {"1r4kr/8/8/8/8/8/8/1R4KR w H - 0 1", "g1b1", move_make(G1, B1)},
    };
    board_t board;
    for (const Case& c : cases) {
        // Repeats setup() by hand because that helper does not pass the Chess960 argument.
        std::memset(&board, 0, sizeof board);
        board_from_fen(&board, c.fen, true);
        const int move = move_from_string(c.text, &board);
        EXPECT_EQ(move, c.expected) << c.fen << " " << c.text;
        // The castling word stores the rook's square as its destination, so the text comes back
        // unchanged without a board.
        EXPECT_EQ(text(move), c.text);
        if (move_is_castle(move)) {
            // The destination holds the king's own rook, so an occupied square must not be enough
            // to make castling a capture.
            EXPECT_FALSE(move_is_capture(move, &board)) << c.text;
        }
    }
}

}  // namespace

#include "movegen/move_evasion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/attack.h"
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

std::string text(const list_t& list) {
    std::string out;
    for (int i = 0; i < list.length; i++) {
        char buffer[16];
        move_to_string(list.moves[i], buffer, sizeof buffer);
        if (!out.empty()) out += ' ';
        out += buffer;
    }
    return out;
}

struct evasions_t {
    std::string legal;
    std::string pseudo;
    bool exist;
};

evasions_t evasions(const char* fen) {
    auto board = from_fen(fen);
    attack_t attack;
    attack_set(&attack, board.get());
    EXPECT_GT(attack.checker_count, 0) << fen;
    list_t legal, pseudo;
    gen_legal_evasions(&legal, board.get(), &attack);
    gen_pseudo_evasions(&pseudo, board.get(), &attack);
    return {text(legal), text(pseudo), legal_evasion_exist(board.get(), &attack)};
}

TEST(Evasions, OrderKingThenCapturesThenBlocksFromTheKingOutward) {
    // Rook e6 checks along the file: king steps, the pawn takes, the knight blocks on e2, e4.
    const evasions_t e = evasions("4k3/8/4r3/3P4/8/2N5/8/R3K3 w - - 0 1");
    EXPECT_EQ(e.legal, "e1d1 e1f1 e1d2 e1f2 d5e6 c3e2 c3e4");
    EXPECT_EQ(e.pseudo, "e1d1 e1f1 e1d2 e1e2 e1f2 d5e6 c3e2 c3e4");
    EXPECT_TRUE(e.exist);
}

TEST(Evasions, KingNeverStepsStraightAwayFromTheCheckingSlider) {
    // Rook a5 checks along the rank; f5 looks safe while the king still hides it.
    const evasions_t e = evasions("8/8/8/r3K3/8/8/8/7k w - - 0 1");
    EXPECT_EQ(e.legal, "e5d4 e5e4 e5f4 e5d6 e5e6 e5f6");
    EXPECT_EQ(e.pseudo, "e5d4 e5e4 e5f4 e5d5 e5d6 e5e6 e5f6");
}

TEST(Evasions, DoubleCheckLeavesOnlyKingMoves) {
    // Rook e8 and knight d3 both check; the bishop on b5 could take the knight but may not.
    const evasions_t e = evasions("4r2k/8/8/1B6/8/3n4/8/4K3 w - - 0 1");
    EXPECT_EQ(e.legal, "e1d1 e1f1 e1d2");
    EXPECT_EQ(e.pseudo, "e1d1 e1f1 e1d2 e1e2 e1f2");
}

TEST(Evasions, TripleCheckFromAMadeUpPosition) {
    // Queen, rook and bishop all check; the record keeps two of them, yet stepping away from
    // the third (the bishop: d4e3) is not legal either.
    auto board = from_fen("3r4/b7/8/8/3K3q/8/8/7k w - - 0 1");
    list_t legal;
    gen_legal_moves(&legal, board.get());
    EXPECT_EQ(text(legal), "d4c3 d4e5");
    EXPECT_FALSE(board_is_mate(board.get()));
}

TEST(Evasions, EnPassantTakesTheCheckingPawn) {
    const evasions_t e = evasions("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    EXPECT_NE(e.legal.find("e4d3"), std::string::npos);
    EXPECT_NE(e.pseudo.find("e4d3"), std::string::npos);
    auto board = from_fen("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    list_t legal;
    gen_legal_moves(&legal, board.get());
    EXPECT_TRUE(list_contain(&legal, move_make_flags(E4, D3, KindEnPassant)));
}

TEST(Evasions, EnPassantBlocksTheCheckingLine) {
    // The queen f1 checks along the diagonal; e4xd3 en passant lands on d3, between the king
    // and the queen. The same capture with the king on the pawns' rank, where the rook h4 sees it
    // once both pawns are gone, is refused.
    const evasions_t e = evasions("8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1");
    EXPECT_EQ(e.legal, "b5a4 b5b4 b5a5 b5b6 b5c6 e4d3");
    EXPECT_NE(e.pseudo.find("e4d3"), std::string::npos);
    EXPECT_TRUE(e.exist);
    const evasions_t pinned = evasions("8/8/8/8/2kPp2R/8/8/K4Q2 b - d3 0 1");
    EXPECT_EQ(pinned.legal.find("e4d3"), std::string::npos);
    EXPECT_NE(pinned.pseudo.find("e4d3"), std::string::npos);
}

TEST(Evasions, EnPassantThatUncoversTheKingIsNotLegal) {
    // The checking pawn c5 shields the king from the bishop b6: taking it en passant would leave
    // the king attacked (a made-up position; in a game the bishop would have been giving check).
    auto board = from_fen("7k/8/1b6/2pP4/3K4/8/8/8 w - c6 0 1");
    attack_t attack;
    attack_set(&attack, board.get());
    list_t legal, pseudo;
    gen_legal_evasions(&legal, board.get(), &attack);
    gen_pseudo_evasions(&pseudo, board.get(), &attack);
    const int ep = move_make_flags(D5, C6, KindEnPassant);
    EXPECT_FALSE(list_contain(&legal, ep));
    EXPECT_TRUE(list_contain(&pseudo, ep));
    EXPECT_FALSE(pseudo_is_legal(ep, board.get()));
}

TEST(Evasions, PinnedKnightMayNotTakeTheChecker) {
    // Knight f3 checks; the knight d2 is pinned by the bishop a5. No blocks against a knight.
    const evasions_t e = evasions("4k3/8/8/b7/8/5n2/3N4/4K3 w - - 0 1");
    EXPECT_EQ(e.legal, "e1d1 e1f1 e1e2 e1f2");
    EXPECT_EQ(e.pseudo, "e1d1 e1f1 e1e2 e1f2 d2f3");
}

TEST(Evasions, PawnBlocks) {
    struct row {
        const char* fen;
        const char* legal;
    };
    const row rows[] = {
        // Double step onto the fourth rank when the square in front of the pawn is empty.
        {"8/8/8/8/K6r/8/4P3/7k w - - 0 1", "a4a3 a4b3 a4a5 a4b5 e2e4"},
        {"8/8/8/8/K6r/4n3/4P3/7k w - - 0 1", "a4a3 a4b3 a4a5 a4b5"},
        {"8/8/8/8/K6r/4P3/8/7k w - - 0 1", "a4a3 a4b3 a4a5 a4b5 e3e4"},
        // A block on the last rank promotes.
        {"K6r/4P3/8/8/8/8/8/7k w - - 0 1", "a8a7 a8b7 e7e8q e7e8n e7e8r e7e8b"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        EXPECT_EQ(evasions(r.fen).legal, r.legal);
    }
}

TEST(Evasions, MateHasNoEvasion) {
    auto board = from_fen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    attack_t attack;
    attack_set(&attack, board.get());
    list_t list;
    gen_legal_evasions(&list, board.get(), &attack);
    EXPECT_EQ(list.length, 0);
    EXPECT_FALSE(legal_evasion_exist(board.get(), &attack));
    gen_pseudo_evasions(&list, board.get(), &attack);
    EXPECT_EQ(text(list), "h8g7 h8h7 h8g8");  // without the safety test of the destinations
}

}  // namespace

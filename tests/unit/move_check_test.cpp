#include "movegen/move_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "movegen/move_gen.h"

namespace {

std::unique_ptr<board_t> from_fen(const char* fen) {
    std::unique_ptr<board_t> board(new board_t{});
    board_from_fen(board.get(), fen);
    return board;
}

std::string text(int move) {
    char buffer[16];
    move_to_string(move, buffer, sizeof buffer);
    return buffer;
}

// The moves as a sorted, space-separated text, for comparisons that ignore the order.
std::string sorted_text(const list_t& list) {
    std::multiset<std::string> moves;
    for (int i = 0; i < list.length; i++) moves.insert(text(list.moves[i]));
    std::string out;
    for (const std::string& m : moves) out += (out.empty() ? "" : " ") + m;
    return out;
}

TEST(QuietChecks, Table) {
    struct row {
        const char* fen;
        const char* checks;  // sorted
    };
    const row rows[] = {
        // The king shields its rook: every step off the rank, attacked squares included.
        {"8/8/8/8/R2K3k/8/8/2b5 w - - 0 1", "d4c3 d4c5 d4d3 d4d5 d4e3 d4e5"},
        // A bishop shielding a rook's file: all of its quiet moves.
        {"4k3/8/8/8/4B3/8/8/4R1K1 w - - 0 1",
         "e4a8 e4b1 e4b7 e4c2 e4c6 e4d3 e4d5 e4f3 e4f5 e4g2 e4g6 e4h1 e4h7"},
        // A pawn on the checking file uncovers nothing.
        {"4k3/8/8/8/4P3/8/8/K3R3 w - - 0 1", ""},
        // A push that would promote is no quiet check, discovered or not.
        {"8/R2P3k/8/8/8/8/8/K7 w - - 0 1", ""},
        {"3k4/8/4P3/8/8/8/8/K7 w - - 0 1", "e6e7"},
        // Double push from the start rank over two empty squares, single push from elsewhere.
        {"8/8/8/4k3/8/8/3P4/K7 w - - 0 1", "d2d4"},
        {"8/8/8/4k3/8/3n4/3P4/K7 w - - 0 1", ""},
        {"8/8/8/4k3/8/3P4/8/K7 w - - 0 1", "d3d4"},
        {"8/4p3/8/8/3K4/8/8/k7 b - - 0 1", "e7e5"},
        {"8/4p3/8/3K4/8/8/8/k7 b - - 0 1", "e7e6"},
        // Castling that gives check through the rook's new file; the rook's own checks.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1 h1f1 h1h8"},
        {"5k2/5p2/8/8/8/8/8/4K2R w K - 0 1", "h1h8"},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8 a1d1 e1c1"},
        {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "a8a1 a8d8 e8c8"},
        // Castling that cannot check: f1 and the emptied e1 and h1 lie on no line to the king.
        {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", "h1g1 h1h8"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8"},
        // Knight and queen checks; no captures.
        {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7 b5d6"},
        {"4k3/3p4/8/8/8/8/8/Q3K3 w - - 0 1", "a1a8 a1e5 a1h8"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        auto board = from_fen(r.fen);
        const std::uint64_t key = board->full_key;
        list_t list;
        gen_quiet_checks(&list, board.get());
        EXPECT_EQ(sorted_text(list), r.checks);
        EXPECT_EQ(board->full_key, key);
    }
}

TEST(MoveIsCheck, Table) {
    struct row {
        const char* fen;
        int move;
        bool check;
    };
    const row rows[] = {
        {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", move_make(B5, D6), true},
        {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", move_make(B5, C7), true},
        {"4k3/8/8/1N6/8/8/8/4K3 w - - 0 1", move_make(B5, A7), false},
        // A pawn push that uncovers the bishop b2.
        {"8/6k1/8/8/3P4/8/1B6/K7 w - - 0 1", move_make(D4, D5), true},
        // The pawn captures onto a square beside the king: a direct check.
        {"8/8/5k2/3p4/4P3/8/8/K7 w - - 0 1", move_make(E4, D5), false},
        {"8/8/2k5/3p4/4P3/8/8/K7 w - - 0 1", move_make(E4, D5), true},
        // Taking en passant opens the rank for the rook.
        {"8/8/8/R2Pp2k/8/8/8/K7 w - e6 0 1", move_make_flags(D5, E6, KindEnPassant), true},
        {"8/8/8/R2Pp3/7k/8/8/K7 w - e6 0 1", move_make_flags(D5, E6, KindEnPassant), false},
        // Promotions and castling are played to see.
        {"3k4/6P1/8/8/8/8/8/K7 w - - 0 1", move_make(G7, G8) | MovePromoteQueen, true},
        {"3k4/6P1/8/8/8/8/8/K7 w - - 0 1", move_make(G7, G8) | MovePromoteKnight, false},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", move_make_flags(E1, G1, KindCastle), true},
        // The king uncovers its own rook, and never checks by itself.
        {"8/8/8/8/R2K3k/8/8/8 w - - 0 1", move_make(D4, D5), true},
        {"8/8/8/8/R2K3k/8/8/8 w - - 0 1", move_make(D4, E4), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.fen) + " " + text(r.move));
        auto board = from_fen(r.fen);
        const std::uint64_t key = board->full_key;
        EXPECT_EQ(move_is_check(r.move, board.get()), r.check);
        EXPECT_EQ(board->full_key, key);
        check_info_t info;
        move_check_info_set(&info, board.get());
        EXPECT_EQ(move_check_gives_check(r.move, board.get(), &info), r.check);
    }
}

// Both check tests against the truth, playing each pseudo-legal move and asking whether the
// enemy king stands attacked, in positions full of pins, shields and lines to the king.
TEST(MoveIsCheck, AgreesWithPlaying) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "4k3/3p1n2/4p3/1B2R3/4p3/2b5/4K3/6q1 w - - 0 1",
        "1k6/8/1q6/8/1N1B4/8/1R2Q3/1K4R1 w - - 0 1",
        "3r4/2P3k1/4p3/4Rb2/3K4/8/5PB1/7Q w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        auto board = from_fen(fen);
        check_info_t info;
        move_check_info_set(&info, board.get());
        list_t list;
        gen_moves(&list, board.get());
        for (int i = 0; i < list.length; i++) {
            const int move = list.moves[i];
            SCOPED_TRACE(text(move));
            undo_t undo;
            move_do(board.get(), move, &undo);
            const bool truth = board_is_check(board.get());
            move_undo(board.get(), move, &undo);
            EXPECT_EQ(move_is_check(move, board.get()), truth);
            EXPECT_EQ(move_check_gives_check(move, board.get(), &info), truth);
        }
    }
}

}  // namespace

// Static exchange evaluation: worked exchanges, batteries, en passant, promotions and a square
// attacked by every man of one side.
#include "movegen/see.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"

namespace {

std::string board_to_fen_text(const board_t& board) {
    char buffer[FenBufferSize];
    board_to_fen(&board, buffer, sizeof(buffer));
    return buffer;
}

struct see_case {
    const char* fen;
    const char* move;
    int expected;
};

TEST(See, MoveTable) {
    const see_case cases[] = {
        // A pawn takes an undefended rook.
        {"4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", "e4d5", 500},
        // A pawn takes a knight defended once by a pawn.
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 225},
        // A queen takes a pawn defended by a pawn.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -900},
        // Quiet moves: onto a square a pawn attacks, and onto a safe one.
        {"4k3/8/8/2p5/8/1N6/8/4K3 w - - 0 1", "b3d4", -325},
        {"4k3/8/8/2p5/8/1N6/8/4K3 w - - 0 1", "b3a5", 0},
        // A king may not step into an attack, whatever it takes there.
        {"4k3/8/8/8/8/2n5/8/4K3 w - - 0 1", "e1d1", -10000},
        {"4k3/8/8/8/8/1n6/3p4/4K3 w - - 0 1", "e1d2", 100 - 10000},
        // Battery: the rook behind joins when the front rook has taken.
        {"3rk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 500},
        // An enemy rook behind the mover recaptures through the square it left.
        {"3k4/8/8/3p4/3R4/8/7K/3r4 w - - 0 1", "d4d5", 100 - 500},
        // En passant wins the pawn although the destination is empty...
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
        // ...and a rook behind the captured pawn joins the exchange.
        {"4k3/8/8/3pP3/8/8/3r4/4K3 w - d6 0 1", "e5d6", 0},
        // Promotions: to an empty square, with a capture, and a recapture that promotes.
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", 900},
        {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7d8q", 1400},
        {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7d8n", 500 + 225},
        {"4k3/8/8/8/8/8/4p3/R2n2K1 w - - 0 1", "a1d1", 325 - 1400},
        // Black's point of view.
        {"4k3/8/8/4p3/3P4/8/8/4K3 b - - 0 1", "e5d4", 100},
        {"4k3/8/8/4p3/3P4/2P5/8/4K3 b - - 0 1", "e5d4", 0},
    };
    for (const see_case& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        const int move = move_from_string(c.move, &board);
        ASSERT_NE(move, NoMove) << c.fen << " " << c.move;
        EXPECT_EQ(see_move(move, &board), c.expected) << c.fen << " " << c.move;
    }
}

TEST(See, SquareTable) {
    struct square_case {
        const char* fen;
        int square;
        int colour;
        int expected;
    } cases[] = {
        // Nothing attacks: 0, never negative.
        {"4k3/8/8/3r4/8/8/8/4K3 w - - 0 1", D5, 0, 0},
        // A knight takes a rook defended by a pawn: 500 - 325.
        {"4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1", D5, 0, 175},
        // A defended pawn is not worth taking with the queen: the colour stops at 0.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", D5, 0, 0},
        // The king itself on the square.
        {"8/8/8/3k4/4P3/8/8/4K3 b - - 0 1", D5, 0, 10000},
        // A knight defended by a rook, attacked by two pawns: it falls for nothing.
        {"3rk3/8/8/3n4/2P1P3/8/8/4K3 w - - 0 1", D5, 0, 325},
    };
    for (const square_case& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        EXPECT_EQ(see_square(&board, c.square, c.colour), c.expected) << c.fen;
    }
}

// All sixteen black men (the king and fifteen promoted pieces) attack e5 directly: more than the
// fifteen squares a list that left no room for the king could hold. The exchange must read all
// of them without spilling over the other colour's list. White's rook behind the black queen on
// e4 cannot recapture until that queen has taken, so the rook on e5 is simply won.
TEST(See, EveryManOfOneSideAttacksTheSquare) {
    const char* fen = "8/3n1n2/2nbqbn1/3rRr2/2nkqqn1/3n1n2/8/K3R3 b - - 0 1";
    board_t board;
    board_from_fen(&board, fen);
    ASSERT_EQ(board.piece_count[1], 16);
    EXPECT_EQ(see_square(&board, E5, 1), 500);
    EXPECT_EQ(see_move(move_from_string("d7e5", &board), &board), 500);
    EXPECT_EQ(see_move(move_from_string("e6e5", &board), &board), 500);
}

// A second way to the same numbers: play the exchange out on a copy of the board with the
// move maker, always recapturing with the cheapest man (a pawn reaching the last rank becomes a
// queen), each side free to stop. Men that have captured really leave their squares here, so
// every hidden attacker appears by itself.
int exchange_by_moves(board_t* board, int to, int target_value) {
    list_t list;
    gen_captures(&list, board);
    int best = NoMove;
    for (int i = 0; i < list.length; i++) {
        const int move = list.moves[i];
        if (move_to(move) != to || move_is_en_passant(move)) continue;
        if (move_is_promote(move) &&
            move_promote(move) != (QueenBits | piece_colour_flag(board->side_to_move))) {
            continue;
        }
        if (best == NoMove || board->contents[move_from(move)] < board->contents[move_from(best)]) {
            best = move;
        }
    }
    if (best == NoMove) return 0;
    if (target_value == 10000) return 10000;
    int value = ValuePiece[board->contents[move_from(best)]];
    if (move_is_promote(best)) {
        target_value += 900;
        value = 1000;
    }
    undo_t undo;
    move_do(board, best, &undo);
    const int gain = target_value - exchange_by_moves(board, to, value);
    move_undo(board, best, &undo);
    return gain > 0 ? gain : 0;
}

int see_by_moves(board_t* board, int move) {
    const int to = move_to(move);
    int gain = ValuePiece[move_capture(move, board)];
    int moving = ValuePiece[board->contents[move_from(move)]];
    if (move_is_promote(move)) {
        gain += ValuePiece[move_promote(move)] - 100;
        moving = ValuePiece[move_promote(move)];
    }
    undo_t undo;
    move_do(board, move, &undo);
    const int answer = exchange_by_moves(board, to, moving);
    move_undo(board, move, &undo);
    return gain - answer;
}

// Every legal capture and promotion of positions from seeded random games. Knights and bishops
// are both worth 325, so whichever of two equal men takes first the value stays the same.
TEST(See, AgreesWithTheExchangePlayedOut) {
    std::mt19937 rng(5);
    int compared = 0;
    for (int game = 0; game < 120; game++) {
        board_t board;
        board_from_fen(&board,
                       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        if (game % 2 == 1)
            board_from_fen(&board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < 60; ply++) {
            list_t list;
            gen_legal_moves(&list, &board);
            if (list.length == 0) break;
            for (int i = 0; i < list.length; i++) {
                const int move = list.moves[i];
                if (!move_is_tactical(move, &board)) continue;
                board_t copy = board;
                EXPECT_EQ(see_move(move, &board), see_by_moves(&copy, move))
                    << board_to_fen_text(board) << " " << move;
                compared++;
            }
            undo_t undo;
            move_do(&board, list.moves[rng() % static_cast<unsigned>(list.length)], &undo);
        }
    }
    EXPECT_GT(compared, 1000);
}

// The sign test takes short cuts that must never change the answer: every pseudo-legal move
// (quiet ones, king moves and those onto the last ranks included) of positions from seeded random
// games, compared with the full exchange.
TEST(See, LosingTestAgreesWithTheFullExchange) {
    const char* starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    std::mt19937 rng(11);
    int losing = 0;
    int compared = 0;
    for (int game = 0; game < 90; game++) {
        board_t board;
        board_from_fen(&board, starts[game % 3]);
        for (int ply = 0; ply < 80; ply++) {
            list_t list;
            gen_moves(&list, &board);
            for (int i = 0; i < list.length; i++) {
                const int move = list.moves[i];
                const bool expected = see_move(move, &board) < 0;
                EXPECT_EQ(see_is_losing(move, &board), expected)
                    << board_to_fen_text(board) << " " << move;
                losing += expected ? 1 : 0;
                compared++;
            }
            gen_legal_moves(&list, &board);
            if (list.length == 0) break;
            undo_t undo;
            move_do(&board, list.moves[rng() % static_cast<unsigned>(list.length)], &undo);
        }
    }
    EXPECT_GT(losing, 1000);
    EXPECT_GT(compared - losing, 1000);
}

}  // namespace

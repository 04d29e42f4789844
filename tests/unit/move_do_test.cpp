// Making and unmaking moves: exact restoration of the board, the incremental fields against
// the same fields rebuilt from scratch over whole games, castling rights, en passant, promotions,
// the null move, and the key history over a game longer than the history holds.
#include "board/move_do.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_legal.h"

namespace {

const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Boards are large; tests keep them on the heap, zeroed, so that unused key-history slots and
// padding compare equal byte for byte.
std::unique_ptr<board_t> make_board(const char* fen) {
    std::unique_ptr<board_t> board(new board_t);
    std::memset(board.get(), 0, sizeof(board_t));
    board_from_fen(board.get(), fen);
    return board;
}

std::string fen_of(const board_t* board) {
    char buffer[FenBufferSize];
    board_to_fen(board, buffer, sizeof(buffer));
    return buffer;
}

int parse(const char* text, const board_t* board) {
    int move = move_from_string(text, board);
    EXPECT_NE(move, NoMove) << text;
    return move;
}

std::vector<std::string> words(const char* text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string w; in >> w;) result.push_back(w);
    return result;
}

// Compares every incremental field of the board with a board set up from scratch from the same
// position (through its FEN, so the en-passant square is judged afresh as well). Lists are
// compared as sets, since their order follows the game; the order rules are checked on their
// own. Returns an empty text when everything agrees.
std::string check_against_scratch(const board_t* b) {
    std::ostringstream err;
    auto scratch = make_board(fen_of(b).c_str());
    const board_t* s = scratch.get();

    if (std::memcmp(b->contents, s->contents, sizeof(b->contents)) != 0) err << "contents ";
    if (b->side_to_move != s->side_to_move) err << "side ";
    if (b->castle_rights != s->castle_rights) err << "rights ";
    if (b->en_passant != s->en_passant) err << "en_passant ";
    if (b->full_key != s->full_key || b->full_key != hash_key(b)) err << "full_key ";
    if (b->pawn_only_key != s->pawn_only_key) err << "pawn_key ";
    if (b->material_sig != s->material_sig) err << "material_sig ";
    if (b->pst_opening != s->pst_opening || b->pst_opening != board_opening(b)) err << "opening ";
    if (b->pst_endgame != s->pst_endgame || b->pst_endgame != board_endgame(b)) err << "endgame ";
    if (b->man_count != s->man_count) err << "man_count ";
    if (std::memcmp(b->kind_count, s->kind_count, 12 * sizeof(int)) != 0) err << "kind_count ";
    if (std::memcmp(b->pawn_ranks, s->pawn_ranks, sizeof(b->pawn_ranks)) != 0) err << "ranks ";

    for (int colour = 0; colour < 2; colour++) {
        if (b->material_sum[colour] != s->material_sum[colour]) err << "material_sum ";
        if (b->piece_count[colour] != s->piece_count[colour]) err << "piece_count ";
        if (b->pawn_count[colour] != s->pawn_count[colour]) err << "pawn_count ";
        const int* lists[2][2] = {{b->piece_list[colour], s->piece_list[colour]},
                                  {b->pawn_list[colour], s->pawn_list[colour]}};
        const int counts[2] = {b->piece_count[colour], b->pawn_count[colour]};
        for (int l = 0; l < 2; l++) {
            std::set<int> mine(lists[l][0], lists[l][0] + counts[l]);
            std::set<int> theirs(lists[l][1], lists[l][1] + counts[l]);
            if (mine != theirs) err << "list " << colour << "/" << l << " ";
            if (lists[l][0][counts[l]] != NoSquare) err << "terminator ";
            for (int i = 0; i < counts[l]; i++) {
                if (b->list_index[lists[l][0][i]] != i) err << "list_index ";
            }
        }
        // King first, then non-increasing strength.
        const int* list = b->piece_list[colour];
        if (!piece_is_king(b->contents[list[0]])) err << "king_first ";
        for (int i = 2; i < b->piece_count[colour]; i++) {
            if (PieceOrder[b->contents[list[i]]] > PieceOrder[b->contents[list[i - 1]]])
                err << "order ";
        }
    }
    int listed = 0;
    for (int sq = 0; sq < 256; sq++) listed += b->list_index[sq] >= 0;
    if (listed != b->man_count) err << "stray_list_index ";
    return err.str();
}

// Makes the move, checks that taking it back restores every byte, and makes it again.
void play_checked(board_t* board, int move, undo_t* undo) {
    std::unique_ptr<board_t> before(new board_t);
    std::memcpy(before.get(), board, sizeof(board_t));
    move_do(board, move, undo);
    std::unique_ptr<board_t> after(new board_t);
    std::memcpy(after.get(), board, sizeof(board_t));
    move_undo(board, move, undo);
    EXPECT_EQ(std::memcmp(board, before.get(), sizeof(board_t)), 0);
    std::memcpy(board, after.get(), sizeof(board_t));
}

TEST(MoveDo, UndoRestoresEveryByte) {
    struct Case {
        const char* fen;
        const char* move;
    };
    const Case cases[] = {
        {Start, "e2e4"},
        {Start, "g1f3"},
        {"r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 4 8", "e4d5"},  // capture
        {"r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 4 8", "f3e5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},  // en passant
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3"},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q"},  // promotion
        {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n"},  // with capture
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1r"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2b1b"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},  // castling
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8"},  // rights
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2"},
        {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4"},  // sets e3
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "c4f7"},
    };
    undo_t undo;
    for (const Case& c : cases) {
        auto board = make_board(c.fen);
        play_checked(board.get(), parse(c.move, board.get()), &undo);
        EXPECT_EQ(check_against_scratch(board.get()), "") << c.fen << " " << c.move;
    }
}

TEST(MoveDo, KeysAndEnPassantSquare) {
    auto board = make_board(Start);
    undo_t undo;
    move_do(board.get(), parse("e2e4", board.get()), &undo);
    EXPECT_EQ(board->en_passant, NoSquare);  // no black pawn beside e4
    EXPECT_EQ(board->full_key, 0x823C9B50FD114196ULL);
    EXPECT_EQ(board->full_key, hash_key(board.get()));
    EXPECT_EQ(board->pawn_only_key, hash_pawn_key(board.get()));
    EXPECT_EQ(board->material_sig, hash_material_key(board.get()));
    EXPECT_EQ(board->key_stack_size, 1);
    EXPECT_EQ(board->key_history[0], 0x463B96181691FC9CULL);

    undo_t u[3];
    const char* rest[] = {"d7d5", "e4e5", "f7f5"};
    for (int i = 0; i < 3; i++) move_do(board.get(), parse(rest[i], board.get()), &u[i]);
    EXPECT_EQ(board->en_passant, F6);
    EXPECT_EQ(board->full_key, hash_key(board.get()));
    EXPECT_EQ(check_against_scratch(board.get()), "");
}

TEST(MoveDo, CastlingRights) {
    undo_t u1, u2, u3;
    // A bishop takes the rook on h8: black loses the king side for good.
    auto board = make_board("r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1");
    move_do(board.get(), parse("b2h8", board.get()), &u1);
    EXPECT_EQ(board->castle_rights, 1 | 2 | 8);
    EXPECT_EQ(check_against_scratch(board.get()), "");

    // The h1 rook leaves and comes back: the right does not return.
    board = make_board("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    move_do(board.get(), parse("h1h2", board.get()), &u1);
    move_do(board.get(), parse("a8b8", board.get()), &u2);
    move_do(board.get(), parse("h2h1", board.get()), &u3);
    EXPECT_EQ(board->castle_rights, 2 | 4);
    EXPECT_EQ(check_against_scratch(board.get()), "");

    // Castling moves the rook and drops both rights of the side.
    board = make_board("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    move_do(board.get(), parse("e8c8", board.get()), &u1);
    EXPECT_EQ(board->contents[D8], BlackRook);
    EXPECT_EQ(board->contents[A8], Vacant);
    EXPECT_EQ(board->contents[C8], BlackKing);
    EXPECT_EQ(board->castle_rights, 1 | 2);
    EXPECT_EQ(check_against_scratch(board.get()), "");
}

TEST(MoveDo, PromotedPieceTakesItsPlaceInTheList) {
    undo_t undo;
    // King, queen, two rooks and a bishop: a new knight goes last.
    auto board = make_board("4k3/1P6/8/8/8/8/8/RB1QK2R w - - 0 1");
    move_do(board.get(), parse("b7b8n", board.get()), &undo);
    EXPECT_EQ(board->piece_count[White], 6);
    EXPECT_EQ(board->piece_list[White][5], B8);
    EXPECT_EQ(check_against_scratch(board.get()), "");

    // A new queen goes right behind the king and the queen already there.
    board = make_board("4k3/1P6/8/8/8/8/8/RB1QK2R w - - 0 1");
    move_do(board.get(), parse("b7b8q", board.get()), &undo);
    const int expected[] = {E1, D1, B8, A1, H1, B1, NoSquare};
    for (int i = 0; i < 7; i++) EXPECT_EQ(board->piece_list[White][i], expected[i]) << i;
    EXPECT_EQ(board->last_capture_to, B8);
    EXPECT_EQ(board->halfmove_clock, 0);
    EXPECT_EQ(check_against_scratch(board.get()), "");
}

TEST(MoveDo, EnPassantCapture) {
    auto board = make_board("4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 1");
    undo_t undo;
    move_do(board.get(), parse("e5d6", board.get()), &undo);
    EXPECT_EQ(board->contents[D5], Vacant);
    EXPECT_EQ(board->contents[D6], WhitePawn);
    EXPECT_EQ(board->last_capture_to, D6);
    EXPECT_EQ(board->halfmove_clock, 0);
    EXPECT_TRUE(undo.had_capture);
    EXPECT_EQ(undo.taken_square, D5);
    EXPECT_EQ(check_against_scratch(board.get()), "");
}

TEST(MoveDo, NullMove) {
    auto board = make_board("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 5 1");
    ASSERT_EQ(board->en_passant, E3);
    std::unique_ptr<board_t> before(new board_t);
    std::memcpy(before.get(), board.get(), sizeof(board_t));

    undo_t undo;
    move_do_null(board.get(), &undo);
    EXPECT_EQ(board->side_to_move, White);
    EXPECT_EQ(board->en_passant, NoSquare);
    EXPECT_EQ(board->halfmove_clock, 0);
    EXPECT_EQ(board->castle_rights, 15);
    EXPECT_EQ(board->last_capture_to, NoSquare);
    EXPECT_EQ(board->full_key, hash_key(board.get()));
    EXPECT_EQ(board->full_key, before->full_key ^ hash_turn_key(White) ^ hash_ep_key(E3));
    EXPECT_EQ(board->pawn_only_key, before->pawn_only_key);
    EXPECT_EQ(board->key_stack_size, before->key_stack_size + 1);

    move_undo_null(board.get(), &undo);
    EXPECT_EQ(std::memcmp(board.get(), before.get(), sizeof(board_t)), 0);
}

// Whole games, each position checked against a board set up from scratch and each move taken
// back and made again; the final position is the one the chess.js rules library reached with
// the same moves. The games contain castling on both sides for both colours, en-passant
// captures by both colours, promotions to queen, rook and bishop, and a capturing promotion.
struct Game {
    const char* moves;
    const char* final_fen;
};

const Game Games[] = {
    {"c2c4 c7c6 d2d4 d7d5 d1c2 e7e6 g1f3 b7b6 c1g5 d8d7 e2e3 c8a6 b1d2 a6b7 g5f4 g8e7 h2h4 "
     "f7f6 e3e4 b8a6 f1e2 a6b4 c2b1 e7g6 f4g3 f8d6 a2a3 f6f5 e4e5 f5f4 g3h2 d6e7 h4h5 b6b5 "
     "c4b5 e8g8 h2g1 b4c2 b1c2 g6e5 a1c1 e5f3 e1d1 f3d2 b5c6 b7c6 c2c6 d7c6 c1c6 d2e4 c6e6 "
     "e7d6 h5h6 f8c8 e2a6 c8c6 a6b7 c6c4 e6d6 c4d4 d1c1 g7h6 d6c6 a8e8 f2f3 e4g3 g1f2 d4c4 "
     "c6c4 d5c4 h1e1 e8e1 f2e1 g8f8 b7a6 g3f1 a3a4 f1e3 g2g4 f4g3 a6b7 e3f1 c1d1 c4c3 d1c1 "
     "f8e7 b2b4 g3g2 e1f2 f1g3 f2a7 h6h5 c1c2 h5h4 a4a5 e7f6 a5a6 h4h3 a7d4 f6e7 d4g1 e7f6 "
     "g1d4 f6g6 a6a7 h3h2 a7a8q g6f7 a8d8 g3e4 d8c7 f7e6 f3e4 h7h6 c7e5 e6d7 e5h2 d7e7 h2h6 "
     "e7d7 h6f6 d7c7 f6e7 c7b8 c2c3 g2g1r e7d6 b8b7 d6d7 b7b8 d7e8 b8c7 e8f7 c7d6 f7d5 d6e7 "
     "d5c5 e7d8 c5d5 d8e7 d4g1 e7e8 g1a7 e8e7 a7b6 e7f6 d5d6 f6f7 e4e5 f7g8 b4b5 g8h7 e5e6 "
     "h7g8 d6d8 g8h7 b6d4 h7h6 e6e7 h6g5 e7e8q g5g4 e8e4 g4h5 e4e8 h5g4 e8e4 g4g3 d8h4 ",
     "8/8/8/1P6/3BQ2Q/2K3k1/8/8 b - - 8 1"},
    {"g2g3 c7c5 g1f3 g8f6 c2c4 g7g6 b1c3 d7d5 d2d4 b8c6 d4c5 c8e6 f1g2 d5d4 c3b5 e6c4 b5d4 "
     "f8g7 c1d2 c4d5 d2e3 f6g4 d4c6 g4e3 c6d8 e3d1 d8f7 d1b2 f7h8 g7h8 e1g1 e8c8 f3g5 b2a4 "
     "a1c1 a4c3 c1c2 a7a5 c5c6 b7b6 c6c7 d8d6 g2d5 d6d5 h2h4 d5c5 g1g2 h7h6 g5e6 c5c6 e6d8 "
     "c6c4 c2d2 c4e4 f2f3 e4e2 g2h1 e2d2 f1e1 d2d1 e1f1 g6g5 f1d1 g5h4 d1e1 c8c7 d8f7 h8f6 "
     "e1c1 c7b7 c1c2 b6b5 h1g2 b5b4 f7h6 a5a4 g3g4 b7b6 h6f7 c3a2 c2c8 b4b3 c8e8 b3b2 g4g5 "
     "a2b4 g5f6 b4c6 f7d6 b2b1q f6f7 b1c2 g2f1 h4h3 f7f8q c2d1 f1f2 d1d6 f8g7 a4a3 f2g1 d6d1 "
     "g1h2 d1b1 e8e7 b1b2 g7b2 b6c5 b2a3 c5b5 e7b7 b5c4 a3c1 c4d3 c1c6 d3e2 b7b2 e2e3 c6e4 ",
     "8/8/8/8/4Q3/4kP1p/1R5K/8 b - - 4 1"},
    {"c2c4 c7c6 d2d4 g8f6 d1c2 d7d5 e2e3 a7a6 b1c3 d5c4 g2g3 e7e6 f1g2 f6d5 a2a3 b8d7 g1f3 "
     "f8e7 f3d2 e8g8 d2c4 a6a5 c3e2 b7b5 c4e5 d7e5 e3e4 e5g6 h2h4 d5b6 h4h5 g6h8 c1f4 f7f6 "
     "e4e5 c8d7 a1d1 h8f7 h5h6 g7g5 e5f6 g5f4 g2e4 f7g5 f6e7 d8b8 e7f8q g8f8 c2c5 f8f7 f2f3 "
     "b8g8 g3f4 g5e4 c5b6 g8g2 h1f1 e4g3 e2g3 g2g3 e1d2 b5b4 d2e3 a8g8 b6a7 f7e8 f1g1 e8e7 "
     "a7c5 e7f7 c5e5 g3g1 d1g1 g8g6 e5g7 g6g7 g1g5 g7g6 a3a4 f7f6 g5c5 g6h6 c5a5 b4b3 e3d2 "
     "h6h3 a5a7 h3h2 d2c3 d7c8 c3b3 h2h5 a7a8 c8d7 b3c4 h5h1 a4a5 h1b1 c4b3 b1a1 b3c4 f6e7 "
     "c4c5 h7h6 c5b6 h6h5 b6c7 d7e8 a5a6 h5h4 b2b4 a1a2 c7b7 h4h3 f4f5 h3h2 f3f4 e8h5 a8c8 "
     "h5f3 c8c7 e7d8 c7h7 e6f5 h7h8 d8d7 h8h7 d7e8 b7c7 c6c5 b4b5 c5d4 h7h2 a2h2 a6a7 h2h7 "
     "c7c8 h7a7 b5b6 a7e7 c8b8 e8d8 b6b7 e7b7 b8a8 b7b2 a8a7 d8d7 a7a6 f3d5 a6a7 d5c4 a7a8 "
     "c4e6 a8a7 d7c7 a7a8 b2a2 ",
     "K7/2k5/4b3/5p2/3p1P2/8/r7/8 w - - 14 1"},
    {"a2a3 e7e5 d2d4 e5e4 d4d5 f8c5 c2c3 a7a5 c3c4 g8f6 c1g5 d7d6 g5h4 e8g8 e2e3 b8d7 b1c3 "
     "d8e8 g1e2 d7e5 e2d4 f6g4 h2h3 g4h6 c3b5 c5b6 h4g3 a5a4 b5c3 b6a5 d1d2 f7f5 e1c1 e5d7 "
     "f2f4 e8g6 g3h4 f8e8 d4e6 d7f6 e6d4 g8h8 c1b1 c8d7 d2c1 h6g8 h1g1 g6h5 h4f6 a5c3 g2g4 "
     "h5f7 f6g7 f7g7 c1c3 c7c5 d5c6 b7c6 f1e2 e8b8 c4c5 g8e7 c3c1 f5g4 c5d6 e7f5 h3g4 f5e3 "
     "c1e3 c6c5 f4f5 g7e5 g1h1 d7c6 b1a1 a8a5 e3c3 c5d4 d1d4 b8b3 d6d7 b3a3 a1b1 c6d7 b2a3 "
     "a5a8 h1h7 h8g8 e2c4 d7e6 d4d8 g8h7 c3h3 h7g7 d8a8 e5f5 a8a7 f5f7 h3c3 g7g6 c3e3 f7a7 "
     "e3a7 e6g4 c4d5 g4f5 b1c1 g6g5 a7d4 g5f4 c1d2 f5g6 d4a4 f4e5 d5b7 e5f6 a4d1 f6e7 d1g4 "
     "e7f6 g4g1 g6f5 a3a4 f6e7 g1g5 e7f8 g5f5 f8g8 b7e4 g8g7 d2e3 g7g8 e4d5 g8g7 a4a5 g7h6 "
     "a5a6 h6g7 e3d4 g7h8 f5h7 h8h7 d4c5 h7g7 c5d4 g7h7 d5e4 h7h8 e4c6 h8g8 d4c5 g8f8 c6h1 "
     "f8e7 h1f3 e7f6 c5b4 f6g6 b4a5 g6h7 f3d5 h7h6 a6a7 h6g6 a5a4 g6g5 d5f3 g5h6 a4b5 h6g6 "
     "b5c4 g6g7 c4c5 g7f6 f3a8 f6g5 a8f3 g5f6 c5d4 f6e7 d4e5 e7f7 f3g2 f7g6 g2c6 g6g5 e5d5 "
     "g5f4 c6a8 f4g4 d5c6 g4g3 c6d7 g3g4 a8d5 g4f4 d5c4 f4g3 c4d5 g3f2 d5g8 f2f1 g8h7 f1e1 "
     "h7d3 e1d1 d3f1 d1e1 f1h3 e1f2 h3f5 f2f1 f5h3 f1e2 h3f1 e2d1 d7c7 d1c1 f1d3 c1d2 c7b7 "
     "d2e3 d3e4 e3d4 e4f5 d4e3 b7c6 e3d2 f5h3 d2c3 c6b6 c3b3 h3e6 b3a4 e6a2 a4b4 a2g8 b4c3 "
     "b6a5 c3c2 a5b5 c2b2 g8h7 b2b3 b5a5 b3b2 h7e4 b2b3 e4h1 b3c3 h1a8 c3d4 a8d5 d4e3 d5g8 "
     "e3d3 g8h7 d3e3 a5b5 e3f2 b5b4 f2g2 a7a8q g2f2 b4b5 f2f1 a8f3 f1e1 f3f8 e1e2 f8f6 e2e1 "
     "f6f8 e1e2 h7e4 e2e1 f8f4 e1d1 f4f2 d1c1 b5c4 c1d1 c4b5 d1c1 f2c2 ",
     "8/8/8/1K6/4B3/8/2Q5/2k5 b - - 22 1"},
    {"c2c4 g8f6 b1c3 d7d5 d2d4 e7e6 g1f3 h7h6 c1f4 c7c5 c3b5 d8a5 d1d2 a5d2 f4d2 b8a6 e2e3 "
     "c5d4 b5d4 a6c7 a2a3 f8e7 h2h4 f6e4 d2b4 e7f6 f3d2 b7b6 a1c1 e4d2 e1d2 c8d7 c4c5 e8d8 "
     "c5c6 f6d4 e3d4 a7a5 b4d6 d7e8 h1h3 a8c8 h3b3 b6b5 f1e2 h6h5 e2b5 c8b8 b5a4 b8b3 d2c2 "
     "b3b8 b2b4 d8c8 c2d2 f7f6 d6h2 a5b4 c1b1 b4b3 f2f3 b8a8 b1b3 e6e5 b3b4 a8a6 d4e5 a6a4 "
     "b4a4 f6f5 e5e6 g7g5 h2e5 h8g8 g2g4 e8c6 a4a7 c7b5 a7h7 f5g4 a3a4 g4f3 a4b5 c6b5 d2e3 "
     "d5d4 e3f3 g5h4 e5d4 g8e8 h7h5 b5e2 f3f4 e8f8 f4g5 e2h5 d4e5 h5d1 e5h2 h4h3 g5h4 d1a4 "
     "h4h3 f8h8 h3g4 h8h2 g4f4 a4e8 f4g5 h2a2 g5f5 e8g6 f5e5 c8c7 e5f4 a2f2 f4e3 f2c2 e6e7 "
     "c2c6 e7e8b c6a6 e8b5 a6a1 e3f4 a1a5 b5c6 c7c6 f4g3 c6c5 g3f2 c5d5 f2f3 g6e4 f3g3 d5e5 "
     "g3h3 e5f4 h3h4 a5a7 h4h3 a7h7 ",
     "8/7r/8/8/4bk2/7K/8/8 w - - 14 1"},
};

TEST(MoveDo, WholeGamesStayConsistent) {
    for (const Game& game : Games) {
        auto board = make_board(Start);
        std::vector<std::string> moves = words(game.moves);
        std::vector<undo_t> undos(moves.size());
        for (std::size_t i = 0; i < moves.size(); i++) {
            int move = parse(moves[i].c_str(), board.get());
            play_checked(board.get(), move, &undos[i]);
            ASSERT_TRUE(board_is_legal(board.get())) << moves[i];
            ASSERT_EQ(check_against_scratch(board.get()), "") << "ply " << i + 1 << " " << moves[i];
        }
        EXPECT_EQ(fen_of(board.get()), game.final_fen);
    }
}

// Knights shuffling out and back for 5,000 plies, longer than the key history. The history
// must stay inside the board record, keep the recent positions for the repetition test, and
// the whole game must still unwind to the start position.
TEST(MoveDo, KeyHistoryWindowOverALongGame) {
    struct Guarded {
        board_t board;
        std::uint64_t guard[64];
    };
    std::unique_ptr<Guarded> g(new Guarded);
    std::memset(g.get(), 0, sizeof(Guarded));
    for (std::uint64_t& x : g->guard) x = 0x5A5A5A5A5A5A5A5AULL;
    board_t* board = &g->board;
    board_from_fen(board, Start);
    std::unique_ptr<board_t> start(new board_t);
    std::memcpy(start.get(), board, sizeof(board_t));

    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    const int plies = 5000;
    std::vector<undo_t> undos(plies);
    std::vector<int> played(plies);
    for (int i = 0; i < plies; i++) {
        played[i] = parse(cycle[i % 4], board);
        move_do(board, played[i], &undos[i]);
        ASSERT_LE(board->key_stack_size, KeyHistorySize);
        // Every position of the shuffle stood on the board four plies earlier.
        if (i >= 3) {
            ASSERT_EQ(board->key_history[board->key_stack_size - 4], board->full_key) << i;
        }
        ASSERT_EQ(board->key_history[board->key_stack_size - 1], undos[i].saved_full_key) << i;
    }
    EXPECT_EQ(board->halfmove_clock, plies);
    for (std::uint64_t x : g->guard) EXPECT_EQ(x, 0x5A5A5A5A5A5A5A5AULL);

    // Take back the last moves: the history stays in step with the positions.
    for (int i = plies - 1; i >= plies - 8; i--) {
        move_undo(board, played[i], &undos[i]);
        ASSERT_EQ(board->key_history[board->key_stack_size - 1],
                  i > 0 ? undos[i - 1].saved_full_key : 0)
            << i;
    }
    for (int i = plies - 9; i >= 0; i--) move_undo(board, played[i], &undos[i]);
    EXPECT_EQ(std::memcmp(board, start.get(), sizeof(board_t)), 0);
    for (std::uint64_t x : g->guard) EXPECT_EQ(x, 0x5A5A5A5A5A5A5A5AULL);

    // Null moves push onto the same history.
    for (int i = 0; i < plies; i++) {
        move_do_null(board, &undos[i]);
        ASSERT_LE(board->key_stack_size, KeyHistorySize);
    }
    for (std::uint64_t x : g->guard) EXPECT_EQ(x, 0x5A5A5A5A5A5A5A5AULL);
}

// A repetition that happens just as the full history drops its older half is still found.
TEST(MoveDo, RepetitionAcrossTheHistoryWindow) {
    auto board = make_board(Start);
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    undo_t undo;
    int ply = 0;
    for (; ply < KeyHistorySize - 2; ply++) {
        move_do(board.get(), parse(cycle[ply % 4], board.get()), &undo);
    }
    // Knights on f3 and f6; the pawn move restarts the clock, and the knights then go back and
    // return, so the position after e2e4 comes again four plies later. The history is full at the
    // third of these moves.
    const char* tail[5] = {"e2e4", "f6g8", "f3g1", "g8f6", "g1f3"};
    for (int i = 0; i < 5; i++) {
        move_do(board.get(), parse(tail[i], board.get()), &undo);
        EXPECT_EQ(board_is_repetition(board.get()), i == 4) << tail[i];
        EXPECT_LE(board->key_stack_size, KeyHistorySize);
    }
    EXPECT_EQ(board->halfmove_clock, 4);
    EXPECT_LT(board->key_stack_size, KeyHistorySize);
}

std::unique_ptr<board_t> make_board_960(const char* fen) {
    std::unique_ptr<board_t> board(new board_t);
    std::memset(board.get(), 0, sizeof(board_t));
    board_from_fen(board.get(), fen, true);
    return board;
}

TEST(MoveDo, Chess960Castling) {
    struct Case {
        const char* fen;
        const char* move;
        const char* after;  // the FEN reached
    };
    const Case cases[] = {
        // The king stands still and the rook comes to f1.
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1h1", "1r4kr/8/8/8/8/8/8/1R3RK1 b kq - 1 1"},
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1b1", "1r4kr/8/8/8/8/8/8/2KR3R b kq - 1 1"},
        // King and rook change places.
        {"5k1r/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "5k1r/8/8/8/8/8/8/5RK1 b - - 1 1"},
        // The king lands where the rook stood.
        {"rk5r/8/8/8/8/8/8/RK5R b KQkq - 0 1", "b8a8", "2kr3r/8/8/8/8/8/8/RK5R w KQ - 1 1"},
        // Moving a rook ends its own right only; taking one ends the other side's.
        {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "b1b8", "1R4kr/8/8/8/8/8/8/6KR b Kk - 0 1"},
    };
    undo_t undo;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = make_board_960(c.fen);
        play_checked(board.get(), parse(c.move, board.get()), &undo);
        EXPECT_EQ(fen_of(board.get()), c.after);
        auto fresh = make_board_960(c.after);
        EXPECT_EQ(board->full_key, fresh->full_key);
        EXPECT_EQ(board->full_key, hash_key(board.get()));
        EXPECT_EQ(board->pst_opening, board_opening(board.get()));
        EXPECT_EQ(board->pst_endgame, board_endgame(board.get()));
        for (int colour = 0; colour < 2; colour++) {
            const int* list = board->piece_list[colour];
            for (int i = 0; i < board->piece_count[colour]; i++) {
                EXPECT_EQ(board->list_index[list[i]], i);
                EXPECT_NE(board->contents[list[i]], Vacant);
            }
        }
    }
}

// Plays every legal move plies deep, checking before each move that move_do_key names the key
// move_do will give, and before the first that move_do_null_key names the null move's. Returns the
// number of moves checked.
long check_move_keys(board_t* board, int plies, const char* fen) {
    if (plies == 0) return 0;
    undo_t undo;
    const std::uint64_t null_key = move_do_null_key(board);
    move_do_null(board, &undo);
    EXPECT_EQ(board->full_key, null_key) << fen << " null move";
    move_undo_null(board, &undo);
    list_t list;
    gen_legal_moves(&list, board);
    long checked = 0;
    for (int i = 0; i < list.length; i++) {
        const int move = list.moves[i];
        const std::uint64_t key = move_do_key(board, move);
        move_do(board, move, &undo);
        EXPECT_EQ(board->full_key, key) << fen << " move " << move << " at depth " << plies;
        checked += 1 + check_move_keys(board, plies - 1, fen);
        move_undo(board, move, &undo);
    }
    return checked;
}

}  // namespace

// Two plies from positions with castling on both wings (standard and Chess960, the king landing
// on its rook's square), en passant, promotions with and without capture, and rooks taken on
// their home squares.
TEST(MoveDo, MoveKeyIsTheKeyAfterTheMove) {
    struct Case {
        const char* fen;
        bool chess960;
    };
    const Case cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", false},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true},
        {"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", true},
    };
    long checked = 0;
    for (const Case& c : cases) {
        std::unique_ptr<board_t> board(new board_t);
        std::memset(board.get(), 0, sizeof(board_t));
        board_from_fen(board.get(), c.fen, c.chess960);
        checked += check_move_keys(board.get(), 2, c.fen);
    }
    EXPECT_GT(checked, 3000);
}

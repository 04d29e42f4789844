/*
 * Sets up boards from FEN strings or by placing men by hand, then compares the derived fields
 * (lists, counts, sums, keys) with values worked out again from the squares. A board placed by
 * hand has only its contents and side to move until board_init_list completes it, so that call
 * comes before lists or keys are read. Positions that must be refused run in a child process,
 * where exit status and stderr are matched. The last tests turn to board_inconsistency itself: it
 * has to name a planted fault, and stay silent while moves are made and taken back.
 */
#include "board/board.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "board/fen.h"
#include "board/hash.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/square.h"
#include "movegen/move_legal.h"

namespace {

// Anchored at both ends, so the message must be all that the dying process writes to stderr.
const char* const IllegalPosition = "^board_init_list\\(\\): illegal position\n$";

// Checks that every derived field of the board agrees with its square contents.
void expect_consistent(const board_t& b) {
    int men = 0;
    int kinds[16] = {};
    int ranks[2][16] = {};
    int material[2] = {};
    for (int i = 0; i < 64; i++) {
        int s = SquareFrom64[i];
        int p = b.contents[s];
        if (p == Vacant) {
            EXPECT_EQ(b.list_index[s], -1);
            continue;
        }
        // ASSERT returns before a bad code can be used as a subscript of PieceTo12 or ValuePiece.
        // It leaves only this function; the calling test goes on.
        ASSERT_TRUE(piece_is_ok(p));
        int colour = piece_colour(p);
        men++;
        kinds[PieceTo12[p]]++;
        if (!piece_is_king(p)) material[colour] += ValuePiece[p];
        const int* list = piece_is_pawn(p) ? b.pawn_list[colour] : b.piece_list[colour];
        // The index is tested before it serves as a subscript. Square and list entry must then
        // point at each other, so two men cannot share one entry.
        ASSERT_GE(b.list_index[s], 0);
        EXPECT_EQ(list[b.list_index[s]], s);
        if (piece_is_pawn(p)) {
            // Ranks count from the pawn's own side: the xor with RankMask turns the board round
            // for Black. A white pawn on a2 and a black one on a7 both give 1 << 1 = 2; a black
            // pawn on b2 gives 1 << 6.
            ranks[colour][square_file(s)] |= 1 << ((square_rank(s) ^ RankMask[colour]) - Rank1);
        }
    }
    EXPECT_EQ(b.man_count, men);
    for (int k = 0; k < 12; k++) EXPECT_EQ(b.kind_count[k], kinds[k]) << k;
    for (int colour = 0; colour < 2; colour++) {
        EXPECT_EQ(b.material_sum[colour], material[colour]);
        // The entry just past the last man must be the end mark NoSquare.
        EXPECT_EQ(b.piece_list[colour][b.piece_count[colour]], NoSquare);
        EXPECT_EQ(b.pawn_list[colour][b.pawn_count[colour]], NoSquare);
        EXPECT_EQ(b.contents[b.piece_list[colour][0]], KingBit | (colour + 1));
        // Stronger kinds first.
        for (int i = 1; i < b.piece_count[colour]; i++) {
            // Equal neighbours are allowed, since a side may have two rooks. Comparing neighbours
            // is enough to order the whole list.
            EXPECT_GE(PieceOrder[b.contents[b.piece_list[colour][i - 1]]],
                      PieceOrder[b.contents[b.piece_list[colour][i]]]);
        }
        // All 16 slots are compared, so a slot without a pawn must hold 0 in the board too.
        for (int f = 0; f < 16; f++) EXPECT_EQ(b.pawn_ranks[colour][f], ranks[colour][f]);
    }
    EXPECT_EQ(b.pst_opening, board_opening(&b));
    EXPECT_EQ(b.pst_endgame, board_endgame(&b));
    EXPECT_EQ(b.full_key, hash_key(&b));
    EXPECT_EQ(b.pawn_only_key, hash_pawn_key(&b));
    EXPECT_EQ(b.material_sig, hash_material_key(&b));
    // True of a board that has just been set up, the only kind the tests pass in.
    EXPECT_EQ(b.last_capture_to, NoSquare);
}

// A cleared board with the two kings and the given men.
void set_up(board_t* b, int side, std::initializer_list<std::pair<int, int>> men) {
    // board_clear resets the side to NoColour, so the side is written after it. Lists, counts and
    // keys are left to board_init_list.
    board_clear(b);
    b->side_to_move = side;
    for (const auto& man : men) b->contents[man.first] = man.second;
}

TEST(Board, ClearFillsMarginAndEmptiesBoard) {
    board_t b;
    // The filler shows that the values below were written by board_clear and did not just happen
    // to be there.
    std::memset(&b, 0x5A, sizeof b);
    board_clear(&b);
    for (int s = 0; s < 256; s++) EXPECT_EQ(b.contents[s], square_is_ok(s) ? Vacant : OffBoard);
    EXPECT_EQ(b.side_to_move, NoColour);
    EXPECT_EQ(b.castle_rights, 0);
    EXPECT_EQ(b.en_passant, NoSquare);
    EXPECT_EQ(b.halfmove_clock, 0);
}

TEST(Board, StartPositionLists) {
    board_t b;
    board_from_fen(&b, StartFen);
    expect_consistent(b);
    const int white[] = {E1, D1, A1, H1, C1, F1, B1, G1, NoSquare};
    const int black[] = {E8, D8, A8, H8, C8, F8, B8, G8, NoSquare};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(b.piece_list[White][i], white[i]) << i;
        EXPECT_EQ(b.piece_list[Black][i], black[i]) << i;
    }
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(b.pawn_list[White][i], A2 + i);
        EXPECT_EQ(b.pawn_list[Black][i], A7 + i);
        EXPECT_EQ(b.pawn_ranks[White][FileA + i], 2);
        EXPECT_EQ(b.pawn_ranks[Black][FileA + i], 2);
    }
    EXPECT_EQ(b.material_sum[White], 4100);
    EXPECT_EQ(b.material_sum[Black], 4100);
    // piece_count includes the king and leaves out the pawns.
    EXPECT_EQ(b.piece_count[White], 8);
    EXPECT_EQ(b.pawn_count[Black], 8);
    EXPECT_EQ(b.man_count, 32);
    // Symmetric position: the piece-square sums cancel out.
    EXPECT_EQ(b.pst_opening, 0);
    EXPECT_EQ(b.pst_endgame, 0);
    EXPECT_EQ(b.key_stack_size, 0);
}

// Kinds in strength order; men of one kind in a1..h8 order.
TEST(Board, ListOrderAmongEquals) {
    board_t b;
    board_from_fen(&b, "1k5q/8/8/8/8/8/1p6/NQRBKQ1N b - - 0 1");
    expect_consistent(b);
    // The queens on b1 and f1 both come before the rook on c1: strength decides first, the square
    // only between equals.
    const int white[] = {E1, B1, F1, C1, D1, A1, H1, NoSquare};
    for (int i = 0; i < 8; i++) EXPECT_EQ(b.piece_list[White][i], white[i]) << i;
    EXPECT_EQ(b.piece_list[Black][0], B8);
    EXPECT_EQ(b.piece_list[Black][1], H8);
    EXPECT_EQ(b.pawn_ranks[Black][FileB], 1 << 6);
}

TEST(Board, PositionsAreConsistent) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
        // Side to move in check is fine.
        "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
        // Ten queens and a king: sixteen men at most is the only limit on pieces.
        "QQQQQQQQ/QQ6/8/8/8/8/8/k3K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        board_t b;
        board_from_fen(&b, fen);
        expect_consistent(b);
        board_t copy;
        // memcmp reads the whole struct, including list tails that hold no man, so copying only
        // the used entries would not be enough.
        board_copy(&copy, &b);
        EXPECT_EQ(std::memcmp(&copy, &b, sizeof b), 0);
    }
}

TEST(Board, IllegalPositionsAreFatal) {
    // The ten-queen row has 11 pieces and 8 pawns, neither too many alone; only the total of 19
    // breaks the limit. The check row repeats a placement that is accepted above with White to
    // move.
    struct row {
        const char* why;
        const char* fen;
    } rows[] = {
        {"no kings", "8/8/8/8/8/8/8/8 w - - 0 1"},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"},
        {"side not to move in check", "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1"},
        {"white pawn on rank 1", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1"},
        {"black pawn on rank 8", "4k2p/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"white pawn on rank 8", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"nine white pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"},
        {"seventeen white pieces", "4k3/8/8/8/NNNNNNNN/NNNNNNNN/8/4K3 b - - 0 1"},
        {"ten queens and eight pawns", "QQQQQQQQ/QQ6/8/8/8/8/PPPPPPPP/k3K3 b - - 0 1"},
        {"eighteen black men", "3qk3/pppppppp/nnnnnnnn/8/8/8/8/4K3 w - - 0 1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        board_t b;
        // EXPECT_EXIT runs the set-up in a child process, so the exit ends that child and the loop
        // goes on with the next row.
        EXPECT_EXIT(board_from_fen(&b, r.fen), ::testing::ExitedWithCode(1), IllegalPosition);
    }
}

TEST(Board, ContentsThatAreNotPiecesAreFatal) {
    for (int code : {3, OffBoard, 96, 255}) {
        SCOPED_TRACE(code);
        board_t b;
        // A FEN string has no letter for these codes, so the bad man is written straight into
        // contents, beside two sound kings.
        set_up(&b, White, {{E1, WhiteKing}, {E8, BlackKing}, {D4, code}});
        EXPECT_EXIT(board_init_list(&b), ::testing::ExitedWithCode(1), IllegalPosition);
    }
    // A board without a side to move cannot be completed.
    board_t b;
    set_up(&b, White, {{E1, WhiteKing}, {E8, BlackKing}});
    b.side_to_move = NoColour;
    EXPECT_EXIT(board_init_list(&b), ::testing::ExitedWithCode(1), IllegalPosition);
}

TEST(Board, TenWhiteBishopsWarnTwice) {
    board_t b;
    ::testing::internal::CaptureStdout();
    // Eight and two bishops make ten. That is a warning on stdout, not a fatal error: the board is
    // still completed and passes the full comparison.
    board_from_fen(&b, "4k3/8/8/8/8/BBBBBBBB/BB6/4K3 w - - 0 1");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "illegal position!\nillegal position!\n");
    expect_consistent(b);
    EXPECT_EQ(b.kind_count[WhiteBishop12], 10);
    ::testing::internal::CaptureStdout();
    // Nine bishops print nothing, so the warning starts at the tenth.
    board_from_fen(&b, "4k3/8/8/8/8/BBBBBBBB/B7/4K3 w - - 0 1");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Set-up leaves one zero placeholder per ply of the clock, up to the 100 the repetition test can
// ever look at, so that a huge clock cannot run the key history past its end.
TEST(Board, KeyHistoryFollowsTheClockWithinBounds) {
    struct row {
        int clock, stack;
    } rows[] = {{0, 0}, {6, 6}, {100, 100}, {101, 100}, {5000, 100}, {1000000000, 100}, {-3, 0}};
    for (const row& r : rows) {
        board_t b;
        std::memset(&b, 0x77, sizeof b);
        set_up(&b, White, {{E1, WhiteKing}, {E8, BlackKing}});
        // Has to follow set_up, whose board_clear puts the clock back to 0.
        b.halfmove_clock = r.clock;
        board_init_list(&b);
        // Only the stack is limited, not the clock: 5000 stays 5000 with 100 placeholders, and -3
        // stays -3 with none.
        EXPECT_EQ(b.halfmove_clock, r.clock);
        EXPECT_EQ(b.key_stack_size, r.stack) << r.clock;
        for (int i = 0; i < r.stack; i++) ASSERT_EQ(b.key_history[i], 0u);
        // Nothing beyond the placeholders was touched.
        EXPECT_EQ(b.key_history[r.stack], 0x7777777777777777ULL);
    }
}

TEST(Board, PieceSquareSumsAreWhitesView) {
    board_t b;
    board_from_fen(&b, "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
    // Pst numbers the squares 0 to 63, rank times 8 plus file, so e4 is 3 * 8 + 4 = 28. E1 and E4
    // number the board with its margin and would pick other entries.
    constexpr int e1 = 4, e4 = 28, e8 = 60;
    EXPECT_EQ(b.pst_opening,
              Pst[WhiteKing12][e1][0] + Pst[WhitePawn12][e4][0] + Pst[BlackKing12][e8][0]);
    // Black's entries are added, not subtracted, so they must already carry the opposite sign. The
    // kings on e1 and e8 then cancel and only the pawn is left.
    EXPECT_EQ(b.pst_opening, Pst[WhitePawn12][e4][0]);
    EXPECT_EQ(b.pst_endgame, 0);
}

}  // namespace

// The consistency check finds each kind of fault planted into a sound board, and names its rule.
TEST(BoardConsistency, PlantedFaultsAreCaught) {
    const char* const fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const struct {
        const char* fault;
        void (*plant)(board_t* b);
        const char* rule;  // the start of the rule named
    } cases[] = {
        {"two pieces swapped in the list",
         [](board_t* b) { std::swap(b->piece_list[White][1], b->piece_list[White][2]); },
         "each man's list_index"},
        {"a pawn list entry pointing at another square",
         [](board_t* b) { b->pawn_list[Black][0] = E4 + 16; }, "each man's list_index"},
        {"a man missing from the lists",
         [](board_t* b) {
             // Count and end mark move together, so the shortened list is well formed in itself.
             // What gives it away is the man still on the board, whose list_index now leads to the
             // end mark.
             b->piece_count[White]--;
             b->piece_list[White][b->piece_count[White]] = NoSquare;
         },
         "each man's list_index"},
        {"the king not first",
         [](board_t* b) {
             int* list = b->piece_list[Black];
             std::swap(list[0], list[1]);
             // Both indexes are repaired after the swap; otherwise the list_index rule would be
             // broken too and could be the one named.
             b->list_index[list[0]] = 0;
             b->list_index[list[1]] = 1;
         },
         "the king is first"},
        {"a wrong full key", [](board_t* b) { b->full_key ^= 1; }, "full_key"},
        {"a wrong pawn key", [](board_t* b) { b->pawn_only_key ^= 1u << 20; }, "pawn_only_key"},
        {"a wrong material signature", [](board_t* b) { b->material_sig += 1; }, "material_sig"},
        {"a wrong opening sum", [](board_t* b) { b->pst_opening += 1; }, "piece-square sums"},
        {"a wrong endgame sum", [](board_t* b) { b->pst_endgame -= 3; }, "piece-square sums"},
        {"a wrong material sum", [](board_t* b) { b->material_sum[Black] += 100; }, "material_sum"},
        {"a wrong kind count", [](board_t* b) { b->kind_count[WhiteKnight12]++; }, "kind_count"},
        {"a wrong man count", [](board_t* b) { b->man_count--; }, "man_count"},
        {"a wrong pawn rank set", [](board_t* b) { b->pawn_ranks[White][FileA] ^= 4; },
         "pawn_ranks"},
        {"a wrong square set", [](board_t* b) { b->piece_bits[WhiteBishop12] ^= 1; }, "piece_bits"},
        {"a man on the margin", [](board_t* b) { b->contents[0] = WhitePawn; }, "the margin"},
    };
    board_t sound;
    board_from_fen(&sound, fen);
    // The starting board must pass first, or a rule named below would prove nothing about the
    // planted fault. The message is built only on failure, so a null pointer is not printed.
    ASSERT_EQ(board_inconsistency(&sound), nullptr) << board_inconsistency(&sound);
    for (const auto& c : cases) {
        board_t b;
        board_copy(&b, &sound);
        c.plant(&b);
        const char* rule = board_inconsistency(&b);
        ASSERT_NE(rule, nullptr) << c.fault;
        // rfind from position 0 can match only at the very start: it gives 0 if the rule begins
        // with the expected words, npos if not.
        EXPECT_EQ(std::string(rule).rfind(c.rule, 0), 0u) << c.fault << ": " << rule;
    }
}

// No false alarm: every position two plies from a few sound ones, after each move and after
// taking it back, passes.
TEST(BoardConsistency, MoveMakingKeepsEveryRule) {
    // Two plies are enough to reach castling by both sides in the first position, a promotion by
    // Black's b2 pawn taking on a1 in the second, and d5 takes c6 en passant in the last.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 2",
    };
    for (const char* fen : fens) {
        board_t b;
        board_from_fen(&b, fen);
        list_t first;
        // The list is made once for the whole loop, which works only because move_undo brings back
        // the position it was generated for.
        gen_legal_moves(&first, &b);
        for (int i = 0; i < first.length; i++) {
            undo_t u1;
            move_do(&b, first.moves[i], &u1);
            ASSERT_EQ(board_inconsistency(&b), nullptr) << fen << " " << first.moves[i];
            list_t second;
            gen_legal_moves(&second, &b);
            for (int j = 0; j < second.length; j++) {
                undo_t u2;
                move_do(&b, second.moves[j], &u2);
                ASSERT_EQ(board_inconsistency(&b), nullptr) << fen;
                // Moves are taken back in reverse order, each with its own undo record. The next
                // reply starts from the board left here, so its check covers this undo too.
                move_undo(&b, second.moves[j], &u2);
            }
            move_undo(&b, first.moves[i], &u1);
            ASSERT_EQ(board_inconsistency(&b), nullptr) << fen;
        }
    }
}

// The checked build stops at a broken board where the search takes its root board; the other
// builds do not test it.
TEST(BoardConsistencyDeath, CheckedBuildStopsAtABrokenBoard) {
    board_t b;
    board_from_fen(&b, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    // One flipped key bit leaves the men and the legal moves alone, so only the key rule is
    // broken.
    b.full_key ^= 1;
#ifdef OSPREL_CHECKED
    // The pattern has no end anchor, because the place of the check follows.
    EXPECT_EXIT(OSPREL_CHECK_BOARD(&b), ::testing::ExitedWithCode(1),
                "^osprel_check\\(\\): board rule \"full_key = key from scratch\" broken at ");
#else
    OSPREL_CHECK_BOARD(&b);
    EXPECT_FALSE(board_is_consistent(&b));
#endif
}

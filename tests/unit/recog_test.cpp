/*
 * Tests the rules that recognise drawn and nearly drawn endings. recog_draw needs only the board,
 * while recog_drawish also takes the material record whose ending code selects a rule. Most
 * positions are written as FEN rows and checked twice, as given and with colours exchanged, so an
 * error in turning the board shows up as a disagreement between the two. Beneath that,
 * normalise_ending turns a board into a zero-terminated square list with the pawn running up the
 * queen side, and the last tests feed such squares straight to the single rules.
 */
#include "eval/recog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "eval/material.h"

namespace {

// The same position with the colours exchanged: ranks reversed, letters swapped in case, the
// other side to move.
std::string flip_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castle, ep, rest;
    in >> placement >> side >> castle >> ep;
    // getline keeps the blank in front of the move counters, which is why the return statement
    // adds no separator before rest.
    std::getline(in, rest);

    std::vector<std::string> ranks;
    std::istringstream rows(placement);
    // Inserting each rank at the front reverses their order, so the first rank read ends up last.
    for (std::string rank; std::getline(rows, rank, '/');) ranks.insert(ranks.begin(), rank);
    std::string flipped;
    for (const std::string& rank : ranks) {
        if (!flipped.empty()) flipped += '/';
        for (char c : rank) {
            // Digits for empty squares pass through toupper unchanged. The cast to unsigned char
            // is needed because the cctype functions are undefined for negative char values.
            flipped += std::isupper(static_cast<unsigned char>(c))
                           ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    for (char& c : castle) {
        if (c != '-') {
            c = std::isupper(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // An en passant square lies on the third or the sixth rank, so e3 becomes e6 and the file
    // stays.
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return flipped + (side == "w" ? " b " : " w ") + castle + " " + ep + rest;
}

// The caller owns the board. Where the helpers pass board_of(fen).get() straight into a call, the
// temporary lives until the end of the full expression, long enough for that call; the pointer
// must not be kept beyond it.
std::unique_ptr<board_t> board_of(const std::string& fen) {
    auto board = std::make_unique<board_t>();
    board_from_fen(board.get(), fen.c_str());
    return board;
}

// The record is taken afresh from the same board, so the ending code and the squares agree. A test
// that needs them to disagree has to fill the record itself.
bool drawish(const board_t* board) {
    material_info_t info;
    material_get_info(&info, board);
    return recog_drawish(board, &info);
}

// The reason is printed when a row fails, together with the FEN actually tested, which tells
// whether the given or the flipped form went wrong.
struct row {
    const char* fen;
    bool expected;
    const char* why;
};

// Each row is checked as given and with the colours exchanged: the answer must not depend on
// which colour has which side of the board.
void check_draw(const row& r) {
    for (const std::string& fen : {std::string(r.fen), flip_fen(r.fen)}) {
        EXPECT_EQ(recog_draw(board_of(fen).get()), r.expected) << fen << " (" << r.why << ")";
    }
}

void check_drawish(const row& r) {
    for (const std::string& fen : {std::string(r.fen), flip_fen(r.fen)}) {
        EXPECT_EQ(drawish(board_of(fen).get()), r.expected) << fen << " (" << r.why << ")";
    }
}

// False means "not recognised", not "won": knight against knight is refused although nobody can
// force a win there. For the bishops the colour of their squares decides: c1 and f8 are both dark,
// c8 is light.
TEST(RecogDraw, DeadMaterialAndBishops) {
    const row rows[] = {
        {"8/8/4k3/8/8/8/8/4K3 w - - 0 1", true, "bare kings"},
        {"8/8/4k3/8/8/8/8/3NK3 b - - 0 1", true, "a lone knight"},
        {"8/8/4k3/8/8/8/8/3BK3 w - - 0 1", true, "a lone bishop"},
        {"8/8/4k3/8/8/8/8/3RK3 w - - 0 1", false, "a rook mates"},
        {"8/8/4k3/8/8/8/8/3QK3 w - - 0 1", false, "a queen mates"},
        {"5b2/8/4k3/8/8/8/8/2B1K3 w - - 0 1", true, "bishops on the same colour"},
        {"2b5/8/4k3/8/8/8/8/2B1K3 w - - 0 1", false, "bishops on different colours"},
        {"8/8/4k3/8/8/8/8/1NB1K3 w - - 0 1", false, "bishop and knight can mate"},
        {"8/8/2n1k3/8/8/8/8/2N1K3 w - - 0 1", false, "knight against knight is not recognised"},
        {"8/8/4k3/8/3p4/8/8/2B1K3 w - - 0 1", false, "bishop against pawn is not recognised"},
        {"8/8/4k3/8/8/8/PPP5/4K3 w - - 0 1", false, "more than four men"},
    };
    for (const row& r : rows) check_draw(r);
}

// Several rows repeat the same squares with the other side to move, since the turn alone can
// change the result. With Kd6 and a pawn on e7 against Ke8, White to move can only stalemate or
// give up the pawn, but Black to move has only Kf7, and then Kd7 brings the pawn home. The last
// two rows treat a pawn on a2 as if it stood on a3: a defender on c4 is above it and holds, one on
// c3 is not.
TEST(RecogDraw, KingAndPawnAgainstKing) {
    const row rows[] = {
        // Defending king right in front of the pawn.
        {"8/8/4k3/4P3/4K3/8/8/8 w - - 0 1", true, "blocked below the seventh rank"},
        {"4k3/4P3/4K3/8/8/8/8/8 w - - 0 1", false, "Ke6 to move wins with Kd6 and Kd7"},
        {"4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", true, "stalemate"},
        {"4k3/4P3/3K4/8/8/8/8/8 w - - 0 1", true, "Kd6 to move can only stalemate"},
        {"4k3/4P3/3K4/8/8/8/8/8 b - - 0 1", false, "Kd6, defender to move must leave"},
        // Defending king two squares in front.
        {"8/4k3/8/3KP3/8/8/8/8 w - - 0 1", true, "pawn below the sixth rank"},
        {"4k3/8/3KP3/8/8/8/8/8 w - - 0 1", false, "e7 and Kd7 win"},
        {"4k3/8/3KP3/8/8/8/8/8 b - - 0 1", true, "the defender takes the opposition"},
        {"4k3/8/2K1P3/8/8/8/8/8 w - - 0 1", true, "the king is not beside the pawn"},
        // Opposition in front of the attacking king.
        {"8/8/3k4/8/3KP3/8/8/8 w - - 0 1", true,
         "king beside the pawn, defender has the opposition"},
        {"8/8/3k4/8/3KP3/8/8/8 b - - 0 1", false, "attacker has the opposition"},
        {"8/8/4k3/8/4K3/4P3/8/8 w - - 0 1", true, "king in front of a third-rank pawn"},
        {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", true, "king in front of a fourth-rank pawn"},
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", false, "king on the sixth in front of its pawn wins"},
        {"8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", false, "nothing that holds"},
        // Rook pawns.
        {"8/1k6/P7/8/8/8/8/4K3 b - - 0 1", true, "defender next to the corner"},
        {"1k6/8/P7/8/8/8/8/4K3 b - - 0 1", true, "defender next to the corner"},
        {"k7/8/P7/8/8/8/8/4K3 w - - 0 1", true, "defender in the corner"},
        {"8/8/2k5/P7/8/8/8/4K3 w - - 0 1", false, "defender too far from the corner"},
        {"8/6k1/8/7P/8/8/8/4K3 w - - 0 1", true, "h-pawn, defender next to h8"},
        {"8/2k5/K7/P7/8/8/8/8 w - - 0 1", true, "attacking king shut in on the a-file"},
        {"8/8/K7/P1k5/8/8/8/8 w - - 0 1", false, "defending king not above the pawn"},
        {"K1k5/P7/8/8/8/8/8/8 w - - 0 1", true, "the king stuck in the corner: stalemate"},
        {"2k5/P7/K7/8/8/8/8/8 b - - 0 1", false, "a7 queens: b7 and b8 are covered"},
        {"2k5/P7/8/K7/8/8/8/8 w - - 0 1", false, "a7 queens with check"},
        {"8/8/8/8/2k5/K7/P7/8 w - - 0 1", true, "a second-rank pawn counts from the third"},
        {"8/8/8/8/8/K1k5/P7/8 w - - 0 1", false, "a second-rank pawn counts from the third"},
    };
    for (const row& r : rows) check_draw(r);
}

// A rook pawn is held when the bishop does not run on the colour of the queening corner and the
// defending king stands in or next to it. The corner h8 is dark, so the bishop on c4, a light
// square, cannot drive the king out, while one on c1 can.
TEST(RecogDraw, WrongBishopAndRookPawn) {
    const row rows[] = {
        {"7k/8/8/8/2B4P/8/8/4K3 w - - 0 1", true, "light bishop cannot control h8"},
        {"7k/8/8/8/7P/8/8/2B1K3 w - - 0 1", false, "dark bishop controls h8"},
        {"8/6k1/8/8/2B4P/8/8/4K3 b - - 0 1", true, "king next to the corner"},
        {"8/8/5k2/8/2B4P/8/8/4K3 w - - 0 1", false, "king too far from the corner"},
        {"6k1/8/8/8/6P1/3B4/8/4K3 w - - 0 1", false, "not a rook pawn"},
        {"k7/8/8/8/P7/8/8/2B1K3 w - - 0 1", true, "dark bishop cannot control a8"},
    };
    for (const row& r : rows) check_draw(r);
}

// Turning the picture takes f2 to f7 by reversing the ranks and then to c7 by exchanging the
// files. Bishop and rook pawns one step from queening can hold through stalemate; the centre pawn
// on d2 has no such defence.
TEST(RecogDrawish, QueenAgainstPawn) {
    const row rows[] = {
        // Black pawn on f2 (c7 in the normalised picture), its king on e1, White's king far.
        {"K7/8/8/8/6Q1/8/5p2/4k3 w - - 0 1", true, "far king, queen to move"},
        {"K7/8/8/8/6Q1/8/5p2/4k3 b - - 0 1", true, "far king, pawn to move"},
        {"8/8/8/7Q/8/3K4/5p2/4k3 b - - 0 1", false, "the queen's king is close"},
        {"K7/8/8/8/6Q1/8/3p4/4k3 w - - 0 1", false, "centre pawn"},
        {"K7/8/8/8/6Q1/8/p7/1k6 w - - 0 1", true, "rook pawn, king beside it"},
    };
    for (const row& r : rows) check_drawish(r);
}

// The minor piece draws if it stands on or attacks a square the pawn still has to cross. From h3 a
// bishop reaches e6 through g4 and f5: its own king on g4 closes that line, while the pawn's king
// on f5 is ignored because it can be driven off or must move. A knight needs more than the corner:
// b6 covers a8 but not a6 or a7, whereas c7 covers a6.
TEST(RecogDrawish, MinorPieceAgainstPawn) {
    const row rows[] = {
        {"8/8/4b3/8/4P3/8/8/K5k1 w - - 0 1", true, "bishop on the path"},
        {"8/8/8/8/4P3/7b/8/K5k1 w - - 0 1", true, "bishop sees e6"},
        {"8/8/8/5K2/4P3/7b/8/6k1 w - - 0 1", true, "the other king does not block"},
        {"8/8/8/8/4P1k1/7b/8/K7 w - - 0 1", false, "its own king blocks the view"},
        {"8/8/8/8/4P3/8/8/Kb4k1 w - - 0 1", false, "bishop off the path"},
        {"8/8/1n6/P7/8/8/8/K5k1 w - - 0 1", false, "knight covers only the corner of a rook pawn"},
        {"8/8/n7/1P6/8/8/8/K5k1 w - - 0 1", true, "knight covers the promotion square"},
        {"8/2n5/8/P7/8/8/8/K5k1 w - - 0 1", true, "knight covers a6"},
        {"8/8/8/P7/8/8/8/K3n1k1 w - - 0 1", false, "knight far away"},
    };
    for (const row& r : rows) check_drawish(r);
}

// The rule needs a rook pawn already on the seventh rank and the lone king in or next to the
// corner. With the pawn still on a6 the stronger side keeps the choice of when to advance, so the
// answer is false.
TEST(RecogDrawish, KnightAndPawnAgainstKing) {
    const row rows[] = {
        {"k7/P7/8/8/8/8/8/4K1N1 w - - 0 1", true, "corner with the pawn on a7"},
        {"6k1/7P/8/8/8/8/8/2N1K3 b - - 0 1", true, "h7 pawn, king on g8"},
        {"1k6/8/P7/8/8/8/8/4K1N1 w - - 0 1", false, "pawn not yet on a7"},
        {"8/1P6/2k5/8/8/8/8/4K1N1 w - - 0 1", false, "b-pawn"},
    };
    for (const row& r : rows) check_drawish(r);
}

// This is a race to the queening square. For the pawn on c5 the goal is c8: a rook's king on g1
// needs seven moves to get there, one on g4 only four. The rook's place matters as well: with the
// king on h3 a rook on h1 lets the pawn gain time, but on c1 it is already behind the pawn.
TEST(RecogDrawish, RookAgainstPawn) {
    const row rows[] = {
        // The pawn side's king escorts a c5 pawn; the rook side's king races for c8.
        {"8/8/8/2PK4/8/8/8/6kr w - - 0 1", true, "rook side too far away"},
        {"8/8/8/2PK4/6k1/8/8/7r w - - 0 1", false, "rook side's king near enough"},
        {"8/8/8/2PK4/8/7k/8/7r w - - 0 1", true, "rook off the file gives the pawn a tempo"},
        {"8/8/8/2PK4/8/7k/8/2r5 w - - 0 1", false, "rook behind the pawn"},
        {"8/8/8/P7/K7/8/8/6kr w - - 0 1", true, "rook pawn with its king beside it"},
        {"8/8/K7/P7/8/8/8/6kr w - - 0 1", false, "king in front of a rook pawn"},
        {"8/8/8/2P5/8/4K3/8/6kr w - - 0 1", false, "the pawn's king too far from it"},
    };
    for (const row& r : rows) check_drawish(r);
}

// The defender's setup decides, so rows change one man at a time. With the defending king on c8, a
// rook on h8 has the long side of the board and holds, while on a8 it is cramped. In the a7 rows
// the attacking king on c5 is two squares from the pawn: that counts as far when the defending
// rook is on a2, but not when it is on a4.
TEST(RecogDrawish, RookAndPawnAgainstRook) {
    const row rows[] = {
        {"2k4r/8/8/2P5/8/8/8/R3K3 w - - 0 1", true,
         "king on the queening square, rook on the long side"},
        {"r1k5/8/8/2P5/8/8/8/4K2R w - - 0 1", false, "the defending rook on the short side"},
        {"8/8/4k3/8/4P3/8/r7/4K2R w - - 0 1", true, "king in front of the pawn"},
        {"R7/P5k1/8/8/4K3/8/r7/8 w - - 0 1", true, "rook behind, low, the king far"},
        {"R7/P5k1/1K6/8/8/8/r7/8 w - - 0 1", false, "the strong king next to the pawn"},
        {"R7/P5k1/8/2K5/8/8/r7/8 w - - 0 1", true, "a low rook: two squares away is far"},
        {"R7/P5k1/8/2K5/r7/8/8/8 w - - 0 1", false, "a high rook: two squares is not far"},
        {"R7/P3k3/8/8/4K3/8/r7/8 w - - 0 1", false, "the defending king not on g7 or h7"},
    };
    for (const row& r : rows) check_drawish(r);
}

// The bishops must run on different colours, and the defender's must reach the pawn's remaining
// path. The pawn on e5 still has to cross e6, e7 and e8; a bishop on h3 sees e6 unless its own
// king stands on f5, and one on f1 sees none of them.
TEST(RecogDrawish, BishopAndPawnAgainstBishop) {
    const row rows[] = {
        {"k7/5b2/8/4P3/3K4/8/3B4/8 w - - 0 1", true, "opposite bishops, the path held"},
        {"k7/8/3b4/4P3/3K4/8/3B4/8 w - - 0 1", false, "bishops of the same colour"},
        {"k7/8/8/4P3/3K4/7b/3B4/8 w - - 0 1", true, "the path seen from afar"},
        {"8/8/8/4Pk2/3K4/7b/3B4/8 w - - 0 1", false, "the defender's own king blocks"},
        {"k7/8/8/4P3/3K4/8/3B4/5b2 w - - 0 1", false, "the bishop does not reach the path"},
    };
    for (const row& r : rows) check_drawish(r);
}

// A lone pawn belongs to recog_draw, so recog_drawish answers false for it whatever the position.
TEST(RecogDrawish, OtherMaterialIsNeverDrawish) {
    const row rows[] = {
        {"8/8/4k3/8/8/8/8/3RK3 w - - 0 1", false, "rook against king"},
        {"8/8/4k3/8/8/8/4P3/4K3 w - - 0 1", false, "king and pawn: recognised elsewhere"},
        {"8/8/4k3/4p3/8/8/4P3/4K3 w - - 0 1", false, "pawn against pawn"},
    };
    for (const row& r : rows) check_drawish(r);
}

TEST(RecogDrawish, RecordForOtherMaterialIsIgnored) {
    // A material record that does not describe the board (two signatures that clash in the
    // table) must not make the rules read squares the board does not have.
    auto board = board_of("8/8/4k3/8/4P3/8/8/4K3 w - - 0 1");
    material_info_t info;
    material_get_info(&info, board.get());
    // The board holds two kings and one pawn, so none of these codes fits it. The rules therefore
    // have to count the men on the board before indexing the list, whatever the record claims.
    for (int ending : {EndingKRPKR, EndingKBKBP, EndingKQKP, EndingKNPK}) {
        info.ending = static_cast<std::uint8_t>(ending);
        EXPECT_FALSE(recog_drawish(board.get(), &info)) << ending;
    }
}

TEST(RecogNormalise, ListOrderAndMirrors) {
    // Black owns the pawn on g2: the picture is turned so that it runs up the b-file.
    auto board = board_of("8/8/8/8/8/2K5/6pk/R3Q3 w - - 0 1");
    // The list starts with the king of the colour passed in and its men, then the other king and
    // its men, and ends with 0. Here h2 goes to h7 and then a7, the pawn g2 to b7, and White's c3,
    // e1 and a1 to f6, d8 and h8.
    int list[RecogListSize];
    normalise_ending(list, board.get(), Black);
    const int expected[] = {A7, B7, F6, D8, H8, 0};
    for (int i = 0; i < 6; i++) EXPECT_EQ(list[i], expected[i]) << i;

    // White owning a queen-side pawn: nothing moves.
    board = board_of("4k3/8/8/8/8/8/1P6/4K2R w - - 0 1");
    // Within one side the king comes first, then the pieces, then the pawn: E1, H1, B2. The rules
    // read squares by position in the list, so this order must not change.
    normalise_ending(list, board.get(), White);
    const int same[] = {E1, H1, B2, E8, 0};
    for (int i = 0; i < 5; i++) EXPECT_EQ(list[i], same[i]) << i;
}

TEST(RecogKpk, SquaresAsGiven) {
    // kpk_is_draw works on normalised squares directly.
    EXPECT_TRUE(kpk_is_draw(C5, B5, C6, true));
    EXPECT_FALSE(kpk_is_draw(C7, C6, C8, true));
    EXPECT_TRUE(kpk_is_draw(C7, C6, C8, false));
    EXPECT_TRUE(kpk_is_draw(A4, E1, B8, true));
}

TEST(RecogLists, QueenAgainstPawn) {
    struct list_row {
        int list[5];
        bool queen_to_move, expected;
    };
    // The squares are the pawn's king, the pawn, the queen's king and the queen. Neighbouring rows
    // find the edge of the rule: with the pawn on c7 a queen's king on g4, four moves from it,
    // spoils the draw, while one on h3, five moves away, does not. The same step separates e4 from
    // f3 for the pawn on a7.
    const list_row rows[] = {
        // The pawn's king right behind the pawn as seen from the queen buys a move.
        {{B7, C7, F5, E7, 0}, false, false},
        {{B7, C7, F5, A5, 0}, false, true},
        {{B7, C7, F5, A5, 0}, true, false},
        {{A7, C7, H1, A1, 0}, false, true},
        {{A7, C7, H1, A1, 0}, true, false},  // the queen to move, not on the b-file
        {{A7, C7, H1, B1, 0}, true, true},
        {{C8, C7, G4, H2, 0}, false, false},
        {{C8, C7, H3, H2, 0}, false, true},
        {{A8, A7, E4, B1, 0}, true, false},
        {{A8, A7, F3, B1, 0}, true, true},
        {{A8, A7, F3, C1, 0}, true, false},
        {{B8, A7, H1, H2, 0}, false, true},
        {{B6, C7, H1, H2, 0}, false, false},  // the king not beside the pawn
        {{B8, B7, H1, H2, 0}, false, false},  // a knight pawn is not covered
    };
    for (const list_row& r : rows) {
        EXPECT_EQ(queen_vs_pawn_drawish(r.list, r.queen_to_move), r.expected)
            << r.list[0] << " " << r.list[1] << " " << r.list[2] << " " << r.list[3];
    }
}

TEST(RecogLists, RookAgainstPawn) {
    struct list_row {
        int list[5];
        bool rook_to_move, expected;
    };
    // The order is the pawn's king, the pawn, the rook's king and the rook. The move can be worth
    // the result: E5, C5, H1, H2 is drawish with the pawn to move, but not with the rook to move.
    // With the king already on c8 and the rook to move, a rook's king on e5, two moves from the
    // pawn, is in time and one on f4, three moves away, is late.
    const list_row rows[] = {
        {{D5, C5, G1, H1, 0}, false, true},
        {{E5, C5, H1, D1, 0}, true, true},   // two files away, the rook between them
        {{E5, C5, H1, H2, 0}, true, false},  // ...the rook elsewhere cuts the king off
        {{E5, C5, H1, H2, 0}, false, true},
        {{E3, C5, H1, H2, 0}, false, false},  // two ranks away: no escort
        {{C8, C7, D6, H2, 0}, false, true},   // the king on the queening square
        {{C8, C7, D7, H2, 0}, false, false},
        {{C8, C7, E5, H8, 0}, true, false},
        {{C8, C7, F4, H8, 0}, true, true},
    };
    for (const list_row& r : rows) {
        EXPECT_EQ(rook_vs_pawn_drawish(r.list, r.rook_to_move), r.expected)
            << r.list[0] << " " << r.list[1] << " " << r.list[2] << " " << r.list[3];
    }
}

}  // namespace

// Attack tables and attack tests: the delta tables, is_attacked against a plain geometric
// reference, pins, the checkers record (also for hand-made positions with too many checkers),
// the king-zone test and the empty-line test.
#include "board/attack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"

namespace {

void setup(board_t* board, const char* fen) {
    std::memset(board, 0, sizeof(*board));
    board_from_fen(board, fen);
}

// Does the man on from attack to? Worked out from files and ranks, square by square, without
// any of the delta tables.
bool reference_attacks(const board_t* board, int from, int to) {
    int piece = board->contents[from];
    int df = square_file(to) - square_file(from);
    int dr = square_rank(to) - square_rank(from);
    if (df == 0 && dr == 0) return false;
    if (piece == WhitePawn) return dr == 1 && std::abs(df) == 1;
    if (piece == BlackPawn) return dr == -1 && std::abs(df) == 1;
    if (piece & KnightBit) return std::abs(df) * std::abs(dr) == 2;
    if (piece & KingBit) return std::abs(df) <= 1 && std::abs(dr) <= 1;
    bool straight = df == 0 || dr == 0;
    bool diagonal = std::abs(df) == std::abs(dr);
    if (!((straight && (piece & RookBit)) || (diagonal && (piece & BishopBit)))) return false;
    int sf = (df > 0) - (df < 0);
    int sr = (dr > 0) - (dr < 0);
    int file = square_file(from) + sf;
    int rank = square_rank(from) + sr;
    while (square_make(file, rank) != to) {
        if (board->contents[square_make(file, rank)] != Vacant) return false;
        file += sf;
        rank += sr;
    }
    return true;
}

bool reference_attacked(const board_t* board, int to, int colour) {
    for (int i = 0; i < 64; i++) {
        int from = SquareFrom64[i];
        int piece = board->contents[from];
        if (piece != Vacant && piece_colour(piece) == colour && reference_attacks(board, from, to))
            return true;
    }
    return false;
}

const char* const AttackFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "4k3/8/8/3q4/8/8/8/Q3K2B w - - 0 1",
    "7k/8/8/8/8/8/8/K6Q b - - 0 1",
};

TEST(Attack, DeltaTables) {
    EXPECT_EQ(Distance[33 + DeltaOffset], 2);
    EXPECT_EQ(Distance[119 + DeltaOffset], 7);
    EXPECT_EQ(Distance[-119 + DeltaOffset], 7);
    EXPECT_EQ(Distance[8 + DeltaOffset], -1);
    EXPECT_EQ(Distance[0 + DeltaOffset], 0);
    EXPECT_EQ(Distance[-16 + DeltaOffset], 1);

    EXPECT_EQ(DeltaIncAll[33 + DeltaOffset], 33);
    EXPECT_EQ(DeltaIncLine[33 + DeltaOffset], 0);
    EXPECT_EQ(DeltaIncAll[34 + DeltaOffset], 17);
    EXPECT_EQ(DeltaIncLine[34 + DeltaOffset], 17);
    EXPECT_EQ(DeltaIncLine[-112 + DeltaOffset], -16);
    EXPECT_EQ(DeltaIncLine[7 + DeltaOffset], 1);
    EXPECT_EQ(DeltaIncLine[8 + DeltaOffset], 0);
    EXPECT_EQ(DeltaIncLine[0 + DeltaOffset], 0);

    EXPECT_EQ(DeltaMask[15 + DeltaOffset], WhitePawnBit | BishopBit | KingBit);
    EXPECT_EQ(DeltaMask[-17 + DeltaOffset], BlackPawnBit | BishopBit | KingBit);
    EXPECT_EQ(DeltaMask[30 + DeltaOffset], BishopBit);
    EXPECT_EQ(DeltaMask[1 + DeltaOffset], RookBit | KingBit);
    EXPECT_EQ(DeltaMask[-31 + DeltaOffset], KnightBit);
    EXPECT_EQ(DeltaMask[0 + DeltaOffset], 0);
    EXPECT_EQ(DeltaMask[35 + DeltaOffset], 0);

    EXPECT_EQ(IncMask[-15 + IncOffset], BishopBit);
    EXPECT_EQ(IncMask[16 + IncOffset], RookBit);
    EXPECT_EQ(IncMask[2 + IncOffset], 0);

    EXPECT_TRUE(delta_is_ok(-119));
    EXPECT_FALSE(delta_is_ok(120));
    EXPECT_FALSE(delta_is_ok(-8));
    EXPECT_TRUE(inc_is_ok(-15));
    EXPECT_FALSE(inc_is_ok(14));
    EXPECT_FALSE(inc_is_ok(0));
}

TEST(Attack, IsAttackedMatchesGeometry) {
    board_t board;
    for (const char* fen : AttackFens) {
        setup(&board, fen);
        for (int i = 0; i < 64; i++) {
            int sq = SquareFrom64[i];
            for (int colour = 0; colour < 2; colour++) {
                EXPECT_EQ(is_attacked(&board, sq, colour), reference_attacked(&board, sq, colour))
                    << fen << " square " << i << " colour " << colour;
            }
        }
    }
}

TEST(Attack, CheckAndLegality) {
    board_t board;
    setup(&board, "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
    EXPECT_TRUE(board_is_check(&board));
    EXPECT_TRUE(board_is_legal(&board));

    // A pinned knight that moves leaves its own king attacked.
    setup(&board, "4k3/8/8/8/8/8/8/r1N1K3 w - - 0 1");
    EXPECT_FALSE(board_is_check(&board));
    undo_t undo;
    move_do(&board, move_from_string("c1b3", &board), &undo);
    EXPECT_FALSE(board_is_legal(&board));
}

TEST(Attack, Pins) {
    struct Case {
        const char* fen;
        int square;
        bool pinned;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/r1N1K3 w - - 0 1", C1, true},   // rook along the rank
        {"4k3/8/8/8/8/8/8/b1N1K3 w - - 0 1", C1, false},  // a bishop does not pin on a rank
        {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", D2, true},   // bishop on the diagonal
        {"4k3/8/8/r7/8/8/3N4/4K3 w - - 0 1", D2, false},  // a rook does not pin on a diagonal
        {"4k3/8/8/8/8/8/8/rnN1K3 w - - 0 1", C1, false},  // another man in between
        {"4k3/8/8/8/8/8/8/R1N1K3 w - - 0 1", C1, false},  // own rook behind
        {"4k3/8/8/8/8/8/8/2N1K3 w - - 0 1", C1, false},   // nothing behind: the margin
        {"k3q3/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, true},   // queen on the file
        {"4k3/8/8/8/8/8/8/4KN1q w - - 0 1", F1, true},    // right of the king
        {"4k3/8/8/8/8/5N2/8/4K2q w - - 0 1", F3, false},  // not on a line with the king
    };
    board_t board;
    for (const Case& c : cases) {
        setup(&board, c.fen);
        EXPECT_EQ(is_pinned(&board, c.square, White), c.pinned) << c.fen;
    }
}

TEST(Attack, CheckersRecord) {
    board_t board;
    attack_t attack;

    setup(&board, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    attack_set(&attack, &board);
    EXPECT_EQ(attack.checker_count, 0);
    EXPECT_TRUE(attack_is_ok(&attack));

    // A pawn check is recorded first, with step 0, before the pieces.
    setup(&board, "4k3/8/8/8/8/8/3p4/r3K3 w - - 0 1");
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 2);
    EXPECT_EQ(attack.checker_square[0], D2);
    EXPECT_EQ(attack.checker_step[0], 0);
    EXPECT_EQ(attack.checker_square[1], A1);
    EXPECT_EQ(attack.checker_step[1], -1);
    EXPECT_TRUE(attack_is_ok(&attack));

    // Knight and rook: the rook's step leads from the king to the rook.
    setup(&board, "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1");
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 2);
    EXPECT_EQ(attack.checker_square[0], E8);
    EXPECT_EQ(attack.checker_step[0], 16);
    EXPECT_EQ(attack.checker_square[1], D3);
    EXPECT_EQ(attack.checker_step[1], 0);
    EXPECT_EQ(attack.checker_square[2], NoSquare);
    EXPECT_EQ(attack.checker_step[2], 0);
    EXPECT_TRUE(attack_is_ok(&attack));

    // A slider behind a blocker gives no check; a black king checked from below.
    setup(&board, "4k3/8/8/8/8/8/4P3/4R1K1 b - - 0 1");
    attack_set(&attack, &board);
    EXPECT_EQ(attack.checker_count, 0);
    setup(&board, "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1");
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 1);
    EXPECT_EQ(attack.checker_step[0], -16);
}

TEST(Attack, TooManyCheckersStayInsideTheRecord) {
    // Pawn f5, rook e8, bishop b7 and knight c3 all check the king on e4: four checkers, which
    // only a hand-made position has.
    struct Guarded {
        attack_t attack;
        int guard[8];
    };
    Guarded g;
    std::memset(&g, 0x5A, sizeof(g));
    board_t board;
    setup(&board, "4r2k/1b6/8/5p2/4K3/2n5/8/8 w - - 0 1");
    attack_set(&g.attack, &board);

    for (int i = 0; i < 8; i++) EXPECT_EQ(g.guard[i], 0x5A5A5A5A);
    EXPECT_EQ(g.attack.checker_count, 2);
    EXPECT_TRUE(attack_is_ok(&g.attack));
    // Both kept checkers are the sliders, whose lines a king move must leave.
    EXPECT_EQ(g.attack.checker_square[0], B7);
    EXPECT_EQ(g.attack.checker_step[0], 15);
    EXPECT_EQ(g.attack.checker_square[1], E8);
    EXPECT_EQ(g.attack.checker_step[1], 16);
}

TEST(Attack, LineIsEmpty) {
    board_t board;
    setup(&board, "4k3/8/8/3p4/8/8/8/R3K2R w - - 0 1");
    EXPECT_TRUE(line_is_empty(&board, A1, E1));   // b1 c1 d1 empty
    EXPECT_FALSE(line_is_empty(&board, A1, H1));  // the king stands between
    EXPECT_TRUE(line_is_empty(&board, A1, A8));
    EXPECT_FALSE(line_is_empty(&board, H1, A8));  // d5 blocks the long diagonal
    EXPECT_TRUE(line_is_empty(&board, B1, C3));   // a knight step has nothing between
    EXPECT_TRUE(line_is_empty(&board, E1, F2));   // neighbours
}

TEST(Attack, KingZone) {
    struct Case {
        const char* fen;
        int piece;
        int from;
        int king;
        bool expected;
    };
    // The test reads only the squares along the rays, not the piece on its origin.
    const Case cases[] = {
        // The a-file never comes next to c4, although a3..a5 lie within two squares of it.
        {"8/8/8/8/8/8/8/K6k w - - 0 1", WhiteRook, A1, C4, false},
        {"8/8/8/8/8/8/8/K6k w - - 0 1", WhiteRook, A1, B4, true},
        {"3k4/8/8/8/8/8/8/K7 w - - 0 1", WhiteQueen, D1, D8, true},
        // A blocker ends the ray, but the blocker's own square still counts.
        {"3k4/8/8/8/3P4/8/8/K7 w - - 0 1", WhiteQueen, D1, D8, false},
        {"3k4/8/3P4/8/8/8/8/K7 w - - 0 1", WhiteQueen, D1, D8, true},
        {"8/8/8/8/8/8/8/K5Nk w - - 0 1", WhiteKnight, G1, E4, true},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BlackKnight, A1, H8, false},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BlackBishop, A1, H8, true},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BlackBishop, B1, H8, true},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BlackBishop, A2, H8, true},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", BlackBishop, A1, H5, false},
        // Only knights, bishops, rooks and queens have a zone test.
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", WhitePawn, E2, E4, false},
    };
    board_t board;
    for (const Case& c : cases) {
        setup(&board, c.fen);
        EXPECT_EQ(piece_attack_king(&board, c.piece, c.from, c.king), c.expected)
            << c.fen << " piece " << c.piece << " from " << c.from << " king " << c.king;
    }
}

// The zone test against a walk that measures the king distance at every square of each ray of
// the row: the ray reaches the zone at the first square within two squares of the king, unless a
// man stands on the ray before it. Every slider, origin and king square on a few boards.
TEST(Attack, KingZoneMatchesADistanceWalk) {
    const char* fens[] = {
        "8/8/8/8/8/8/8/K6k w - - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    const int sliders[] = {WhiteBishop, BlackRook, WhiteQueen, BlackQueen};
    board_t board;
    for (const char* fen : fens) {
        setup(&board, fen);
        for (int piece : sliders) {
            for (int i = 0; i < 64; i++) {
                for (int j = 0; j < 64; j++) {
                    const int from = SquareFrom64[i];
                    const int king = SquareFrom64[j];
                    bool expected = false;
                    for (const int* row = ZoneRays[ZoneKind[piece]][king - from + DeltaOffset];
                         *row != 0 && !expected; row++) {
                        const int step = DeltaIncLine[*row + DeltaOffset];
                        for (int q = from + step;; q += step) {
                            if (attack_zone_distance(king - q) <= 2) {
                                expected = true;
                                break;
                            }
                            if (board.contents[q] != Vacant) break;
                        }
                    }
                    EXPECT_EQ(piece_attack_king(&board, piece, from, king), expected)
                        << fen << " piece " << piece << " from " << from << " king " << king;
                }
            }
        }
    }
}

// A true answer always has a ray of the piece behind it that passes within two squares of the
// king, counting the margin square where the ray leaves the board. Run over every pair of
// squares on an empty board, this walks every ray into the margin on every side, where a square
// can lie further from the king than the distance table reaches.
TEST(Attack, KingZoneNeedsARayNearTheKing) {
    board_t board;
    board_clear(&board);
    const int sliders[] = {WhiteBishop, BlackRook, WhiteQueen};
    for (int piece : sliders) {
        for (int i = 0; i < 64; i++) {
            for (int j = 0; j < 64; j++) {
                int from = SquareFrom64[i];
                int king = SquareFrom64[j];
                if (!piece_attack_king(&board, piece, from, king)) continue;
                bool near = false;
                for (const int* s = PieceInc[piece]; *s != 0 && !near; s++) {
                    for (int q = from + *s;; q += *s) {
                        int df = std::abs(square_file(q) - square_file(king));
                        int dr = std::abs(square_rank(q) - square_rank(king));
                        if (df <= 2 && dr <= 2) near = true;
                        if (near || !square_is_ok(q)) break;
                    }
                }
                EXPECT_TRUE(near) << "piece " << piece << " from " << from << " king " << king;
            }
        }
    }
}

}  // namespace

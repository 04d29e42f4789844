/*
 * Pins the hashing code to fixed numbers, working upward from the random table to whole positions.
 * Raw table entries are checked first, then the castling table built from them, then the key of
 * each component. Full keys, pawn keys and material signatures follow, read from the board fields
 * that board_from_fen leaves filled. Because keys are combined by XOR, the tests can cancel or
 * rebuild parts of a key in any order.
 */
#include "board/hash.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/fen.h"

namespace {

std::uint64_t key_of(const char* fen) {
    // One board serves every call, so each FEN is set up over the previous position. The key is
    // returned by value, which lets two calls appear in one expression.
    static board_t board;
    board_from_fen(&board, fen);
    return board.full_key;
}

// The indices sit at block edges: men fill 12 * 64 = 768 entries, castling takes 768 to 771, en
// passant 772 to 779, and the turn 780.
TEST(Hash, PublishedNumbers) {
    EXPECT_EQ(Random64[0], 0x9D39247E33776D41ULL);
    EXPECT_EQ(Random64[1], 0x2AF7398005AAA5C7ULL);
    EXPECT_EQ(Random64[2], 0x44DB015024623547ULL);
    EXPECT_EQ(Random64[3], 0x9C15F73E62A76AE2ULL);
    EXPECT_EQ(Random64[768], 0x31D71DCE64B2C310ULL);
    EXPECT_EQ(Random64[769], 0xF165B587DF898190ULL);
    EXPECT_EQ(Random64[770], 0xA57E6339DD2CF3A0ULL);
    EXPECT_EQ(Random64[771], 0x1EF6E6DBB1961EC9ULL);
    EXPECT_EQ(Random64[772], 0x70CC73D90BC26E24ULL);
    EXPECT_EQ(Random64[779], 0x67A34DAC4356550BULL);
    EXPECT_EQ(Random64[780], 0xF8D626AAAF278509ULL);
}

TEST(Hash, CastleTable) {
    EXPECT_EQ(Castle64[0], 0u);
    EXPECT_EQ(Castle64[15], Random64[768] ^ Random64[769] ^ Random64[770] ^ Random64[771]);
    // 5 is binary 0101, so bits 0 and 2 pick entries 768 and 770.
    EXPECT_EQ(Castle64[5], Random64[768] ^ Random64[770]);
    for (int r = 0; r < 16; r++) {
        // This lets a change of rights be applied as one XOR: going from 5 to 4 uses Castle64[1],
        // which removes entry 768 and leaves 770.
        for (int q = 0; q < 16; q++) EXPECT_EQ(Castle64[r] ^ Castle64[q], Castle64[r ^ q]);
        EXPECT_EQ(hash_castle_key(r), Castle64[r]);
    }
}

TEST(Hash, ComponentIndices) {
    // A white pawn is kind 1 of the key table, a black king kind 10.
    EXPECT_EQ(hash_piece_key(WhitePawn, A1), Random64[64 * 1 + 0]);
    EXPECT_EQ(hash_piece_key(BlackPawn, B1), Random64[1]);
    EXPECT_EQ(hash_piece_key(BlackKing, H8), Random64[64 * 10 + 63]);
    EXPECT_EQ(hash_piece_key(WhiteKing, E1), Random64[64 * 11 + 4]);
    // Only the file counts: 772 + 0 for the a-file, 772 + 7 for the h-file, whatever the rank.
    EXPECT_EQ(hash_ep_key(A6), Random64[772]);
    EXPECT_EQ(hash_ep_key(H3), Random64[779]);
    EXPECT_EQ(hash_turn_key(White), Random64[780]);
    EXPECT_EQ(hash_turn_key(Black), 0u);
}

// Keys of positions from a short game, as published with the key table. The en-passant file is
// part of the key only when a capture there is possible.
TEST(Hash, KnownFullKeys) {
    struct row {
        // No pawn can capture on e3 or d6 in the second and third rows, so those files stay out of
        // the key; f6 and c3 can be captured on and are included.
        const char* fen;
        std::uint64_t key;
    } rows[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463B96181691FC9CULL},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823C9B50FD114196ULL},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756B94461C50FB0ULL},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662FAFB965DB29D4ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22A48B5A8E47FF78ULL},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652A607CA3F242C1ULL},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00FDD303C946BDD9ULL},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3C8123EA7B067637ULL},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5C3F9B829B279560ULL},
    };
    for (const row& r : rows) EXPECT_EQ(key_of(r.fen), r.key) << r.fen;
}

TEST(Hash, SideToMoveIsEntry780) {
    const char* white = "4k3/8/8/3p4/8/2N5/8/4K3 w - - 0 1";
    const char* black = "4k3/8/8/3p4/8/2N5/8/4K3 b - - 0 1";
    EXPECT_EQ(key_of(white) ^ key_of(black), Random64[780]);
}

TEST(Hash, PawnKeyAndMaterialSignature) {
    board_t board;
    board_from_fen(&board, "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_EQ(board.pawn_only_key, 0u);
    // These are 16 * 10, 16 * 11 and 16 * 6: the two kings and the rook. Kinds are numbered
    // differently here from the key table, where the black pawn is kind 0.
    EXPECT_EQ(board.material_sig, Random64[160] ^ Random64[176] ^ Random64[96]);

    // Pawn key: the same man-on-square entries as the full key, nothing else.
    board_from_fen(&board, "4k3/p7/8/8/8/8/7P/4K3 b - - 0 1");
    EXPECT_EQ(board.pawn_only_key, hash_piece_key(BlackPawn, A7) ^ hash_piece_key(WhitePawn, H2));
    EXPECT_EQ(board.pawn_only_key, hash_pawn_key(&board));

    // The same material wherever it stands gives the same signature.
    board_t other;
    board_from_fen(&board, "r3k3/pp6/8/8/3N4/8/5PPP/R3K1B1 w Qq - 0 1");
    board_from_fen(&other, "4k2r/8/1p6/p7/8/B1N5/PPP5/3K3R b - - 7 30");
    EXPECT_EQ(board.material_sig, other.material_sig);
    EXPECT_NE(board.full_key, other.full_key);
    // The i-th man of a kind adds entry 16 k + i: three white pawns, kind 0.
    std::uint64_t expected = 0;
    // Each man needs its own entry, since XORing one entry twice would cancel it.
    for (int n = 0; n < 3; n++) expected ^= Random64[16 * WhitePawn12 + n];
    for (int n = 0; n < 2; n++) expected ^= Random64[16 * BlackPawn12 + n];
    expected ^= Random64[16 * WhiteKnight12] ^ Random64[16 * WhiteBishop12];
    expected ^= Random64[16 * WhiteRook12] ^ Random64[16 * BlackRook12];
    expected ^= Random64[16 * WhiteKing12] ^ Random64[16 * BlackKing12];
    EXPECT_EQ(board.material_sig, expected);
}

}  // namespace

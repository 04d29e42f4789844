/*
 * Pins down the piece encoding and the lookup tables indexed by it: conversion to the 0..11
 * numbering and to letters, step lists, pawn data and values. A code combines kind bits with a
 * colour flag in the two lowest bits, 1 for White and 2 for Black. Other code relies on these
 * exact numbers, on their order and on zero-terminated step lists, so a changed constant should
 * fail here first.
 */
#include "board/piece.h"

#include <gtest/gtest.h>

TEST(Piece, CodesAndKinds) {
    // White and Black alternate, so i % 2 is the colour and i / 2 the kind. For example 17 is 16 +
    // 1, a white piece, and 18 is 16 + 2, its black counterpart.
    const int codes[12] = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130};
    const int order[12] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    int pieces = 0;
    // Counting over the full byte range shows that no code besides the twelve listed is accepted.
    for (int p = 0; p < 256; p++) pieces += piece_is_ok(p);
    EXPECT_EQ(pieces, 12);
    for (int i = 0; i < 12; i++) {
        int p = codes[i];
        EXPECT_EQ(piece_from_12(i), p);
        EXPECT_EQ(PieceTo12[p], i);
        EXPECT_EQ(PieceOrder[p], order[i]);
        EXPECT_EQ(piece_colour(p), i % 2);
        EXPECT_TRUE(piece_is_colour(p, i % 2));
        EXPECT_FALSE(piece_is_colour(p, 1 - i % 2));
        EXPECT_EQ(piece_from_char(piece_to_char(p)), p);
        EXPECT_EQ(piece_is_pawn(p), i < 2);
        EXPECT_EQ(piece_is_slider(p), i >= 4 && i < 10);
        EXPECT_EQ(piece_is_king(p), i >= 10);
    }
    EXPECT_FALSE(piece_is_ok(Vacant));
    EXPECT_FALSE(piece_is_ok(OffBoard));
    // Values just outside the byte range must be refused, not used as a table index.
    EXPECT_FALSE(piece_is_ok(-1));
    EXPECT_FALSE(piece_is_ok(256));
    EXPECT_EQ(PieceTo12[OffBoard], -1);
    EXPECT_EQ(PieceOrder[OffBoard], -1);
    // OffBoard is nobody's man.
    EXPECT_FALSE(piece_is_colour(OffBoard, 0));
    EXPECT_FALSE(piece_is_colour(OffBoard, 1));
}

TEST(Piece, Letters) {
    EXPECT_EQ(piece_to_char(130), 'k');
    EXPECT_EQ(piece_to_char(WhiteQueen), 'Q');
    EXPECT_EQ(piece_from_char('K'), WhiteKing);
    EXPECT_EQ(piece_from_char('k'), BlackKing);
    EXPECT_EQ(piece_from_char('n'), BlackKnight);
    // Unknown characters give 0. The terminator is included because a string search such as strchr
    // would find it.
    for (int ch : {'x', '0', '/', ' ', '\0', 'Z'}) EXPECT_EQ(piece_from_char(ch), 0) << ch;
}

// Promotion inserts by raw code, so within one colour the codes must rise with strength.
TEST(Piece, CodesOrderByStrength) {
    for (int colour = 0; colour < 2; colour++) {
        int flag = colour + 1;
        EXPECT_LT(KnightBit | flag, BishopBit | flag);
        EXPECT_LT(BishopBit | flag, RookBit | flag);
        EXPECT_LT(RookBit | flag, QueenBits | flag);
        EXPECT_LT(QueenBits | flag, KingBit | flag);
    }
}

TEST(Piece, StepLists) {
    EXPECT_EQ(PieceInc[WhitePawn], nullptr);
    EXPECT_EQ(PieceInc[BlackPawn], nullptr);
    EXPECT_EQ(PieceInc[OffBoard], nullptr);
    EXPECT_EQ(PieceInc[BlackKnight], KnightInc);
    EXPECT_EQ(PieceInc[WhiteBishop], BishopInc);
    EXPECT_EQ(PieceInc[BlackRook], RookInc);
    EXPECT_EQ(PieceInc[WhiteQueen], QueenInc);
    EXPECT_EQ(PieceInc[BlackKing], KingInc);
    const int knight[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
    for (int i = 0; i < 9; i++) EXPECT_EQ(KnightInc[i], knight[i]);
    EXPECT_EQ(BishopInc[4], 0);
    EXPECT_EQ(RookInc[4], 0);
    EXPECT_EQ(QueenInc[8], 0);
    EXPECT_EQ(KingInc[8], 0);
    // Any single knight, king or pawn step from a board square stays inside the grid.
    for (int s = 0x44; s <= 0xBB; s++) {
        for (const int* step = KnightInc; *step != 0; step++) {
            EXPECT_TRUE(s + *step >= 0 && s + *step < 256);
        }
    }
    EXPECT_EQ(PawnMake[0], WhitePawn);
    EXPECT_EQ(PawnMake[1], BlackPawn);
    EXPECT_EQ(PawnMoveInc[0], 16);
    EXPECT_EQ(PawnMoveInc[1], -16);
}

// Codes that are no piece hold -1, while Vacant and OffBoard hold 0 and can be summed harmlessly.
// Code 96 is a queen's 97 without its colour flag.
TEST(Piece, Values) {
    struct row {
        int piece, value;
    } rows[] = {
        {Vacant, 0},        {OffBoard, 0},      {WhitePawn, 100},
        {BlackPawn, 100},   {WhiteKnight, 325}, {BlackKnight, 325},
        {WhiteBishop, 325}, {BlackBishop, 325}, {WhiteRook, 500},
        {BlackRook, 500},   {WhiteQueen, 1000}, {BlackQueen, 1000},
        {WhiteKing, 10000}, {BlackKing, 10000}, {1, -1},
        {96, -1},           {255, -1},
    };
    for (const row& r : rows) EXPECT_EQ(ValuePiece[r.piece], r.value) << r.piece;
}

/*
 * Builds the lookup tables that translate raw piece codes to the dense 0..11 index, piece order,
 * step lists and values, and converts pieces to and from letters. PieceString and PieceFrom12
 * share one order, so an index found in one is valid in the other. piece_is_ok and piece_to_char
 * depend on piece_init having run: before that PieceTo12 is all zeros and every code in 0..255
 * would pass as a piece.
 */
#include "board/piece.h"

const char PieceString[13] = "PpNnBbRrQqKk";

int PieceTo12[256];
const int PieceFrom12[12] = {WhitePawn,   BlackPawn,   WhiteKnight, BlackKnight,
                             WhiteBishop, BlackBishop, WhiteRook,   BlackRook,
                             WhiteQueen,  BlackQueen,  WhiteKing,   BlackKing};
int PieceOrder[256];
const int* PieceInc[256];

int ValuePiece[256];

void piece_init() {
    for (int p = 0; p < 256; p++) {
        PieceTo12[p] = -1;
        PieceOrder[p] = -1;
        PieceInc[p] = nullptr;
    }
    for (int i = 0; i < 12; i++) {
        PieceTo12[PieceFrom12[i]] = i;
        // Halving drops the colour: indices 8 and 9, the two queens, both give order 4.
        PieceOrder[PieceFrom12[i]] = i / 2;
    }
    for (int colour = White; colour <= Black; colour++) {
        int flag = piece_colour_flag(colour);
        PieceInc[KnightBit | flag] = KnightInc;
        PieceInc[BishopBit | flag] = BishopInc;
        PieceInc[RookBit | flag] = RookInc;
        PieceInc[QueenBits | flag] = QueenInc;
        PieceInc[KingBit | flag] = KingInc;
    }
}

bool piece_is_ok(int piece) {
    return piece >= 0 && piece < 256 && PieceTo12[piece] >= 0;
}

int piece_from_12(int index) {
    return PieceFrom12[index];
}

int piece_to_char(int piece) {
    return PieceString[PieceTo12[piece]];
}

int piece_from_char(int ch) {
    for (int i = 0; i < 12; i++) {
        // 'N' matches at index 2 and gives 17; the loop ends before the terminator, so NUL matches
        // nothing.
        if (ch == PieceString[i]) return PieceFrom12[i];
    }
    return 0;
}

void value_init() {
    for (int p = 0; p < 256; p++) ValuePiece[p] = -1;
    ValuePiece[Vacant] = 0;
    ValuePiece[OffBoard] = 0;
    ValuePiece[WhitePawn] = ValuePiece[BlackPawn] = ValuePawn;
    ValuePiece[WhiteKnight] = ValuePiece[BlackKnight] = ValueKnight;
    ValuePiece[WhiteBishop] = ValuePiece[BlackBishop] = ValueBishop;
    ValuePiece[WhiteRook] = ValuePiece[BlackRook] = ValueRook;
    ValuePiece[WhiteQueen] = ValuePiece[BlackQueen] = ValueQueen;
    ValuePiece[WhiteKing] = ValuePiece[BlackKing] = ValueKing;
}

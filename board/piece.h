// Colours, piece codes, step tables and piece values.
//
// A piece code is a set of bit flags: one colour bit, then what the man can do. Pawns have a
// bit per colour because they move differently; a queen is simply a bishop plus a rook, so the
// slider tests of the attack code need no special case for it. Within one colour the raw codes
// order knight < bishop < rook < queen < king, which keeps piece lists sorted by strength.
#pragma once

constexpr int White = 0;
constexpr int Black = 1;
constexpr int NoColour = -1;

// Colour flags: colour k has flag k + 1.
constexpr int WhiteBit = 1;
constexpr int BlackBit = 2;
constexpr int WhitePawnBit = 4;
constexpr int BlackPawnBit = 8;
constexpr int KnightBit = 16;
constexpr int BishopBit = 32;
constexpr int RookBit = 64;
constexpr int QueenBits = BishopBit | RookBit;
constexpr int KingBit = 128;

// Square contents that are not men. OffBoard has no colour bit, so it is nobody's man, and it
// is non-zero, so every slide stops on it.
constexpr int Vacant = 0;
constexpr int OffBoard = 16;

constexpr int WhitePawn = WhitePawnBit | WhiteBit;  // 5
constexpr int BlackPawn = BlackPawnBit | BlackBit;  // 10
constexpr int WhiteKnight = KnightBit | WhiteBit;   // 17
constexpr int BlackKnight = KnightBit | BlackBit;   // 18
constexpr int WhiteBishop = BishopBit | WhiteBit;   // 33
constexpr int BlackBishop = BishopBit | BlackBit;   // 34
constexpr int WhiteRook = RookBit | WhiteBit;       // 65
constexpr int BlackRook = RookBit | BlackBit;       // 66
constexpr int WhiteQueen = QueenBits | WhiteBit;    // 97
constexpr int BlackQueen = QueenBits | BlackBit;    // 98
constexpr int WhiteKing = KingBit | WhiteBit;       // 129
constexpr int BlackKing = KingBit | BlackBit;       // 130

// Twelve-kind index: kind x 2 + colour.
constexpr int WhitePawn12 = 0, BlackPawn12 = 1, WhiteKnight12 = 2, BlackKnight12 = 3,
              WhiteBishop12 = 4, BlackBishop12 = 5, WhiteRook12 = 6, BlackRook12 = 7,
              WhiteQueen12 = 8, BlackQueen12 = 9, WhiteKing12 = 10, BlackKing12 = 11;

// Piece values in centipawns, indexed by piece code.
constexpr int ValuePawn = 100;
constexpr int ValueKnight = 325;
constexpr int ValueBishop = 325;
constexpr int ValueRook = 500;
constexpr int ValueQueen = 1000;
constexpr int ValueKing = 10000;

// Piece letters in twelve-kind order, upper case white.
extern const char PieceString[13];

// Piece code -> twelve-kind index, -1 for anything that is not a piece. Filled by piece_init.
extern int PieceTo12[256];
// Twelve-kind index -> piece code.
extern const int PieceFrom12[12];
// Piece code -> pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5; -1 otherwise.
extern int PieceOrder[256];
// Piece code -> its zero-terminated list of steps; null for pawns and non-pieces.
extern const int* PieceInc[256];

// Zero-terminated step lists, walked in this order by the move generators. They are visible
// constants so that the compiler can unroll the loops that walk them.
inline constexpr int KnightInc[9] = {-33, -31, -18, -14, +14, +18, +31, +33, 0};
inline constexpr int BishopInc[5] = {-17, -15, +15, +17, 0};
inline constexpr int RookInc[5] = {-16, -1, +1, +16, 0};
inline constexpr int QueenInc[9] = {-17, -16, -15, -1, +1, +15, +16, +17, 0};
inline constexpr int KingInc[9] = {-17, -16, -15, -1, +1, +15, +16, +17, 0};

// The pawn code of each colour and its one-square step forward.
inline constexpr int PawnMake[2] = {WhitePawn, BlackPawn};
inline constexpr int PawnMoveInc[2] = {+16, -16};

// Piece code -> value (pawn 100 ... king 10000); 0 for Vacant and OffBoard, -1 otherwise.
// Filled by value_init.
extern int ValuePiece[256];

inline bool piece_colour_is_ok(int colour) {
    return colour == White || colour == Black;
}
inline int piece_colour_opp(int colour) {
    return colour ^ 1;
}
inline int piece_colour_flag(int colour) {
    return colour + 1;
}

inline int piece_colour(int piece) {
    return (piece & 3) - 1;
}
inline bool piece_is_pawn(int piece) {
    return (piece & (WhitePawnBit | BlackPawnBit)) != 0;
}
inline bool piece_is_slider(int piece) {
    return (piece & QueenBits) != 0;
}
inline bool piece_is_king(int piece) {
    return (piece & KingBit) != 0;
}
inline bool piece_is_colour(int piece, int colour) {
    return (piece & piece_colour_flag(colour)) != 0;
}

void piece_init();
// True for the twelve piece codes (Vacant and OffBoard are not pieces).
bool piece_is_ok(int piece);
int piece_from_12(int index);
// The FEN letter of a piece.
int piece_to_char(int piece);
// The piece code of a FEN letter ('K' white king, 'k' black king); 0 for any other character.
int piece_from_char(int ch);

void value_init();

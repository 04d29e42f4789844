// The 16-bit move word. It carries both squares (0..63 numbering) and the move's kind, so a move
// can be kept in the hash table, the history tables and principal variations without its board;
// what a move captures is read from the board when needed.
//
//   bits 0-5   destination square      bits 12-13  promotion piece (0 knight .. 3 queen)
//   bits 6-11  origin square           bits 14-15  kind (plain, castle, promote, en passant)
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/piece.h"
#include "board/square.h"

constexpr int NoMove = 0;
// Origin a1 and destination d2: a pair no real move has. The search's null move.
constexpr int NullMoveCode = 11;

// Kinds, already shifted into bits 14-15 of the word.
constexpr int KindPlain = 0x0000;
constexpr int KindCastle = 0x4000;
constexpr int KindPromote = 0x8000;
constexpr int KindEnPassant = 0xC000;
constexpr int KindMask = 0xC000;

// The four promotion words' flags (kind and piece field together).
constexpr int MovePromoteKnight = 0x8000;
constexpr int MovePromoteBishop = 0x9000;
constexpr int MovePromoteRook = 0xA000;
constexpr int MovePromoteQueen = 0xB000;
constexpr int MoveFlagMask = 0xF000;

// A move word from two board squares (16-wide numbering) and optional flags.
inline int move_make(int from, int to) {
    return (SquareTo64[from] << 6) | SquareTo64[to];
}
inline int move_make_flags(int from, int to, int flags) {
    return move_make(from, to) | flags;
}

// The squares of the word as 0..63 indexes and as board squares.
inline int move_to64(int move) {
    return move & 63;
}
inline int move_from64(int move) {
    return (move >> 6) & 63;
}
inline int move_to(int move) {
    return SquareFrom64[move & 63];
}
inline int move_from(int move) {
    return SquareFrom64[(move >> 6) & 63];
}
// The promotion field, 0 knight, 1 bishop, 2 rook, 3 queen.
inline int move_promo(int move) {
    return (move >> 12) & 3;
}
inline int move_kind(int move) {
    return move & KindMask;
}

inline bool move_is_castle(int move) {
    return (move & KindMask) == KindCastle;
}
inline bool move_is_promote(int move) {
    return (move & KindMask) == KindPromote;
}
inline bool move_is_en_passant(int move) {
    return (move & KindMask) == KindEnPassant;
}

bool move_is_ok(int move);

// Castling words. The destination lies beyond the king on the side it castles to (g1 or c1 in
// standard chess; the rook's own square in Chess960, where the king may stand on g1 or c1
// already), so the word alone tells the wing, and the king's rank tells the colour.
inline bool move_castle_is_king_side(int move) {
    return move_to64(move) > move_from64(move);
}
// Bit index of the castling right the word uses (see WhiteKingSide .. BlackQueenSide).
inline int move_castle_index(int move) {
    return (move_from64(move) >= 56 ? 2 : 0) + (move_castle_is_king_side(move) ? 0 : 1);
}
// The king's and the rook's destinations: the g- and f-files, or the c- and d-files.
inline int move_castle_king_to(int move) {
    return square_make(move_castle_is_king_side(move) ? FileG : FileC,
                       square_rank(move_from(move)));
}
inline int move_castle_rook_to(int move) {
    return square_make(move_castle_is_king_side(move) ? FileF : FileD,
                       square_rank(move_from(move)));
}
inline int move_castle_rook_from(int move, const board_t* board) {
    return board->castle_rook[move_castle_index(move)];
}

// Piece code of the promoted man; its colour follows from the destination rank.
inline int move_promote(int move) {
    constexpr int PieceBits[4] = {KnightBit, BishopBit, RookBit, BishopBit | RookBit};
    const int colour_bit = move_to64(move) >= 56 ? WhiteBit : BlackBit;
    return colour_bit | PieceBits[move_promo(move)];
}
// (from * 64 + to) * 4 + promotion field: the root moves' first order.
int move_order(int move);

// The move tests below sit on the search's hot paths, so they are inline.
// A castling word's destination may hold the castling rook itself: castling captures nothing.
inline bool move_is_capture(int move, const board_t* board) {
    return move_is_en_passant(move) ||
           (!move_is_castle(move) && board->contents[move_to(move)] != Vacant);
}
inline bool move_is_under_promote(int move) {
    return move_is_promote(move) && move_promo(move) != 3;
}
// A promotion, an en-passant capture or a capture.
inline bool move_is_tactical(int move, const board_t* board) {
    return (move & 0x8000) != 0 ||
           ((move & KindCastle) == 0 && board->contents[move_to(move)] != Vacant);
}
// The piece code captured, Vacant when nothing is taken.
inline int move_capture(int move, const board_t* board) {
    if (move_is_en_passant(move)) return board->contents[move_from(move)] ^ 15;
    if (move_is_castle(move)) return Vacant;
    return board->contents[move_to(move)];
}

// Coordinate text: "e2e4", "e7e8q", castling as the word's two squares (the king's move e1g1,
// or in Chess960 the king taking its rook, e1h1), "null" for the null move. False when the
// buffer holds 5 characters or fewer.
bool move_to_string(int move, char* buffer, int size);
// Parses coordinate text against the board, which supplies the castling and en-passant kinds:
// castling is the king's two-square step, or on a Chess960 board the king moving onto the rook
// of one of its castling rights. NoMove for text that is not a move; legality is not tested.
int move_from_string(const char* text, const board_t* board);

// The three position keys, built by XOR from the published table of 781 random numbers that
// 16-byte-entry opening books are keyed by, so that book positions are found under the very
// same keys:
//   full_key      - men, side to move, castling rights, en-passant file (transposition table,
//                   repetitions, book);
//   pawn_only_key - the pawns of both sides (pawn table);
//   material_sig  - how many men of each kind there are (material table).
#pragma once

#include <cstdint>

#include "board/piece.h"
#include "board/square.h"

struct board_t;

// Layout of Random64.
constexpr int RandomPiece = 0;        // 64 x (twelve-kind index ^ 1) + square's 0..63 index
constexpr int RandomCastle = 768;     // 768..771: white king side, white queen side, black ...
constexpr int RandomEnPassant = 772;  // 772..779: en-passant file a..h
constexpr int RandomTurn = 780;       // white to move

extern const std::uint64_t Random64[781];
// Entry r: XOR of the castling keys of the rights in r. Filled by hash_init.
extern std::uint64_t Castle64[16];

void random_init();
void hash_init();

inline std::uint64_t hash_piece_key(int piece, int square) {
    return Random64[RandomPiece + 64 * (PieceTo12[piece] ^ 1) + SquareTo64[square]];
}

inline std::uint64_t hash_castle_key(int rights) {
    return Castle64[rights & 15];
}

// Only called with a real square.
inline std::uint64_t hash_ep_key(int square) {
    return Random64[RandomEnPassant + square_file(square) - FileA];
}

inline std::uint64_t hash_turn_key(int colour) {
    return colour == White ? Random64[RandomTurn] : 0;
}

// The entry the n-th man (from 0) of twelve-kind index k contributes to the material signature.
inline std::uint64_t hash_material_entry(int kind12, int n) {
    return Random64[16 * kind12 + n];
}

std::uint64_t hash_key(const board_t* board);
std::uint64_t hash_pawn_key(const board_t* board);
std::uint64_t hash_material_key(const board_t* board);

/*
 * Builds the board's keys from scratch by XORing table entries, found by walking the piece lists
 * or the counts per kind. XOR undoes itself, so move_do can keep the same keys current by
 * switching single entries, and both ways must agree on them. hash_init has to run before
 * hash_key, which reads Castle64.
 */
#include "board/hash.h"

#include "board/board_record.h"

std::uint64_t Castle64[16];

// The numbers are constant data; nothing to prepare.
void random_init() {}

void hash_init() {
    for (int rights = 0; rights < 16; rights++) {
        std::uint64_t key = 0;
        // Rights 5 (bits 0 and 2) get entries 768 ^ 770. Castle64[a] ^ Castle64[b] therefore
        // equals Castle64[a ^ b], so move_do can XOR in just the lost rights.
        for (int bit = 0; bit < 4; bit++) {
            if ((rights & (1 << bit)) != 0) key ^= Random64[RandomCastle + bit];
        }
        Castle64[rights] = key;
    }
}

std::uint64_t hash_key(const board_t* board) {
    std::uint64_t key = 0;
    for (int colour = White; colour <= Black; colour++) {
        for (const int* s = board->piece_list[colour]; *s != NoSquare; s++) {
            key ^= hash_piece_key(board->contents[*s], *s);
        }
        for (const int* s = board->pawn_list[colour]; *s != NoSquare; s++) {
            key ^= hash_piece_key(board->contents[*s], *s);
        }
    }
    key ^= hash_castle_key(board->castle_rights);
    if (board->en_passant != NoSquare) key ^= hash_ep_key(board->en_passant);
    key ^= hash_turn_key(board->side_to_move);
    return key;
}

std::uint64_t hash_pawn_key(const board_t* board) {
    std::uint64_t key = 0;
    for (int colour = White; colour <= Black; colour++) {
        for (const int* s = board->pawn_list[colour]; *s != NoSquare; s++) {
            key ^= hash_piece_key(board->contents[*s], *s);
        }
    }
    return key;
}

// Only the number of men of each kind counts: the i-th man of kind k adds entry 16 k + i.
std::uint64_t hash_material_key(const board_t* board) {
    std::uint64_t key = 0;
    for (int kind = 0; kind < 12; kind++) {
        // A 17th man would reach into the next kind's entries.
        for (int n = 0; n < board->kind_count[kind] && n < 16; n++)
            key ^= hash_material_entry(kind, n);
    }
    return key;
}

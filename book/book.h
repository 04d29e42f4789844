// The opening book: a file of 16-byte big-endian entries (position key, move, weight and two
// unused fields) sorted by position key. Entries are read straight from the file on every probe;
// the engine picks one of the position's moves at random, in proportion to its weight.
#pragma once

#include <cstdint>

struct board_t;

// One entry of the book file, in file order.
struct book_entry_rec {
    std::uint64_t position_key;
    std::uint16_t move_code;
    std::uint16_t pick_weight;
    std::uint16_t aux_a;
    std::uint16_t aux_b;
};

// No book is open.
void book_init();
// Opens the file for the rest of the run; a file that cannot be opened, or that is no regular
// file, simply means no book.
void book_open(const char* path);
// A legal move of the board chosen from the book, or 0 when the book has none. Castling is
// found under both of its book forms: the king taking its own rook (e1h1, as books are written)
// and, from books of earlier versions of this program, the king's two-square step (e1g1).
int book_move(const board_t* board);
// The move field a book stores for a move of the board: its two squares, castling as the king
// taking its own rook (e1h1, e1a1, e8h8, e8a8), a promotion without its piece.
int book_move_code(int move, const board_t* board);

// Number of whole entries of the open book (0 without a book).
int book_entry_count_get();
// Reads entry n of the open book.
void read_entry(book_entry_rec* entry, int n);
// Index of the first entry with this key, or the entry count when there is none.
int first_index_of(std::uint64_t key);

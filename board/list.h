// A fixed-size list of move words with one ordering score each: what the generators fill, the
// move ordering sorts and the root search keeps. A plain value that lives on the stack.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int MoveListCapacity = 256;
// The sort writes a sentinel behind the last move, so a list holds one move less than its slots.
constexpr int MoveListMax = MoveListCapacity - 1;

struct list_t {
    int length;
    std::uint16_t moves[MoveListCapacity];
    std::int16_t scores[MoveListCapacity];
};

// A legality-style test run by list_filter.
using move_test_t = bool (*)(int move, board_t* board);

inline void list_clear(list_t* list) {
    list->length = 0;
}
// Appends a move and leaves its score slot as it was. A list that already holds MoveListMax moves
// takes no more, so no position, however contrived, writes past its arrays.
inline void list_add(list_t* list, int move) {
    if (list->length < MoveListMax) list->moves[list->length++] = static_cast<std::uint16_t>(move);
}
inline void list_add_score(list_t* list, int move, int score) {
    if (list->length < MoveListMax) {
        list->moves[list->length] = static_cast<std::uint16_t>(move);
        list->scores[list->length] = static_cast<std::int16_t>(score);
        list->length++;
    }
}

bool list_is_ok(const list_t* list);
void list_copy(list_t* dst, const list_t* src);
// Removes the entry at pos, keeping the order of the others and their scores.
void list_remove(list_t* list, int pos);
bool list_contain(const list_t* list, int move);
// Highest score first; equal scores keep their relative order.
void list_sort(list_t* list);
// Keeps, in order and with their scores, the moves for which test(move, board) == keep.
void list_filter(list_t* list, board_t* board, move_test_t test, bool keep);
// Scores every move with -move_order, so that a sort orders the list by increasing origin, then
// destination, then promotion piece.
void list_note(list_t* list);

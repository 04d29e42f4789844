#include "board/list.h"

#include "board/move.h"

bool list_is_ok(const list_t* list) {
    return list != nullptr && list->length >= 0 && list->length < MoveListCapacity;
}

void list_copy(list_t* dst, const list_t* src) {
    dst->length = src->length;
    for (int i = 0; i < src->length; i++) {
        dst->moves[i] = src->moves[i];
        dst->scores[i] = src->scores[i];
    }
}

void list_remove(list_t* list, int pos) {
    if (pos < 0 || pos >= list->length) return;
    for (int i = pos; i < list->length - 1; i++) {
        list->moves[i] = list->moves[i + 1];
        list->scores[i] = list->scores[i + 1];
    }
    list->length--;
}

bool list_contain(const list_t* list, int move) {
    for (int i = 0; i < list->length; i++) {
        if (list->moves[i] == move) return true;
    }
    return false;
}

// Insertion sort from the back. The sentinel behind the last move is lower than any score, so
// the inner loop needs no bounds test; moving an entry only past strictly higher scores keeps
// equal scores in their order.
void list_sort(list_t* list) {
    int length = list->length;
    list->scores[length] = -32768;
    for (int i = length - 2; i >= 0; i--) {
        std::uint16_t move = list->moves[i];
        std::int16_t score = list->scores[i];
        int j = i;
        while (score < list->scores[j + 1]) {
            list->moves[j] = list->moves[j + 1];
            list->scores[j] = list->scores[j + 1];
            j++;
        }
        list->moves[j] = move;
        list->scores[j] = score;
    }
}

void list_filter(list_t* list, board_t* board, move_test_t test, bool keep) {
    int kept = 0;
    for (int i = 0; i < list->length; i++) {
        int move = list->moves[i];
        if (test(move, board) == keep) {
            list->moves[kept] = list->moves[i];
            list->scores[kept] = list->scores[i];
            kept++;
        }
    }
    list->length = kept;
}

void list_note(list_t* list) {
    for (int i = 0; i < list->length; i++) {
        list->scores[i] = static_cast<std::int16_t>(-move_order(list->moves[i]));
    }
}

/*
 * Checks, copies, extends and prints move lists ended by NoMove. Each loop is also bounded by
 * PvCapacity, so a missing terminator can't carry it past the array.
 */
#include "board/pv.h"

#include <cstring>

#include "board/move.h"

bool pv_is_ok(const std::uint16_t* pv) {
    if (pv == nullptr) return false;
    for (int i = 0; i < PvCapacity; i++) {
        if (pv[i] == NoMove) return true;
        if (!move_is_ok(pv[i])) return false;
    }
    return false;
}

void pv_copy(std::uint16_t* dst, const std::uint16_t* src) {
    int i = 0;
    for (; i < PvCapacity - 1 && src[i] != NoMove; i++) dst[i] = src[i];
    dst[i] = NoMove;
}

void pv_cat(std::uint16_t* dst, const std::uint16_t* src, int move) {
    // Copying from the end lets src be the same array as dst.
    int length = 0;
    while (length < PvCapacity - 2 && src[length] != NoMove) length++;
    // length is at most 254, so the terminator lands no further than index 255, the last entry.
    dst[length + 1] = NoMove;
    for (int i = length; i > 0; i--) dst[i] = src[i - 1];
    dst[0] = static_cast<std::uint16_t>(move);
}

bool pv_to_string(const std::uint16_t* pv, char* buffer, int size) {
    if (size < PvStringMin) return false;
    int used = 0;
    buffer[0] = '\0';
    for (int i = 0; i < PvCapacity && pv[i] != NoMove; i++) {
        char text[8];
        if (!move_to_string(pv[i], text, sizeof(text))) break;
        int length = static_cast<int>(std::strlen(text));
        // The separator counts from the second move on: two four-letter moves need 4, then 5
        // characters.
        int need = (used > 0 ? 1 : 0) + length;
        if (used + need + 1 > size) break;  // keep room for the terminator
        if (used > 0) buffer[used++] = ' ';
        // The extra byte is the NUL, so the buffer is a complete string whenever the loop stops.
        std::memcpy(buffer + used, text, static_cast<std::size_t>(length) + 1);
        used += length;
    }
    return true;
}

// Principal variations: arrays of move words ending in NoMove. Every owner gives them
// PvCapacity entries, and the copies below never write more than that.
#pragma once

#include <cstdint>

// Heights of the search run 0 .. HeightLimit - 1 from the root, so no line is longer.
constexpr int HeightLimit = 256;
constexpr int PvCapacity = HeightLimit;
// The shortest buffer pv_to_string accepts.
constexpr int PvStringMin = 512;

inline void pv_clear(std::uint16_t* pv) {
    pv[0] = 0;
}

// A NoMove within the first PvCapacity entries and only valid moves before it.
bool pv_is_ok(const std::uint16_t* pv);
// Copies src and its terminator (at most PvCapacity - 1 moves).
void pv_copy(std::uint16_t* dst, const std::uint16_t* src);
// dst becomes move followed by src; a variation that would not fit loses its last moves.
void pv_cat(std::uint16_t* dst, const std::uint16_t* src, int move);
// The moves as text separated by single spaces. False when size < PvStringMin. A variation too
// long for the buffer is cut after the last whole move that fits.
bool pv_to_string(const std::uint16_t* pv, char* buffer, int size);

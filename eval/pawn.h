// The pawn-structure table: doubled, isolated, backward and candidate pawns are scored apart from
// the rest of the position and cached by the pawn key, together with the facts about the pawns
// that the evaluation needs later (passed-pawn files, second-rank pawns, single-file pawn sets).
// This module also owns the small rank-set tables shared by the board and the evaluation.
#pragma once

#include <cstdint>

struct board_t;

// Rank sets. A rank set is 8 bits; bit i stands for rank index i + 4 in one colour's own view
// (index 5 is that colour's second rank, 10 its seventh). Tables indexed by rank index have 16
// entries so that neighbours of the edge ranks can be read without a test.
extern int BitEQ[16];       // the rank itself
extern int BitLT[16];       // the ranks below
extern int BitLE[16];       // the rank and those below
extern int BitGT[16];       // the ranks above
extern int BitGE[16];       // the rank and those above
extern int AheadMask1[16];  // one rank ahead
extern int AheadMask2[16];  // one and two ranks ahead
extern int AheadMask3[16];  // one to three ranks ahead
extern int BitFirst[256];   // lowest rank index present, 11 for the empty set
extern int BitLast[256];    // highest rank index present, 4 for the empty set
extern int BitCount[256];   // number of ranks present
extern int BitRev[256];     // the set seen from the other side of the board

// Weight of a pawn's advance by own-view rank index, in 256ths: 0 up to the third rank, 256 on
// the seventh.
extern int AdvanceWeight[16];

constexpr int SecondRankPawnFlag = 1;

// One cached record of the pawn table.
struct pawn_info_t {
    std::uint32_t signature;       // upper half of the pawn key the record was computed for
    std::int16_t opening_score;    // White's point of view, already weighted
    std::int16_t endgame_score;    // likewise
    std::uint8_t side_flags[2];    // SecondRankPawnFlag per colour
    std::uint8_t passed_files[2];  // file set (bit 0 = a-file) of each colour's passed pawns
    // 0, or own rank index * 16 + file index of the colour's most advanced pawn when all its
    // pawns stand on one file and no enemy pawn on a neighbouring file can stop them
    std::uint8_t lone_file_square[2];
};

static_assert(sizeof(pawn_info_t) == 16, "pawn table records are 16 bytes");

constexpr int PawnTableSize = 16384;

void pawn_init_bit();
void pawn_init();
void pawn_alloc();
void pawn_clear();

// A value growing from a (up to the third rank) to b (on the seventh), by own-view rank index.
inline int quad(int a, int b, int rank) {
    return a + ((b - a) * AdvanceWeight[rank] + 128) / 256;
}

// Fills *info for the board's pawn structure, from the table when the slot holds it. The engine's
// own table is the one pawn_alloc made (none before it: every probe is then computed afresh).
void pawn_get_info(pawn_info_t* info, const board_t* board);
// The same with a table of the caller's (PawnTableSize records, or null for none): each search
// thread caches in its own.
void pawn_probe(pawn_info_t* table, pawn_info_t* info, const board_t* board);
// The engine's own table, null before pawn_alloc.
pawn_info_t* pawn_engine_table();
// A fresh zero-filled table of PawnTableSize records, and the way to empty one.
pawn_info_t* pawn_table_alloc();
void pawn_table_clear(pawn_info_t* table);

// Pawn-structure evaluation and its cache.
#include "eval/pawn.h"

#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "board/board.h"
#include "board/square.h"

// Scores each colour's pawns with one set of rules, which works because enemy rank sets are first
// turned round into the own view. A probe picks one table slot from the pawn key, copies a record
// whose signature matches, and otherwise computes a new one and overwrites the slot. pawn_init_bit
// must fill the rank-set tables before a record is computed, and pawn_init must load the weights
// that go into the scores. pawn_alloc comes after pawn_init, which switches the engine's own table
// off.
int BitEQ[16];
int BitLT[16];
int BitLE[16];
int BitGT[16];
int BitGE[16];
int AheadMask1[16];
int AheadMask2[16];
int AheadMask3[16];
int BitFirst[256];
int BitLast[256];
int BitCount[256];
int BitRev[256];
int AdvanceWeight[16];

namespace {

pawn_info_t* PawnTable = nullptr;
// Separate from the pointer, so that pawn_init can stop caching while the memory stays allocated
// for the next pawn_alloc.
bool PawnIndexing = false;

// The module's own copy of the "Pawn Structure" weight, in 256ths.
int PawnStructureScale = 256;

// Sums penalties and bonuses per colour and stores only the weighted difference, colour 0 minus
// colour 1. The signature is left at 0 for the caller to set.
void pawn_compute(pawn_info_t* info, const board_t* board) {
    int opening[2] = {0, 0};
    int endgame[2] = {0, 0};
    int file_set[2] = {0, 0};

    // The flags and passed files are built up with OR, and a lone_file_square of 0 means none, so
    // the record must start cleared.
    std::memset(info, 0, sizeof(*info));

    for (int me = 0; me < 2; me++) {
        const int opp = me ^ 1;
        for (const int* p = board->pawn_list[me]; *p != NoSquare; p++) {
            const int square = *p;
            const int file = square & 15;
            const int rank = (square >> 4) ^ RankMask[me];

            if (rank == 5) info->side_flags[me] |= SecondRankPawnFlag;
            file_set[me] |= 1 << (file - 4);

            const int own = board->pawn_ranks[me][file];
            // An enemy pawn on its own index 5 is bit 1; BitRev moves it to bit 6, index 10 in
            // this colour's view, where it can be compared with rank.
            const int all = own | BitRev[board->pawn_ranks[opp][file]];
            // Pawns on files 4 and 11 read entries 3 and 12 here, which the board must keep empty.
            const int left = board->pawn_ranks[me][file - 1];
            const int right = board->pawn_ranks[me][file + 1];
            const int enemy_left = BitRev[board->pawn_ranks[opp][file - 1]];
            const int enemy_right = BitRev[board->pawn_ranks[opp][file + 1]];
            const int mates = left | right;
            const int enemies = enemy_left | enemy_right;

            // Only a pawn with a friend behind it pays: with pawns on ranks 6 and 8 of one file,
            // just the one on 8 does.
            const bool doubled = (own & BitLT[rank]) != 0;
            const bool isolated = mates == 0;
            bool backward = false;
            if (!isolated && (mates & BitLE[rank]) == 0) {
                backward = true;
                if ((mates & AheadMask1[rank]) != 0) {
                    // A neighbour one rank ahead: one free step brings the pawn level with it.
                    if ((all & AheadMask1[rank]) == 0 && (enemies & AheadMask2[rank]) == 0) {
                        // From rank 6, an enemy neighbour on 7 attacks the pawn now and one on 8
                        // would attack it after its step to 7, so both ranks must be free.
                        backward = false;
                    }
                } else if (rank == 5 && (mates & BitEQ[7]) != 0 && (enemies & AheadMask3[5]) == 0 &&
                           (all & AheadMask2[5]) == 0) {
                    // A pawn at home with a neighbour on the fourth rank catches up with a
                    // double step.
                    backward = false;
                }
            }
            // Own pawns count too, so the rear pawn of a doubled pair can be neither passed nor a
            // candidate.
            const bool open = (all & BitGT[rank]) == 0;
            bool candidate = false;
            if (open) {
                if ((enemies & BitGT[rank]) == 0) {
                    info->passed_files[me] |= static_cast<std::uint8_t>(1 << (file - 4));
                } else {
                    const int support =
                        BitCount[BitLE[rank] & right] + BitCount[BitLE[rank] & left];
                    const int blockers =
                        BitCount[enemy_left & BitGT[rank]] + BitCount[enemy_right & BitGT[rank]];
                    const int defenders =
                        BitCount[right & BitEQ[rank - 1]] + BitCount[left & BitEQ[rank - 1]];
                    const int attackers = BitCount[enemy_left & BitEQ[rank + 1]] +
                                          BitCount[enemy_right & BitEQ[rank + 1]];
                    // A pawn on rank 7 with a friend beside it on 6 and one enemy neighbour on 9
                    // has support 1 against 1 blocker and 1 defender against 0 attackers, so it
                    // qualifies.
                    candidate = support >= blockers && defenders >= attackers;
                }
            }

            if (doubled) {
                opening[me] -= 10;
                endgame[me] -= 20;
            }
            if (isolated) {
                opening[me] -= open ? 20 : 10;
                endgame[me] -= 20;
            }
            if (backward) {
                opening[me] -= open ? 16 : 8;
                endgame[me] -= 10;
            }
            if (candidate) {
                // On rank 9 the weight 154 gives 5 + 7828 / 256 = 35 here and 10 + 15528 / 256 =
                // 70 in the endgame.
                opening[me] += 5 + (AdvanceWeight[rank] * 50 + 128) / 256;
                endgame[me] += 10 + (AdvanceWeight[rank] * 100 + 128) / 256;
            }
        }
    }

    info->opening_score =
        static_cast<std::int16_t>((opening[0] - opening[1]) * PawnStructureScale / 256);
    info->endgame_score =
        static_cast<std::int16_t>((endgame[0] - endgame[1]) * PawnStructureScale / 256);

    // Pawns all on one file: remember the most advanced one when no enemy pawn beside the file
    // stands in front of the rearmost, for the draw rules of the evaluation.
    for (int me = 0; me < 2; me++) {
        const int opp = me ^ 1;
        // This also skips a colour without pawns. BitFirst can read a file set because bit 0
        // stands for index 4 there as well.
        if (BitCount[file_set[me]] != 1) continue;
        const int file = BitFirst[file_set[me]];
        const int own = board->pawn_ranks[me][file];
        const int beside =
            BitRev[board->pawn_ranks[opp][file + 1]] | BitRev[board->pawn_ranks[opp][file - 1]];
        if ((beside & BitGT[BitFirst[own]]) == 0) {
            // Pawns on ranks 6 and 8 of file 4 give 8 * 16 + 4 = 132.
            info->lone_file_square[me] = static_cast<std::uint8_t>(BitLast[own] * 16 + file);
        }
    }
}

}  // namespace

void pawn_init_bit() {
    for (int i = 0; i < 16; i++) {
        BitEQ[i] = BitLT[i] = BitLE[i] = BitGT[i] = BitGE[i] = 0;
        AheadMask1[i] = AheadMask2[i] = AheadMask3[i] = 0;
    }
    for (int i = 0; i < 8; i++) {
        const int r = i + 4;
        BitEQ[r] = 1 << i;
        BitLT[r] = BitEQ[r] - 1;
        BitLE[r] = BitLT[r] | BitEQ[r];
        BitGT[r] = BitLE[r] ^ 255;
        BitGE[r] = BitGT[r] | BitEQ[r];
    }
    // Needs BitEQ complete, hence a second loop. Entries 12 to 14 are still 0, so the masks shrink
    // at the far edge.
    for (int r = 4; r <= 11; r++) {
        AheadMask1[r] = BitEQ[r + 1];
        AheadMask2[r] = BitEQ[r + 1] | BitEQ[r + 2];
        AheadMask3[r] = BitEQ[r + 1] | BitEQ[r + 2] | BitEQ[r + 3];
    }
    for (int b = 0; b < 256; b++) {
        BitFirst[b] = 11;
        BitLast[b] = 4;
        BitCount[b] = 0;
        BitRev[b] = 0;
        bool first = true;
        for (int r = 4; r <= 11; r++) {
            const int i = r - 4;
            if ((b & (1 << i)) == 0) continue;
            if (first) BitFirst[b] = r;
            first = false;
            BitLast[b] = r;
            BitCount[b]++;
            BitRev[b] |= 1 << (7 - i);
        }
    }
}

// Cached scores already contain the weight, so tables filled before a change of the option must be
// cleared.
void pawn_init() {
    PawnStructureScale = option_weight(OptPawnStructure);
    for (int i = 0; i < 16; i++) AdvanceWeight[i] = 0;
    AdvanceWeight[7] = 26;
    AdvanceWeight[8] = 77;
    AdvanceWeight[9] = 154;
    AdvanceWeight[10] = 256;
    // The table is (re)used only once pawn_alloc has run.
    PawnIndexing = false;
}

void pawn_alloc() {
    if (PawnTable == nullptr) {
        PawnTable = static_cast<pawn_info_t*>(my_malloc(sizeof(pawn_info_t) * PawnTableSize));
    }
    // Set even when the memory is reused; the clearing that follows drops records made with an
    // earlier weight.
    PawnIndexing = true;
    pawn_clear();
}

void pawn_clear() {
    pawn_table_clear(PawnTable);
}

pawn_info_t* pawn_table_alloc() {
    auto* table = static_cast<pawn_info_t*>(my_malloc(sizeof(pawn_info_t) * PawnTableSize));
    pawn_table_clear(table);
    return table;
}

void pawn_table_clear(pawn_info_t* table) {
    if (table != nullptr) std::memset(table, 0, sizeof(pawn_info_t) * PawnTableSize);
}

pawn_info_t* pawn_engine_table() {
    return PawnIndexing ? PawnTable : nullptr;
}

void pawn_get_info(pawn_info_t* info, const board_t* board) {
    pawn_probe(pawn_engine_table(), info, board);
}

void pawn_probe(pawn_info_t* table, pawn_info_t* info, const board_t* board) {
    const std::uint64_t key = board->pawn_only_key;
    const auto signature = static_cast<std::uint32_t>(key >> 32);

    // Without a table every probe is computed afresh.
    if (table == nullptr) {
        pawn_compute(info, board);
        info->signature = signature;
        return;
    }

    // The low 14 bits of the key choose the slot, which relies on PawnTableSize being a power of
    // two.
    pawn_info_t* slot = &table[key & (PawnTableSize - 1)];
    if (slot->signature == signature) {
        *info = *slot;
        return;
    }
    pawn_compute(info, board);
    // Must follow pawn_compute, which zeroes the whole record, and precede the copy into the slot.
    info->signature = signature;
    *slot = *info;
}

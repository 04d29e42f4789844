#include "board/attack.h"

#include <cstdint>
#include <cstdlib>

#include "board/bitboard.h"
#include "board/piece.h"
#include "board/square.h"

int Distance[DeltaCount];
int DeltaIncLine[DeltaCount];
int DeltaIncAll[DeltaCount];
int DeltaMask[DeltaCount];
int IncMask[IncCount];
int ZoneKind[256];
int ZoneRays[4][256][ZoneRowSize];

namespace {

bool on_board(int square) {
    return square_is_ok(square);
}

void zone_offer(int kind, int delta, int value) {
    int* row = ZoneRays[kind][delta + DeltaOffset];
    int count = 0;
    while (count < 2 && row[count] != 0) {
        if (row[count] == value) return;
        count++;
    }
    if (count < 2) row[count] = value;
}

// Records one checker. When a hand-made position has more checkers than the record holds, the
// count stays at two and a slider replaces a pawn or knight already recorded: a slider's line is
// what a king move must not follow, whereas a pawn or knight check is seen by testing the
// destination square itself.
void record_checker(attack_t* attack, int square, int step) {
    if (attack->checker_count < 2) {
        attack->checker_square[attack->checker_count] = square;
        attack->checker_step[attack->checker_count] = step;
        attack->checker_count++;
        return;
    }
    if (step == 0) return;
    for (int i = 0; i < 2; i++) {
        if (attack->checker_step[i] == 0) {
            attack->checker_square[i] = square;
            attack->checker_step[i] = step;
            return;
        }
    }
}

}  // namespace

void vector_init() {
    for (int i = 0; i < DeltaCount; i++) Distance[i] = -1;
    for (int rank = -7; rank <= 7; rank++) {
        for (int file = -7; file <= 7; file++) {
            int delta = rank * 16 + file;
            Distance[delta + DeltaOffset] =
                std::abs(rank) > std::abs(file) ? std::abs(rank) : std::abs(file);
        }
    }
}

bool delta_is_ok(int delta) {
    return delta >= -119 && delta <= 119 && (delta & 15) != 8;
}

bool inc_is_ok(int step) {
    for (int i = 0; QueenInc[i] != 0; i++) {
        if (QueenInc[i] == step) return true;
    }
    return false;
}

void attack_init() {
    bitboard_init();
    for (int i = 0; i < DeltaCount; i++) {
        DeltaIncLine[i] = 0;
        DeltaIncAll[i] = 0;
        DeltaMask[i] = 0;
    }
    for (int i = 0; i < IncCount; i++) IncMask[i] = 0;

    DeltaMask[DeltaOffset - 17] |= BlackPawnBit;
    DeltaMask[DeltaOffset - 15] |= BlackPawnBit;
    DeltaMask[DeltaOffset + 15] |= WhitePawnBit;
    DeltaMask[DeltaOffset + 17] |= WhitePawnBit;

    for (int i = 0; KnightInc[i] != 0; i++) {
        int d = KnightInc[i];
        DeltaIncAll[d + DeltaOffset] = d;
        DeltaMask[d + DeltaOffset] |= KnightBit;
    }

    const int* slides[2] = {BishopInc, RookInc};
    const int bits[2] = {BishopBit, RookBit};
    for (int k = 0; k < 2; k++) {
        for (int i = 0; slides[k][i] != 0; i++) {
            int s = slides[k][i];
            IncMask[s + IncOffset] |= bits[k];
            for (int n = 1; n <= 7; n++) {
                DeltaIncLine[n * s + DeltaOffset] = s;
                DeltaIncAll[n * s + DeltaOffset] = s;
                DeltaMask[n * s + DeltaOffset] |= bits[k];
            }
        }
    }

    for (int i = 0; KingInc[i] != 0; i++) DeltaMask[KingInc[i] + DeltaOffset] |= KingBit;

    // King zones.
    for (int i = 0; i < 256; i++) ZoneKind[i] = -1;
    for (int colour = 0; colour < 2; colour++) {
        int bit = colour + 1;
        ZoneKind[KnightBit | bit] = 0;
        ZoneKind[BishopBit | bit] = 1;
        ZoneKind[RookBit | bit] = 2;
        ZoneKind[BishopBit | RookBit | bit] = 3;
    }
    for (int kind = 0; kind < 4; kind++) {
        for (int d = 0; d < 256; d++) {
            for (int e = 0; e < ZoneRowSize; e++) ZoneRays[kind][d][e] = 0;
        }
    }
    // A ray from the piece along a line reaches the king's neighbourhood at the first square n
    // steps out that is next to the king. That n depends on the delta alone, so it is found once
    // per delta and step (zone_reach, 0 for none); a pair of squares then only asks whether the
    // square n steps out is on the board (the squares before it are, the board being convex).
    // The offers come in the same order as a walk along every ray would make them.
    const int* lines[4] = {nullptr, BishopInc, RookInc, QueenInc};
    std::uint8_t zone_reach[DeltaCount][4][8];
    for (int delta = -DeltaOffset; delta <= DeltaOffset; delta++) {
        for (int kind = 1; kind < 4; kind++) {
            for (int i = 0; lines[kind][i] != 0; i++) {
                int s = lines[kind][i];
                int reach = 0;
                for (int n = 1; n <= 7 && reach == 0; n++) {
                    int rest = delta - n * s;
                    if (rest >= -DeltaOffset && rest <= DeltaOffset &&
                        Distance[rest + DeltaOffset] == 1) {
                        reach = n;
                    }
                }
                zone_reach[delta + DeltaOffset][kind][i] = static_cast<std::uint8_t>(reach);
            }
        }
    }
    for (int king = 0; king < 256; king++) {
        if (!on_board(king)) continue;
        for (int from = 0; from < 256; from++) {
            if (!on_board(from)) continue;
            int delta = king - from;
            for (int i = 0; KnightInc[i] != 0; i++) {
                int s = KnightInc[i];
                if (on_board(from + s) && Distance[king - (from + s) + DeltaOffset] == 1) {
                    zone_offer(0, delta, s);
                }
            }
            for (int kind = 1; kind < 4; kind++) {
                const std::uint8_t* reach = zone_reach[delta + DeltaOffset][kind];
                for (int i = 0; lines[kind][i] != 0; i++) {
                    int offset = reach[i] * lines[kind][i];
                    if (reach[i] != 0 && on_board(from + offset)) zone_offer(kind, delta, offset);
                }
            }
        }
    }
    // A slider's ray enters the zone at its first square within two squares of the king, which
    // depends on the delta and the step only: keep that square's offset, so that the test walks
    // the ray without measuring distances.
    for (int kind = 1; kind < 4; kind++) {
        for (int d = 0; d < DeltaCount; d++) {
            for (int* ray = ZoneRays[kind][d]; *ray != 0; ray++) {
                const int step = DeltaIncLine[*ray + DeltaOffset];
                int offset = step;
                while (attack_zone_distance(d - DeltaOffset - offset) > 2) offset += step;
                *ray = offset;
            }
        }
    }
}

bool attack_is_ok(const attack_t* attack) {
    if (attack == nullptr) return false;
    if (attack->checker_count < 0 || attack->checker_count > 2) return false;
    for (int i = 0; i < attack->checker_count; i++) {
        if (!on_board(attack->checker_square[i])) return false;
        if (attack->checker_step[i] != 0 && !inc_is_ok(attack->checker_step[i])) return false;
    }
    return attack->checker_square[attack->checker_count] == NoSquare &&
           attack->checker_step[attack->checker_count] == 0;
}

void attack_set_several(attack_t* attack, const board_t* board) {
    int me = board->side_to_move;
    int opp = me ^ 1;
    int king = board->piece_list[me][0];

    attack->checker_count = 0;

    int pawn = PawnMake[opp];
    int behind = king - PawnMoveInc[opp];
    if (board->contents[behind + 1] == pawn) record_checker(attack, behind + 1, 0);
    if (board->contents[behind - 1] == pawn) record_checker(attack, behind - 1, 0);

    for (const int* p = board->piece_list[opp]; *p != NoSquare; p++) {
        int from = *p;
        int piece = board->contents[from];
        int delta = king - from;
        if ((piece & DeltaMask[delta + DeltaOffset]) == 0) continue;
        if ((piece & (BishopBit | RookBit)) != 0) {
            int step = DeltaIncLine[delta + DeltaOffset];
            int sq = from + step;
            while (board->contents[sq] == Vacant) sq += step;
            if (sq != king) continue;
            record_checker(attack, from, -step);
        } else {
            record_checker(attack, from, 0);
        }
    }

    attack->checker_square[attack->checker_count] = NoSquare;
    attack->checker_step[attack->checker_count] = 0;
}

bool board_is_check(const board_t* board) {
    int me = board->side_to_move;
    return is_attacked(board, board->piece_list[me][0], me ^ 1);
}

bool board_is_legal(const board_t* board) {
    int me = board->side_to_move;
    return !is_attacked(board, board->piece_list[me ^ 1][0], me);
}

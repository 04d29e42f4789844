#include "movegen/move_count.h"

#include <initializer_list>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/list.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"

namespace {

constexpr bitboard_t Rank3Bits = Rank1Bits << 16;
constexpr bitboard_t Rank6Bits = Rank1Bits << 40;

// Twelve-kind index of a kind (pawn 0 .. king 5) and colour.
constexpr int kind12(int kind, int colour) {
    return 2 * kind + colour;
}

// Moves onto the squares of to, those onto the promotion rank counting four times.
inline int pawn_moves(bitboard_t to, bitboard_t promote) {
    const int count = bitboard_count(to);
    return (to & promote) == 0 ? count : count + 3 * bitboard_count(to & promote);
}

// The same for the pawn sets' pushes, double steps and captures towards either side. The two
// kinds of captures may reach the same square from two pawns, so they are counted apart.
inline int pawn_moves(bitboard_t single, bitboard_t twice, bitboard_t left, bitboard_t right,
                      bitboard_t target, bitboard_t promote) {
    single &= target;
    left &= target;
    right &= target;
    const int count =
        bitboard_count(single | (twice & target)) + bitboard_count(left) + bitboard_count(right);
    const bitboard_t promoting = (single | left | right) & promote;
    if (promoting == 0) return count;
    return count + 3 * (bitboard_count(single & promote) + bitboard_count(left & promote) +
                        bitboard_count(right & promote));
}

// Castling moves of a position that is not in check. In standard chess the squares between king
// and rook must be empty and the squares the king crosses and reaches unattacked; a Chess960
// board lists its castling moves, which are then legal as they stand.
int count_castling(const board_t* board, bitboard_t occupied) {
    const int me = board->side_to_move;
    const int rights = board->castle_rights >> (2 * me) & 3;
    if (rights == 0) return 0;
    if (board->chess960) {
        list_t list;
        list.length = 0;
        append_castling_moves(&list, board);
        return list.length;
    }
    const int opp = piece_colour_opp(me);
    const int first = me == White ? 0 : 56;
    int count = 0;
    // f1 and g1 (or f8, g8) empty and safe.
    if ((rights & 1) != 0 && (occupied & (bitboard_t{0x60} << first)) == 0 &&
        !attack_square_is_attacked(board, first + 5, opp, occupied) &&
        !attack_square_is_attacked(board, first + 6, opp, occupied)) {
        count++;
    }
    // b1, c1 and d1 empty, c1 and d1 safe.
    if ((rights & 2) != 0 && (occupied & (bitboard_t{0x0E} << first)) == 0 &&
        !attack_square_is_attacked(board, first + 3, opp, occupied) &&
        !attack_square_is_attacked(board, first + 2, opp, occupied)) {
        count++;
    }
    return count;
}

}  // namespace

int move_count_legal(board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const bitboard_t* pieces = board->piece_bits;
    const bitboard_t own = board->colour_bits[me];
    const bitboard_t enemy = board->colour_bits[opp];
    const bitboard_t occupied = own | enemy;
    const int king = bitboard_first(pieces[kind12(5, me)]);

    const bitboard_t enemy_pawns = pieces[kind12(0, opp)];
    const bitboard_t enemy_knights = pieces[kind12(1, opp)];
    const bitboard_t enemy_diagonal = pieces[kind12(2, opp)] | pieces[kind12(4, opp)];
    const bitboard_t enemy_straight = pieces[kind12(3, opp)] | pieces[kind12(4, opp)];

    bitboard_t checkers =
        (KnightBits[king] & enemy_knights) | (PawnAttackBits[me][king] & enemy_pawns);
    if ((BishopRayBits[king] & enemy_diagonal) != 0) {
        checkers |= bitboard_bishop_attacks(king, occupied) & enemy_diagonal;
    }
    if ((RookRayBits[king] & enemy_straight) != 0) {
        checkers |= bitboard_rook_attacks(king, occupied) & enemy_straight;
    }

    // The king's steps, each tested with the king lifted off: a king that steps back along a
    // checking line stays in check.
    const bitboard_t through_king = occupied ^ bitboard_square(king);
    int count = 0;
    for (bitboard_t b = KingBits[king] & ~own; b != 0;) {
        if (!attack_square_is_attacked(board, bitboard_pop(&b), opp, through_king)) count++;
    }
    if (bitboard_several(checkers)) return count;

    // Out of check a man may go to any square but its own men's; in check only onto the checker
    // or between it and the king.
    const bitboard_t target =
        checkers != 0 ? BetweenBits[king][bitboard_first(checkers)] | checkers : ~own;

    // A man alone between the king and an enemy slider on a free line is pinned: it may move
    // only along that line, up to the slider and onto it.
    bitboard_t pinned = 0;
    bitboard_t pin_line[64];
    for (bitboard_t snipers =
             (BishopRayBits[king] & enemy_diagonal) | (RookRayBits[king] & enemy_straight);
         snipers != 0;) {
        const int sniper = bitboard_pop(&snipers);
        const bitboard_t between = BetweenBits[king][sniper];
        const bitboard_t blockers = between & occupied;
        if (blockers == 0 || bitboard_several(blockers) || (blockers & own) == 0) continue;
        pinned |= blockers;
        pin_line[bitboard_first(blockers)] = between | bitboard_square(sniper);
    }

    for (bitboard_t b = pieces[kind12(1, me)] & ~pinned; b != 0;) {
        count += bitboard_count(KnightBits[bitboard_pop(&b)] & target);
    }
    for (bitboard_t b = pieces[kind12(2, me)] | pieces[kind12(4, me)]; b != 0;) {
        const int from = bitboard_pop(&b);
        bitboard_t to = bitboard_bishop_attacks(from, occupied) & target;
        if ((pinned & bitboard_square(from)) != 0) to &= pin_line[from];
        count += bitboard_count(to);
    }
    for (bitboard_t b = pieces[kind12(3, me)] | pieces[kind12(4, me)]; b != 0;) {
        const int from = bitboard_pop(&b);
        bitboard_t to = bitboard_rook_attacks(from, occupied) & target;
        if ((pinned & bitboard_square(from)) != 0) to &= pin_line[from];
        count += bitboard_count(to);
    }

    // Pawns: the free ones as whole sets, pinned ones one by one.
    const bitboard_t empty = ~occupied;
    const bitboard_t pawns = pieces[kind12(0, me)];
    const bitboard_t free_pawns = pawns & ~pinned;
    const bitboard_t promote = me == White ? Rank8Bits : Rank1Bits;
    if (me == White) {
        const bitboard_t single = (free_pawns << 8) & empty;
        const bitboard_t twice = ((single & Rank3Bits) << 8) & empty;
        const bitboard_t left = ((free_pawns & ~FileABits) << 7) & enemy;
        const bitboard_t right = ((free_pawns & ~FileHBits) << 9) & enemy;
        count += pawn_moves(single, twice, left, right, target, promote);
    } else {
        const bitboard_t single = (free_pawns >> 8) & empty;
        const bitboard_t twice = ((single & Rank6Bits) >> 8) & empty;
        const bitboard_t left = ((free_pawns & ~FileABits) >> 9) & enemy;
        const bitboard_t right = ((free_pawns & ~FileHBits) >> 7) & enemy;
        count += pawn_moves(single, twice, left, right, target, promote);
    }
    for (bitboard_t b = pawns & pinned; b != 0;) {
        const int from = bitboard_pop(&b);
        const bitboard_t bit = bitboard_square(from);
        bitboard_t to = PawnAttackBits[me][from] & enemy;
        const bitboard_t single = (me == White ? bit << 8 : bit >> 8) & empty;
        to |= single;
        if (me == White) {
            to |= ((single & Rank3Bits) << 8) & empty;
        } else {
            to |= ((single & Rank6Bits) >> 8) & empty;
        }
        count += pawn_moves(to & target & pin_line[from], promote);
    }

    // En passant empties two squares of one line at once: each capture is played to see it.
    const int ep = board->en_passant;
    if (ep != NoSquare) {
        const int pawn = PawnMake[me];
        const int behind = ep - PawnMoveInc[me];
        for (const int side : {+1, -1}) {
            const int from = behind + side;
            if (board->contents[from] == pawn &&
                pseudo_is_legal(move_make_flags(from, ep, KindEnPassant), board)) {
                count++;
            }
        }
    }

    if (checkers == 0) count += count_castling(board, occupied);
    return count;
}

#include "movegen/move_legal.h"

#include <cstdint>

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"

namespace {

// Both generators list the moves of flagged kinds (castling, promotion, en passant) in full, so
// a flagged word is pseudo-legal exactly when gen_moves produces it.
bool generated(int move, const board_t* board) {
    list_t list;
    gen_moves(&list, board);
    return list_contain(&list, move);
}

// The part shared by move_is_pseudo and quiet_is_pseudo once the word is known to be flagless:
// a pawn's single or double push onto an empty square that does not promote.
bool pawn_push_is_pseudo(const board_t* board, int from, int to, int me) {
    const int forward = PawnMoveInc[me];
    if (to - from == forward) return true;
    return to - from == 2 * forward && ((from >> 4) ^ RankMask[me]) == Rank2 &&
           board->contents[from + forward] == Vacant;
}

// The own men pinned to the king of the side to move, as bits of their 0..63 squares: each man
// that stands alone between the king and an enemy slider moving along that line.
std::uint64_t pinned_men(const board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const bitboard_t* men = board->piece_bits;
    const bitboard_t own = board->colour_bits[me];
    const bitboard_t occupied = own | board->colour_bits[opp];
    const int king = SquareTo64[board->piece_list[me][0]];
    const bitboard_t diagonal = men[WhiteBishop12 + opp] | men[WhiteQueen12 + opp];
    const bitboard_t straight = men[WhiteRook12 + opp] | men[WhiteQueen12 + opp];
    bitboard_t pinned = 0;
    for (bitboard_t snipers = (BishopRayBits[king] & diagonal) | (RookRayBits[king] & straight);
         snipers != 0;) {
        const bitboard_t blockers = BetweenBits[king][bitboard_pop(&snipers)] & occupied;
        if (blockers != 0 && !bitboard_several(blockers)) pinned |= blockers & own;
    }
    return pinned;
}

// Keeps, in order and with their scores, the moves that pass pseudo_is_legal: the same test as
// list_filter with pseudo_is_legal would run, but with the pinned men found once for the whole
// list (from the king outward) instead of once per move, since the legal move list is built at
// every node of a perft and for every root search. Most moves belong to a man that is neither
// the king nor pinned, and those are kept after a look at their origin.
void keep_legal(list_t* list, board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const int king = board->piece_list[me][0];
    const int king64 = SquareTo64[king];
    const std::uint64_t pinned = pinned_men(board);
    int kept = 0;
    for (int i = 0; i < list->length; i++) {
        const int move = list->moves[i];
        const int from64 = move_from64(move);
        bool legal = true;
        if (move_is_en_passant(move)) {
            legal = pseudo_is_legal(move, board);
        } else if (from64 == king64) {
            const int to = move_to(move);
            legal = !is_attacked(board, move_is_castle(move) ? move_castle_king_to(move) : to, opp);
        } else if (((pinned >> from64) & 1) != 0) {
            // A pinned man may only move along the line of its pin.
            legal = DeltaIncLine[king - move_from(move) + DeltaOffset] ==
                    DeltaIncLine[king - move_to(move) + DeltaOffset];
        }
        if (legal) {
            list->moves[kept] = list->moves[i];
            list->scores[kept] = list->scores[i];
            kept++;
        }
    }
    list->length = kept;
}

// Taking en passant empties two squares of one line at once; only playing it shows whether
// that uncovers the king. Out of line: rare, and the common path of pseudo_is_legal then keeps
// few registers to save.
__attribute__((noinline)) bool en_passant_is_legal(int move, board_t* board) {
    const int me = board->side_to_move;
    undo_t undo;
    move_do(board, move, &undo);
    const bool attacked = is_attacked(board, board->piece_list[me][0], piece_colour_opp(me));
    move_undo(board, move, &undo);
    return !attacked;
}

// The destination of a king's move (castling: the king's own) is not attacked. Out of line for
// the same reason: most moves are not the king's.
__attribute__((noinline)) bool king_move_is_legal(int move, const board_t* board, int to, int opp) {
    return !is_attacked(board, move_is_castle(move) ? move_castle_king_to(move) : to, opp);
}

}  // namespace

void gen_legal_moves(list_t* list, board_t* board) {
    attack_t attack;
    attack_set(&attack, board);
    if (attack.checker_count > 0) {
        gen_legal_evasions(list, board, &attack);
    } else {
        gen_moves(list, board);
        keep_legal(list, board);
    }
}

bool move_legal_pseudo_is_legal_full(int move, board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const int from = move_from(move);
    const int to = move_to(move);

    if (move_is_en_passant(move)) return en_passant_is_legal(move, board);

    // The king (castling included) must not land on an attacked square.
    if (piece_is_king(board->contents[from])) return king_move_is_legal(move, board, to, opp);

    // Any other man may leave its square unless it shields the king, and then only along the
    // line of the pin, on the same side of the king.
    if (!is_pinned(board, from, me)) return true;
    const int king = board->piece_list[me][0];
    return DeltaIncLine[king - from + DeltaOffset] == DeltaIncLine[king - to + DeltaOffset];
}

bool move_is_pseudo(int move, board_t* board) {
    if (move_kind(move) != KindPlain) return generated(move, board);
    // A plain word never carries a promotion piece; such a word is not a move of the position.
    if ((move & MoveFlagMask) != 0) return false;

    const int me = board->side_to_move;
    const int from = move_from(move);
    const int to = move_to(move);
    const int piece = board->contents[from];
    const int target = board->contents[to];
    if (!piece_is_colour(piece, me)) return false;
    if (piece_is_colour(target, me)) return false;

    if (piece_is_pawn(piece)) {
        if (SquareIsPromote[to]) return false;
        const int forward = PawnMoveInc[me];
        if (target != Vacant) return to - from == forward + 1 || to - from == forward - 1;
        return pawn_push_is_pseudo(board, from, to, me);
    }

    return (piece & DeltaMask[to - from + DeltaOffset]) != 0 && line_is_empty(board, from, to);
}

bool quiet_is_pseudo(int move, board_t* board) {
    const int kind = move_kind(move);
    if (kind == KindCastle) return generated(move, board);
    if (kind != KindPlain) return false;
    if ((move & MoveFlagMask) != 0) return false;

    const int me = board->side_to_move;
    const int from = move_from(move);
    const int to = move_to(move);
    const int piece = board->contents[from];
    if (!piece_is_colour(piece, me)) return false;
    if (board->contents[to] != Vacant) return false;

    if (piece_is_pawn(piece)) {
        if (SquareIsPromote[to]) return false;
        return pawn_push_is_pseudo(board, from, to, me);
    }

    return (piece & DeltaMask[to - from + DeltaOffset]) != 0 && line_is_empty(board, from, to);
}

bool board_is_stalemate(board_t* board) {
    if (board_is_check(board)) return false;
    list_t list;
    gen_moves(&list, board);
    for (int i = 0; i < list.length; i++) {
        if (pseudo_is_legal(list.moves[i], board)) return false;
    }
    return true;
}

bool board_is_mate(const board_t* board) {
    attack_t attack;
    attack_set(&attack, board);
    return attack.checker_count > 0 && !legal_evasion_exist(board, &attack);
}

bool move_legal_is_repetition_slow(const board_t* board) {
    const int clock = board->halfmove_clock;
    if (clock >= 101) return true;
    if (clock == 100) {
        // The fifty-move draw stands unless the hundredth ply has mated.
        attack_t attack;
        attack_set(&attack, board);
        return attack.checker_count == 0 || legal_evasion_exist(board, &attack);
    }

    // Positions with the same side to move since the last capture or pawn move (the clock). The
    // one two plies back cannot be the same: each side has moved one man once since then.
    const int size = board->key_stack_size;
    for (int back = 4; back <= clock && back <= size; back += 2) {
        if (board->key_history[size - back] == board->full_key) return true;
    }
    return false;
}

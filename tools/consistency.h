// Consistency rules between the move generators, the legality tests and move making, checked by
// brute force. `osprel-tool perft --check` runs them at every node of a perft tree and the unit
// tests run them along long random games. Each check returns false at the first disagreement and
// names the rule and the move in a failure record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/hash.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_check.h"
#include "movegen/move_count.h"
#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"

struct consistency_failure_t {
    const char* rule;
    int move;  // NoMove when the rule is about the position as a whole
};

namespace consistency {

inline bool fail(consistency_failure_t* failure, const char* rule, int move) {
    failure->rule = rule;
    failure->move = move;
    return false;
}

// The moves of a list, sorted, for comparisons as multisets.
struct move_set_t {
    int length;
    std::uint16_t moves[MoveListCapacity];
};

inline void to_set(move_set_t* set, const list_t* list) {
    set->length = list->length;
    std::copy(list->moves, list->moves + list->length, set->moves);
    std::sort(set->moves, set->moves + set->length);
}

inline bool same_set(const list_t* a, const list_t* b) {
    move_set_t sa, sb;
    to_set(&sa, a);
    to_set(&sb, b);
    return sa.length == sb.length && std::equal(sa.moves, sa.moves + sa.length, sb.moves);
}

inline bool same_sequence(const list_t* a, const list_t* b) {
    return a->length == b->length && std::equal(a->moves, a->moves + a->length, b->moves);
}

inline bool has_duplicates(const list_t* list) {
    move_set_t set;
    to_set(&set, list);
    return std::adjacent_find(set.moves, set.moves + set.length) != set.moves + set.length;
}

// The part of the record that a move and its undo may touch: everything before the key history,
// and the history up to the slot the move pushes. The slots above are never written by a
// do/undo pair, so comparing this much is comparing the whole record.
inline std::size_t live_prefix(const board_t* board) {
    return offsetof(board_t, key_history) +
           sizeof(std::uint64_t) * static_cast<std::size_t>(board->key_stack_size + 1);
}

inline bool same_bytes(const board_t* a, const board_t* b) {
    const std::size_t size = live_prefix(a);
    return size == live_prefix(b) && size <= sizeof(board_t) && std::memcmp(a, b, size) == 0;
}

// Whether the side that has just moved left its king attacked.
inline bool own_king_attacked_after(board_t* board, int move) {
    const int me = board->side_to_move;
    undo_t undo;
    move_do(board, move, &undo);
    const bool attacked = is_attacked(board, board->piece_list[me][0], piece_colour_opp(me));
    move_undo(board, move, &undo);
    return attacked;
}

inline bool gives_check_after(board_t* board, int move) {
    const int me = board->side_to_move;
    undo_t undo;
    move_do(board, move, &undo);
    const bool check = is_attacked(board, board->piece_list[piece_colour_opp(me)][0], me);
    move_undo(board, move, &undo);
    return check;
}

inline bool is_quiet(int move, const board_t* board) {
    return move_kind(move) != KindPromote && !move_is_capture(move, board);
}

// A small generator for the sample of move words that no generator produced.
inline std::uint32_t next_random(std::uint32_t* state) {
    std::uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

}  // namespace consistency

// The rules at one node: the three generators agree, the evasion modes agree with each other and
// with brute force, the mate and stalemate tests agree with the legal list, move_is_check and the
// quiet checks agree with playing the moves, and the pseudo-legality tests agree with generation.
// The board is left exactly as it was.
inline bool consistency_check_node(board_t* board, std::uint32_t* random_state,
                                   consistency_failure_t* failure) {
    using namespace consistency;
    static board_t before;
    board_copy(&before, board);

    list_t all, captures, quiets, legal;
    gen_moves(&all, board);
    gen_captures(&captures, board);
    gen_quiet_moves(&quiets, board);

    list_t both = captures;
    for (int i = 0; i < quiets.length; i++) list_add(&both, quiets.moves[i]);
    if (!same_set(&both, &all)) return fail(failure, "captures + quiet moves = all moves", NoMove);
    if (has_duplicates(&all)) return fail(failure, "no move generated twice", NoMove);

    gen_legal_moves(&legal, board);
    if (move_count_legal(board) != legal.length) {
        return fail(failure, "move_count_legal = the legal list's length", NoMove);
    }
    attack_t attack;
    attack_set(&attack, board);
    const bool in_check = attack.checker_count > 0;

    // Brute force: the generated moves after which the own king is safe (castling out of check
    // aside: the generators do not look at the king's square).
    list_t brute;
    brute.length = 0;
    for (int i = 0; i < all.length; i++) {
        const int move = all.moves[i];
        if (in_check && move_is_castle(move)) continue;
        if (!own_king_attacked_after(board, move)) list_add(&brute, move);
    }
    if (!same_set(&legal, &brute)) {
        return fail(failure, "legal moves = generated moves that leave the king safe", NoMove);
    }

    if (in_check) {
        list_t evasions, pseudo;
        gen_legal_evasions(&evasions, board, &attack);
        gen_pseudo_evasions(&pseudo, board, &attack);
        list_t filtered = pseudo;
        list_filter(&filtered, board, pseudo_is_legal, true);
        if (!same_sequence(&evasions, &filtered)) {
            return fail(failure, "legal evasions = pseudo-legal evasions passing pseudo_is_legal",
                        NoMove);
        }
        if (!same_set(&evasions, &brute)) {
            return fail(failure, "legal evasions = brute-force evasions", NoMove);
        }
        if (legal_evasion_exist(board, &attack) != (evasions.length > 0)) {
            return fail(failure, "legal_evasion_exist agrees with the evasion list", NoMove);
        }
    }
    if (board_is_mate(board) != (in_check && legal.length == 0)) {
        return fail(failure, "board_is_mate agrees with the legal list", NoMove);
    }
    if (board_is_stalemate(board) != (!in_check && legal.length == 0)) {
        return fail(failure, "board_is_stalemate agrees with the legal list", NoMove);
    }

    for (int i = 0; i < legal.length; i++) {
        const int move = legal.moves[i];
        if (move_is_check(move, board) != gives_check_after(board, move)) {
            return fail(failure, "move_is_check = the opponent's king is attacked after the move",
                        move);
        }
    }

    if (!in_check) {
        list_t checks;
        gen_quiet_checks(&checks, board);
        if (has_duplicates(&checks)) return fail(failure, "no quiet check listed twice", NoMove);
        for (int i = 0; i < checks.length; i++) {
            if (!list_contain(&quiets, checks.moves[i])) {
                return fail(failure, "quiet checks are quiet pseudo-legal moves", checks.moves[i]);
            }
        }
        list_filter(&checks, board, pseudo_is_legal, true);
        list_t expected;
        expected.length = 0;
        for (int i = 0; i < legal.length; i++) {
            const int move = legal.moves[i];
            if (is_quiet(move, board) && gives_check_after(board, move)) list_add(&expected, move);
        }
        if (!same_set(&checks, &expected)) {
            return fail(failure, "legal quiet checks = legal quiet moves that give check", NoMove);
        }
    }

    for (int i = 0; i < all.length; i++) {
        if (!move_is_pseudo(all.moves[i], board)) {
            return fail(failure, "move_is_pseudo holds for generated moves", all.moves[i]);
        }
    }
    for (int i = 0; i < quiets.length; i++) {
        if (!quiet_is_pseudo(quiets.moves[i], board)) {
            return fail(failure, "quiet_is_pseudo holds for quiet moves", quiets.moves[i]);
        }
    }
    for (int i = 0; i < captures.length; i++) {
        if (quiet_is_pseudo(captures.moves[i], board)) {
            return fail(failure, "quiet_is_pseudo refuses tactical moves", captures.moves[i]);
        }
    }
    // Other words: random ones, and words from the side's own men with every kind, which come
    // near the real moves far more often than random words do.
    const int me = board->side_to_move;
    for (int i = 0; i < 48; i++) {
        int move = static_cast<int>(next_random(random_state) & 0xFFFF);
        if (i % 2 == 1) {
            const int* list = (i % 4 == 1) ? board->piece_list[me] : board->pawn_list[me];
            const int count = (i % 4 == 1) ? board->piece_count[me] : board->pawn_count[me];
            if (count > 0) {
                const int from =
                    list[next_random(random_state) % static_cast<std::uint32_t>(count)];
                move = (move & 0xF03F) | (SquareTo64[from] << 6);
            }
        }
        if (move_is_pseudo(move, board) != list_contain(&all, move)) {
            return fail(failure, "move_is_pseudo = membership in gen_moves", move);
        }
        if (quiet_is_pseudo(move, board) != list_contain(&quiets, move)) {
            return fail(failure, "quiet_is_pseudo = membership in gen_quiet_moves", move);
        }
    }

    if (!same_bytes(board, &before)) {
        return fail(failure, "the tests leave the board as it was", NoMove);
    }
    return true;
}

// After a move: every incremental field equals the one rebuilt from the square contents, side,
// rights, en-passant square and clock. The lists may be in another order than a fresh set-up
// gives (a moving man keeps its place), so they are compared as sets, with their indices and
// the king-first, strongest-first order that move making keeps.
inline bool consistency_check_incremental(const board_t* board, consistency_failure_t* failure) {
    using namespace consistency;
    static board_t fresh;
    std::memcpy(&fresh, board, offsetof(board_t, key_history));
    board_init_list(&fresh);

    if (board->full_key != hash_key(board) || board->full_key != fresh.full_key) {
        return fail(failure, "full key = key from scratch", NoMove);
    }
    if (board->pawn_only_key != hash_pawn_key(board) ||
        board->pawn_only_key != fresh.pawn_only_key) {
        return fail(failure, "pawn key = key from scratch", NoMove);
    }
    if (board->material_sig != hash_material_key(board) ||
        board->material_sig != fresh.material_sig) {
        return fail(failure, "material signature = signature from scratch", NoMove);
    }
    if (board->pst_opening != board_opening(board) || board->pst_opening != fresh.pst_opening ||
        board->pst_endgame != board_endgame(board) || board->pst_endgame != fresh.pst_endgame) {
        return fail(failure, "piece-square sums = sums from scratch", NoMove);
    }
    if (!std::equal(board->piece_bits, board->piece_bits + 12, fresh.piece_bits) ||
        !std::equal(board->colour_bits, board->colour_bits + 2, fresh.colour_bits)) {
        return fail(failure, "square sets = sets from scratch", NoMove);
    }
    if (board->man_count != fresh.man_count ||
        !std::equal(board->kind_count, board->kind_count + 12, fresh.kind_count)) {
        return fail(failure, "man and kind counts = counts from scratch", NoMove);
    }
    for (int square = 0; square < 256; square++) {
        if ((board->list_index[square] < 0) != (fresh.list_index[square] < 0)) {
            return fail(failure, "list_index is set exactly on occupied squares", NoMove);
        }
    }
    for (int colour = 0; colour < 2; colour++) {
        if (board->material_sum[colour] != fresh.material_sum[colour]) {
            return fail(failure, "material sums = sums from scratch", NoMove);
        }
        if (board->piece_count[colour] != fresh.piece_count[colour] ||
            board->pawn_count[colour] != fresh.pawn_count[colour]) {
            return fail(failure, "piece and pawn counts = counts from scratch", NoMove);
        }
        if (!std::equal(board->pawn_ranks[colour], board->pawn_ranks[colour] + 16,
                        fresh.pawn_ranks[colour])) {
            return fail(failure, "pawn rank sets = sets from scratch", NoMove);
        }
        const int* lists[2] = {board->piece_list[colour], board->pawn_list[colour]};
        const int* fresh_lists[2] = {fresh.piece_list[colour], fresh.pawn_list[colour]};
        const int counts[2] = {board->piece_count[colour], board->pawn_count[colour]};
        for (int kind = 0; kind < 2; kind++) {
            const int* list = lists[kind];
            if (list[counts[kind]] != NoSquare) {
                return fail(failure, "lists end with NoSquare", NoMove);
            }
            int mine[32], theirs[32];
            for (int i = 0; i < counts[kind]; i++) {
                if (board->list_index[list[i]] != i) {
                    return fail(failure, "list_index gives the list position", NoMove);
                }
                if (kind == 0 && i >= 2 &&
                    PieceOrder[board->contents[list[i]]] >
                        PieceOrder[board->contents[list[i - 1]]]) {
                    return fail(failure, "pieces stay in strongest-first order", NoMove);
                }
                mine[i] = list[i];
                theirs[i] = fresh_lists[kind][i];
            }
            if (kind == 0 && list[0] != fresh.piece_list[colour][0]) {
                return fail(failure, "the king is first in its list", NoMove);
            }
            std::sort(mine, mine + counts[kind]);
            std::sort(theirs, theirs + counts[kind]);
            if (!std::equal(mine, mine + counts[kind], theirs)) {
                return fail(failure, "piece and pawn lists = lists from scratch", NoMove);
            }
        }
    }
    return true;
}

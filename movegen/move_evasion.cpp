#include "movegen/move_evasion.h"

#include "board/attack.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_gen.h"

namespace {

// The two files beside a pawn's file, the higher one first.
constexpr int PawnSides[2] = {+1, -1};

// True when stepping from the king by inc walks straight away from an enemy slider that attacks
// the king along that line: the king itself hides the square behind it from the slider, so the
// destination looks safe while the king stands where it is. Used for double checks, where a
// made-up position may hold a third checking slider that the checker record has no room for.
bool step_leaves_along_line(const board_t* board, int king, int inc, int opp) {
    int square = king - inc;
    while (board->contents[square] == Vacant) square -= inc;
    const int piece = board->contents[square];
    return (piece & piece_colour_flag(opp)) != 0 && (piece & IncMask[inc + IncOffset]) != 0;
}

// Whether square lies strictly between the king and the checker on the checking line.
bool ep_on_line(int king, int step, int checker, int square) {
    for (int to = king + step; to != checker; to += step) {
        if (to == square) return true;
    }
    return false;
}

// Whether the king is safe once the en-passant capture is played, tried on a scratch copy of
// the board (the position is rare enough that the copy costs nothing measurable).
bool en_passant_is_safe(const board_t* board, int move) {
    static thread_local board_t scratch;
    board_copy(&scratch, board);
    const int me = board->side_to_move;
    undo_t undo;
    move_do(&scratch, move, &undo);
    return !is_attacked(&scratch, scratch.piece_list[me][0], piece_colour_opp(me));
}

// Adds the moves of the knights, bishops, rooks and queens that reach to (the king, entry 0 of
// the piece list, is left out). In legal mode pinned men are skipped: a pinned man can neither
// take a checker nor step onto the checking line without leaving its own line. With stop, adds
// nothing and answers whether there is such a move.
bool add_moves_to_square(list_t* list, const board_t* board, int to, bool legal, bool stop) {
    const int me = board->side_to_move;
    for (const int* p = board->piece_list[me] + 1; *p != NoSquare; p++) {
        const int from = *p;
        const int piece = board->contents[from];
        if ((piece & DeltaMask[to - from + DeltaOffset]) == 0) continue;
        if (!line_is_empty(board, from, to)) continue;
        if (legal && is_pinned(board, from, me)) continue;
        if (stop) return true;
        list_add(list, move_make(from, to));
    }
    return false;
}

// Adds a pawn move (with its promotions), or with stop reports that there is one.
inline bool add_pawn(list_t* list, int from, int to, bool stop) {
    if (stop) return true;
    add_pawn_move(list, from, to);
    return false;
}

// The one generator behind the three entry points; see move_evasion.h for the order of moves.
// With stop it adds nothing and returns true at the first move it would add.
bool generate_evasions(list_t* list, const board_t* board, const attack_t* attack, bool legal,
                       bool stop) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const int opp_flag = piece_colour_flag(opp);
    const int king = board->piece_list[me][0];
    const int pawn = PawnMake[me];
    const int forward = PawnMoveInc[me];
    const int* contents = board->contents;
    const bool double_check = attack->checker_count >= 2;

    list->length = 0;

    // 1. King moves, never straight away from a checking slider.
    const int away0 = -attack->checker_step[0];
    const int away1 = -attack->checker_step[1];
    for (const int* inc = KingInc; *inc != 0; inc++) {
        const int step = *inc;
        if (step == away0 || step == away1) continue;
        if (double_check && step_leaves_along_line(board, king, step, opp)) continue;
        const int to = king + step;
        const int piece = contents[to];
        if (piece != Vacant && (piece & opp_flag) == 0) continue;
        if (legal && is_attacked(board, to, opp)) continue;
        if (stop) return true;
        list_add(list, move_make(king, to));
    }

    // 2. Only the king can answer a double check.
    if (double_check) return false;

    const int checker = attack->checker_square[0];
    const int step = attack->checker_step[0];

    // 3. Pawns take the checker.
    for (int side : PawnSides) {
        const int from = checker - forward + side;
        if (contents[from] == pawn && !(legal && is_pinned(board, from, me))) {
            if (add_pawn(list, from, checker, stop)) return true;
        }
    }

    // 4. En passant, when the checker is the pawn that has just made its double step. Besides
    // the capturing pawn, the captured one must not have been shielding the king from a slider
    // behind it (possible only in a made-up position, but then the capture would be illegal).
    const int ep = board->en_passant;
    if (ep != NoSquare && checker == (ep ^ 16)) {
        for (int side : PawnSides) {
            const int from = ep - forward + side;
            if (contents[from] != pawn) continue;
            if (legal && (is_pinned(board, from, me) || is_pinned(board, checker, me))) continue;
            if (stop) return true;
            list_add(list, move_make_flags(from, ep, KindEnPassant));
        }
    }

    // 4b. En passant onto the checking line: the pawn lands between the king and the slider,
    // which blocks the check (8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3: e4xd3 shields b5 from f1). Two
    // men leave their squares at once, so legality is settled by playing the move.
    if (ep != NoSquare && step != 0 && ep_on_line(king, step, checker, ep)) {
        for (int side : PawnSides) {
            const int from = ep - forward + side;
            if (contents[from] != pawn) continue;
            const int move = move_make_flags(from, ep, KindEnPassant);
            if (legal && !en_passant_is_safe(board, move)) continue;
            if (stop) return true;
            list_add(list, move);
        }
    }

    // 5. Pieces take the checker.
    if (add_moves_to_square(list, board, checker, legal, stop)) return true;

    // 6. Blocks on the line of a checking slider, from the king outward.
    if (step != 0) {
        for (int to = king + step; to != checker; to += step) {
            const int behind = to - forward;
            if (contents[behind] == pawn) {
                if (!(legal && is_pinned(board, behind, me))) {
                    if (add_pawn(list, behind, to, stop)) return true;
                }
            } else if (contents[behind] == Vacant && ((to >> 4) ^ RankMask[me]) == Rank4) {
                const int from = behind - forward;
                if (contents[from] == pawn && !(legal && is_pinned(board, from, me))) {
                    if (stop) return true;
                    list_add(list, move_make(from, to));
                }
            }
            if (add_moves_to_square(list, board, to, legal, stop)) return true;
        }
    }

    return false;
}

}  // namespace

void gen_legal_evasions(list_t* list, const board_t* board, const attack_t* attack) {
    generate_evasions(list, board, attack, true, false);
}

void gen_pseudo_evasions(list_t* list, const board_t* board, const attack_t* attack) {
    generate_evasions(list, board, attack, false, false);
}

bool legal_evasion_exist(const board_t* board, const attack_t* attack) {
    list_t scratch;
    return generate_evasions(&scratch, board, attack, true, true);
}

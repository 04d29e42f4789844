#include "movegen/move_check.h"

#include "board/attack.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_gen.h"

namespace {

// The two files beside a pawn's file, the higher one first.
constexpr int PawnSides[2] = {+1, -1};

// Delta index of the line from a square to the enemy king.
inline int to_king(int king, int square) {
    return king - square + DeltaOffset;
}

inline int relative_rank(int square, int colour) {
    return (square >> 4) ^ RankMask[colour];
}

// Plays a castling move and keeps it when the rook (or the king's leaving) gives check.
void add_castle_if_check(list_t* list, board_t* board, int move, int king) {
    const int me = board->side_to_move;
    undo_t undo;
    move_do(board, move, &undo);
    const bool check = is_attacked(board, king, me);
    move_undo(board, move, &undo);
    if (check) list_add(list, move);
}

}  // namespace

void gen_quiet_checks(list_t* list, board_t* board) {
    const int me = board->side_to_move;
    const int opp = colour_opp(me);
    const int my_flag = colour_flag(me);
    const int king = board->piece_list[opp][0];
    const int* contents = board->contents;
    const int forward = PawnMoveInc[me];
    const int pawn = PawnMake[me];

    list->length = 0;

    // Shields: own men that are all that stands between one of our sliders and the enemy king.
    // Moving one off the line uncovers a check. A slider has at most one on its line.
    int shields[32];
    int shield_count = 0;
    for (const int* p = board->piece_list[me] + 1; *p != NoSquare; p++) {
        const int from = *p;
        if ((DeltaMask[to_king(king, from)] & contents[from]) == 0) continue;
        const int inc = DeltaIncLine[to_king(king, from)];
        if (inc == 0) continue;  // a knight's jump
        int square = from + inc;
        while (contents[square] == Vacant) square += inc;
        if ((contents[square] & my_flag) == 0) continue;
        int beyond = square + inc;
        while (contents[beyond] == Vacant) beyond += inc;
        if (beyond == king) shields[shield_count++] = square;
    }
    shields[shield_count] = NoSquare;

    // Discovered checks: any move of a shield off its line.
    for (int i = 0; i < shield_count; i++) {
        const int from = shields[i];
        const int piece = contents[from];
        const int line = DeltaIncLine[to_king(king, from)];
        if (piece == pawn) {
            if (relative_rank(from, me) == Rank7) continue;  // every push would promote
            const int to = from + forward;
            if (contents[to] != Vacant || DeltaIncLine[to_king(king, to)] == line) continue;
            list_add(list, move_make(from, to));
            if (relative_rank(from, me) == Rank2 && contents[to + forward] == Vacant) {
                list_add(list, move_make(from, to + forward));
            }
        } else if (piece_is_slider(piece)) {
            // A slider shields only a line it cannot move along (otherwise it would be giving
            // check itself), so each of its moves leaves the line.
            for (const int* inc = PieceInc[piece]; *inc != 0; inc++) {
                for (int to = from + *inc; contents[to] == Vacant; to += *inc) {
                    list_add(list, move_make(from, to));
                }
            }
        } else {
            for (const int* inc = PieceInc[piece]; *inc != 0; inc++) {
                const int to = from + *inc;
                if (contents[to] == Vacant && DeltaIncLine[to_king(king, to)] != line) {
                    list_add(list, move_make(from, to));
                }
            }
        }
    }

    // Direct checks by pieces; the shields have been listed in full already.
    for (const int* p = board->piece_list[me] + 1; *p != NoSquare; p++) {
        const int from = *p;
        bool is_shield = false;
        for (int i = 0; i < shield_count; i++) is_shield |= shields[i] == from;
        if (is_shield) continue;
        const int piece = contents[from];
        if (piece_is_slider(piece)) {
            for (const int* inc = PieceInc[piece]; *inc != 0; inc++) {
                for (int to = from + *inc; contents[to] == Vacant; to += *inc) {
                    if ((DeltaMask[to_king(king, to)] & piece) != 0 &&
                        line_is_empty(board, to, king)) {
                        list_add(list, move_make(from, to));
                    }
                }
            }
        } else {
            for (const int* inc = PieceInc[piece]; *inc != 0; inc++) {
                const int to = from + *inc;
                if (contents[to] == Vacant && (DeltaMask[to_king(king, to)] & KnightBit) != 0) {
                    list_add(list, move_make(from, to));
                }
            }
        }
    }

    // Direct checks by pawn pushes onto the two squares from which a pawn attacks the king.
    for (int side : PawnSides) {
        const int to = king + side - forward;
        if (contents[to - forward] == pawn) {
            if (contents[to] == Vacant) list_add(list, move_make(to - forward, to));
        } else if (contents[to - 2 * forward] == pawn &&
                   relative_rank(to - 2 * forward, me) == Rank2 && contents[to] == Vacant &&
                   contents[to - forward] == Vacant) {
            list_add(list, move_make(to - 2 * forward, to));
        }
    }

    // Castling whose rook lands on a checking square, king side first.
    list_t castles;
    castles.length = 0;
    append_castling_moves(&castles, board);
    for (int i = 0; i < castles.length; i++)
        add_castle_if_check(list, board, castles.moves[i], king);
}

bool move_is_check(int move, board_t* board) {
    const int me = board->side_to_move;
    const int opp = colour_opp(me);
    const int king = board->piece_list[opp][0];

    if (move_kind(move) != KindPlain) {
        undo_t undo;
        move_do(board, move, &undo);
        const bool check = is_attacked(board, king, me);
        move_undo(board, move, &undo);
        return check;
    }

    const int from = move_from(move);
    const int to = move_to(move);
    // A king never gives check itself, only by uncovering a line.
    const int piece = board->contents[from] & ~KingBit;

    if ((DeltaMask[king - to + DeltaOffset] & piece) != 0 && line_is_empty(board, to, king)) {
        return true;
    }
    if (is_pinned(board, from, opp)) {
        return DeltaIncLine[king - to + DeltaOffset] != DeltaIncLine[king - from + DeltaOffset];
    }
    return false;
}

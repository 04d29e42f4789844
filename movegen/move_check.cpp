#include "movegen/move_check.h"

#include <algorithm>
#include <cstdlib>

#include "board/attack.h"
#include "board/bitboard.h"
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

// An own slider stands behind square, seen from the enemy king on king, on the line through the
// two, with nothing but the castling men (on king_from and rook_from) between it and square: if
// square is emptied, it may look through.
bool slider_behind(const board_t* board, int square, int king, int king_from, int rook_from) {
    const int step = DeltaIncLine[to_king(king, square)];
    if (step == 0) return false;
    const int own = piece_colour_flag(board->side_to_move);
    int sq = square - step;
    while (board->contents[sq] == Vacant || sq == king_from || sq == rook_from) sq -= step;
    const int piece = board->contents[sq];
    return (piece & own) != 0 && (piece & IncMask[step + IncOffset]) != 0;
}

// Whether some castling move of the side to move could give check to the enemy king on king.
// The enemy king is not in check before the move, so a check after it comes from the rook on its
// new square, which must then share a rank or file with the king, or from an own slider that
// looks through a square the king or the rook leaves. When no right of the side to move allows
// either, no castling needs to be tried.
bool castling_may_check(const board_t* board, int king) {
    const int me = board->side_to_move;
    for (int wing = 0; wing < 2; wing++) {
        const int index = 2 * me + wing;
        if ((board->castle_rights & (1 << index)) == 0) continue;
        const int king_from = board->piece_list[me][0];
        const int rook_from = board->castle_rook[index];
        if (rook_from == NoSquare) return true;  // no rook recorded: let the move itself tell
        const int rook_to = square_make(wing == 0 ? FileF : FileD, square_rank(king_from));
        if ((DeltaMask[to_king(king, rook_to)] & RookBit) != 0 ||
            slider_behind(board, king_from, king, king_from, rook_from) ||
            slider_behind(board, rook_from, king, king_from, rook_from)) {
            return true;
        }
    }
    return false;
}

// Appends a slider's moves from from64 onto targets in the order a walk along its step table
// finds them: the tables list their steps by rank (down, level, up), then by file (left, same,
// right), and a walk meets the squares of one step nearest first.
void add_in_step_order(list_t* list, int from64, bitboard_t targets) {
    const int base = from64 << 6;
    if (!bitboard_several(targets)) {
        list_add(list, base | bitboard_first(targets));
        return;
    }
    const int rank = from64 >> 3;
    const int file = from64 & 7;
    int to[28];
    int key[28];
    int count = 0;
    while (targets != 0) {
        const int target = bitboard_pop(&targets);
        const int ranks = (target >> 3) - rank;
        const int files = (target & 7) - file;
        const int up = (ranks > 0) - (ranks < 0);
        const int right = (files > 0) - (files < 0);
        const int distance = std::max(std::abs(ranks), std::abs(files));
        const int k = (3 * up + right) * 8 + distance;
        int j = count++;
        while (j > 0 && key[j - 1] > k) {
            key[j] = key[j - 1];
            to[j] = to[j - 1];
            j--;
        }
        key[j] = k;
        to[j] = target;
    }
    for (int i = 0; i < count; i++) list_add(list, base | to[i]);
}

// Castling, promotions and en passant are played to see whether they check: rare enough that
// the test stays out of line, so that the common path keeps few registers to save.
__attribute__((noinline)) bool check_by_playing(int move, board_t* board, int king) {
    const int me = board->side_to_move;
    undo_t undo;
    move_do(board, move, &undo);
    const bool check = is_attacked(board, king, me);
    move_undo(board, move, &undo);
    return check;
}

}  // namespace

void gen_quiet_checks(list_t* list, board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const int my_flag = piece_colour_flag(me);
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

    // Direct checks by pieces; the shields have been listed in full already. A piece gives check
    // from the empty squares it reaches that see the king along its own lines: the king's own
    // attacks, as square sets, for each kind of line.
    const bitboard_t occupied = board->colour_bits[White] | board->colour_bits[Black];
    const int king64 = SquareTo64[king];
    const bitboard_t diagonal_checks = bitboard_bishop_attacks(king64, occupied) & ~occupied;
    const bitboard_t straight_checks = bitboard_rook_attacks(king64, occupied) & ~occupied;
    const bitboard_t knight_checks = KnightBits[king64] & ~occupied;
    for (const int* p = board->piece_list[me] + 1; *p != NoSquare; p++) {
        const int from = *p;
        bool is_shield = false;
        for (int i = 0; i < shield_count; i++) is_shield |= shields[i] == from;
        if (is_shield) continue;
        const int piece = contents[from];
        const int from64 = SquareTo64[from];
        // A queen checks along either kind of line from wherever either kind of move takes it.
        bitboard_t reach = 0;
        bitboard_t checks = 0;
        if ((piece & BishopBit) != 0) {
            reach |= bitboard_bishop_attacks(from64, occupied);
            checks |= diagonal_checks;
        }
        if ((piece & RookBit) != 0) {
            reach |= bitboard_rook_attacks(from64, occupied);
            checks |= straight_checks;
        }
        if ((piece & KnightBit) != 0) {
            // A knight's steps run in the order of the square indexes.
            for (bitboard_t b = KnightBits[from64] & knight_checks; b != 0;) {
                list_add(list, (from64 << 6) | bitboard_pop(&b));
            }
            continue;
        }
        const bitboard_t targets = reach & checks;
        if (targets != 0) add_in_step_order(list, from64, targets);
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
    if (castling_may_check(board, king)) {
        list_t castles;
        castles.length = 0;
        append_castling_moves(&castles, board);
        for (int i = 0; i < castles.length; i++)
            add_castle_if_check(list, board, castles.moves[i], king);
    }
}

bool move_is_check(int move, board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const int king = board->piece_list[opp][0];

    if (move_kind(move) != KindPlain) return check_by_playing(move, board, king);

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

void move_check_info_set(check_info_t* info, const board_t* board) {
    const int me = board->side_to_move;
    const int opp = piece_colour_opp(me);
    const int king = board->piece_list[opp][0];
    const int king64 = SquareTo64[king];
    const bitboard_t* men = board->piece_bits;
    const bitboard_t own = board->colour_bits[me];
    const bitboard_t occupied = own | board->colour_bits[opp];
    const bitboard_t diagonal = bitboard_bishop_attacks(king64, occupied);
    const bitboard_t straight = bitboard_rook_attacks(king64, occupied);
    info->king = king;
    // A pawn of ours attacks the king from the squares an enemy pawn on the king's square takes.
    info->direct[0] = PawnAttackBits[opp][king64];
    info->direct[1] = KnightBits[king64];
    info->direct[2] = diagonal;
    info->direct[3] = straight;
    info->direct[4] = diagonal | straight;
    info->direct[5] = 0;  // a king gives check only by uncovering a line

    bitboard_t shields = 0;
    const bitboard_t snipers =
        (BishopRayBits[king64] & (men[WhiteBishop12 + me] | men[WhiteQueen12 + me])) |
        (RookRayBits[king64] & (men[WhiteRook12 + me] | men[WhiteQueen12 + me]));
    for (bitboard_t rest = snipers; rest != 0;) {
        const bitboard_t blockers = BetweenBits[king64][bitboard_pop(&rest)] & occupied;
        if (blockers != 0 && !bitboard_several(blockers)) shields |= blockers & own;
    }
    info->shields = shields;
}

// Draw recognisers for small endings: exact or rule-of-thumb tests on the squares of the men,
// chosen by the ending class of the material table.
#include "eval/recog.h"

#include <initializer_list>

#include "board/attack.h"
#include "board/board.h"
#include "board/piece.h"
#include "board/square.h"
#include "eval/eval_cache.h"
#include "eval/material.h"

namespace {

int distance(int from, int to) {
    return Distance[to - from + DeltaOffset];
}

// Left-right and top-bottom mirror images of a square.
int mirror_file(int square) {
    return square ^ 0x0F;
}
int mirror_rank(int square) {
    return square ^ 0xF0;
}

// Two squares have the same colour when rank + file has the same parity.
bool same_colour(int a, int b) {
    return ((square_rank(a) + square_file(a) + square_rank(b) + square_file(b)) & 1) == 0;
}

// The square on which a pawn of the normalised picture promotes.
int promotion_square(int pawn) {
    return square_make(square_file(pawn), Rank8);
}

bool is_knight_step(int delta) {
    for (const int* inc = KnightInc; *inc != 0; inc++) {
        if (*inc == delta) return true;
    }
    return false;
}

// Whether a bishop on square stands on a square of the pawn's path (its front square up to the
// promotion square) or sees one along a diagonal. Only the bishop side's own king blocks the
// view: other men may move away or be taken, the own king shields the pawn's path for good.
bool bishop_covers_path(int bishop, int own_king, int pawn) {
    const int promote = promotion_square(pawn);
    for (int target = pawn + 16; target <= promote; target += 16) {
        if (bishop == target) return true;
        const int step = DeltaIncLine[target - bishop + DeltaOffset];
        if (step != 15 && step != 17 && step != -15 && step != -17) continue;
        for (int square = bishop + step;; square += step) {
            if (square == target) return true;
            if (square == own_king) break;
        }
    }
    return false;
}

// Whether a knight stands on, or is one jump from, a square of the pawn's path. A knight that
// only reaches the corner promotion square of a rook pawn does not stop it: it can be kept away.
bool knight_covers_path(int knight, int pawn) {
    int promote = promotion_square(pawn);
    if (square_file(pawn) == FileA) promote -= 16;
    for (int target = pawn + 16; target <= promote; target += 16) {
        if (knight == target || is_knight_step(target - knight)) return true;
    }
    return false;
}

// Bishop and rook pawn against a lone king, on the normalised board: the defending king in the
// corner holds when the bishop cannot control the promotion square.
bool kbpk_is_draw(int pawn, int bishop, int weak_king) {
    return square_file(pawn) == FileA && distance(weak_king, A8) <= 1 && !same_colour(bishop, A8);
}

// Rook and pawn against rook, on a normalised list: strong king, strong rook, pawn, defending
// king, defending rook.
bool krpkr_drawish(const int list[]) {
    const int strong_king = list[0];
    const int strong_rook = list[1];
    const int pawn = list[2];
    const int weak_king = list[3];
    const int weak_rook = list[4];
    const int promote = promotion_square(pawn);

    // The defending king on the promotion square holds while its rook has the long side.
    if (weak_king == promote) return square_file(pawn) < square_file(weak_rook);

    // The defending king anywhere in front of the pawn.
    if (square_file(weak_king) == square_file(pawn) && square_rank(weak_king) > square_rank(pawn)) {
        return true;
    }

    // The strong rook in front of a seventh-rank pawn, the defending king tucked away on g7 or h7
    // and the defending rook checking the pawn from behind: a draw while the strong king is far.
    if (strong_rook == promote && square_rank(pawn) == Rank7 &&
        (weak_king == G7 || weak_king == H7) && square_file(weak_rook) == square_file(pawn)) {
        const int far = square_rank(weak_rook) <= Rank3 ? 1 : 2;
        return distance(strong_king, pawn) > far;
    }

    return false;
}

// Bishop and pawn against bishop, on a normalised list: strong king, strong bishop, pawn,
// defending king, defending bishop. Opposite bishops draw when the defender's bishop holds the
// pawn's path.
bool kbpkb_drawish(const int list[]) {
    const int strong_bishop = list[1];
    const int pawn = list[2];
    const int weak_king = list[3];
    const int weak_bishop = list[4];
    if (same_colour(strong_bishop, weak_bishop)) return false;
    return bishop_covers_path(weak_bishop, weak_king, pawn);
}

// The colour that owns the pawn in each ending class handled by recog_drawish; NoColour otherwise.
int pawn_owner(int ending) {
    switch (ending) {
        case EndingKQKP:
        case EndingKRKP:
        case EndingKBKP:
        case EndingKNKP:
        case EndingKKNP:
        case EndingKRKRP:
        case EndingKBKBP:
            return Black;
        case EndingKPKQ:
        case EndingKPKR:
        case EndingKPKB:
        case EndingKPKN:
        case EndingKNPK:
        case EndingKRPKR:
        case EndingKBPKB:
            return White;
        default:
            return NoColour;
    }
}

}  // namespace

bool recog_draw(const board_t* board) {
    return recog_draw(nullptr, board);
}

bool recog_draw(const eval_cache_t* cache, const board_t* board) {
    if (board->man_count > 4) return false;

    material_info_t info;
    if (cache != nullptr) {
        material_probe(cache->material_table, &info, board);
    } else {
        material_get_info(&info, board);
    }
    if ((info.draw_flags & RecogniserFlag) == 0) return false;

    switch (info.ending) {
        case EndingKK:
        case EndingKBK:
        case EndingKKB:
        case EndingKNK:
        case EndingKKN:
            return true;

        case EndingKPK:
        case EndingKKP: {
            const int strong = info.ending == EndingKPK ? White : Black;
            int pawn = board->pawn_list[strong][0];
            int strong_king = board->piece_list[strong][0];
            int weak_king = board->piece_list[piece_colour_opp(strong)][0];
            if (strong == Black) {
                pawn = mirror_rank(pawn);
                strong_king = mirror_rank(strong_king);
                weak_king = mirror_rank(weak_king);
            }
            if (square_file(pawn) > FileD) {
                pawn = mirror_file(pawn);
                strong_king = mirror_file(strong_king);
                weak_king = mirror_file(weak_king);
            }
            return kpk_is_draw(pawn, strong_king, weak_king, board->side_to_move == strong);
        }

        case EndingKBKB:
            return same_colour(board->piece_list[White][1], board->piece_list[Black][1]);

        case EndingKBPK:
        case EndingKKBP: {
            const int strong = info.ending == EndingKBPK ? White : Black;
            int pawn = board->pawn_list[strong][0];
            int bishop = board->piece_list[strong][1];
            int weak_king = board->piece_list[piece_colour_opp(strong)][0];
            if (strong == Black) {
                pawn = mirror_rank(pawn);
                bishop = mirror_rank(bishop);
                weak_king = mirror_rank(weak_king);
            }
            if (square_file(pawn) > FileD) {
                pawn = mirror_file(pawn);
                bishop = mirror_file(bishop);
                weak_king = mirror_file(weak_king);
            }
            return kbpk_is_draw(pawn, bishop, weak_king);
        }

        default:
            return false;
    }
}

bool recog_drawish(const board_t* board, const material_info_t* info) {
    // Every class below has four or five men: a fuller board needs no look at the class.
    if (board->man_count > 5) return false;
    const int owner = pawn_owner(info->ending);
    if (owner == NoColour) return false;
    // The rules read the list by position, so the board must hold the men the class promises; a
    // record cached for other material (a signature clash) must not send them past the list.
    const int men = info->ending >= EndingKRPKR ? 5 : 4;
    if (board->man_count != men) return false;

    int list[RecogListSize];
    normalise_ending(list, board, owner);
    // The side of the normalised picture that does not own the pawn.
    const bool other_to_move = board->side_to_move != owner;

    switch (info->ending) {
        case EndingKQKP:
        case EndingKPKQ:
            return queen_vs_pawn_drawish(list, other_to_move);

        case EndingKRKP:
        case EndingKPKR:
            return rook_vs_pawn_drawish(list, other_to_move);

        case EndingKBKP:
        case EndingKPKB:
            // pawn-side king, pawn, bishop-side king, bishop
            return bishop_covers_path(list[3], list[2], list[1]);

        case EndingKNKP:
        case EndingKPKN:
            // pawn-side king, pawn, knight-side king, knight
            return knight_covers_path(list[3], list[1]);

        case EndingKNPK:
        case EndingKKNP:
            // strong king, knight, pawn, defending king: a rook pawn on the seventh with the
            // defending king in the corner cannot be forced through by the knight.
            return list[2] == A7 && distance(list[3], A8) <= 1;

        case EndingKRPKR:
        case EndingKRKRP:
            return krpkr_drawish(list);

        case EndingKBPKB:
        case EndingKBKBP:
            return kbpkb_drawish(list);

        default:
            return false;
    }
}

void normalise_ending(int list[], const board_t* board, int side) {
    int size = 0;
    for (int colour : {side, piece_colour_opp(side)}) {
        for (const int* square = board->piece_list[colour]; *square != NoSquare; square++) {
            list[size++] = *square;
        }
        for (const int* square = board->pawn_list[colour]; *square != NoSquare; square++) {
            list[size++] = *square;
        }
    }
    list[size] = 0;

    const int first_pawn = board->pawn_list[side][0];
    const bool flip_file = first_pawn != NoSquare && square_file(first_pawn) > FileD;
    const bool flip_rank = side == Black;
    for (int i = 0; i < size; i++) {
        if (flip_file) list[i] = mirror_file(list[i]);
        if (flip_rank) list[i] = mirror_rank(list[i]);
    }
}

// The rook-pawn part of the king and pawn test: the defending king near the corner, or the
// attacking king shut in on the rook file by a defending king on the c-file. A pawn already on
// the seventh with its king behind it is the exception: the defender cannot get in front of it
// (b7 and b8 are covered) and the pawn queens, so the attacking king must stand in front.
static bool kpk_rook_pawn_draw(int pawn, int strong_king, int weak_king) {
    if (square_file(pawn) != FileA) return false;
    if (distance(weak_king, A8) <= 1) return true;
    if (square_file(strong_king) == FileA &&
        (square_rank(pawn) < Rank7 || square_rank(strong_king) > square_rank(pawn))) {
        // A pawn on its second rank may still step twice, so it counts as one rank further.
        const int rank = square_rank(pawn) == Rank2 ? Rank3 : square_rank(pawn);
        if (square_file(weak_king) == FileC && square_rank(weak_king) > rank) return true;
    }
    return false;
}

bool kpk_is_draw(int pawn, int strong_king, int weak_king, bool strong_to_move) {
    const int rank = square_rank(pawn);
    const bool king_behind_diagonal = strong_king == pawn - 15 || strong_king == pawn - 17;

    if (weak_king == pawn + 16) {
        // The defender blocks the pawn directly.
        if (rank < Rank7) return true;
        // Pawn on the seventh: the attacker's king diagonally behind the pawn can only stalemate
        // or give the pawn up when it is his move; with the defender to move he must step aside.
        if (strong_to_move) {
            if (king_behind_diagonal) return true;
        } else {
            if (!king_behind_diagonal) return true;
        }
    } else if (weak_king == pawn + 32) {
        // The defender two squares in front of the pawn.
        if (rank < Rank6) return true;
        if (!strong_to_move) return true;
        if (strong_king != pawn - 1 && strong_king != pawn + 1) return true;
    } else {
        // The defender takes the opposition in front of the attacking king.
        if (strong_to_move && weak_king == strong_king + 32) {
            if (strong_king == pawn - 1 || strong_king == pawn + 1) return true;
            if (rank < Rank5 && (strong_king == pawn + 15 || strong_king == pawn + 16 ||
                                 strong_king == pawn + 17)) {
                return true;
            }
        }
    }

    return kpk_rook_pawn_draw(pawn, strong_king, weak_king);
}

bool queen_vs_pawn_drawish(const int list[], bool queen_side_to_move) {
    const int pawn_king = list[0];
    const int pawn = list[1];
    const int queen_king = list[2];
    const int queen = list[3];
    const int promote = promotion_square(pawn);
    const int q = queen_side_to_move ? 1 : 0;
    // The pawn's king stands right behind the pawn as seen from the queen, so that the queen
    // cannot pin or skewer it along that line.
    const int line = pawn_king == pawn + DeltaIncLine[pawn - queen + DeltaOffset] ? 1 : 0;
    const int queen_file = square_file(queen);

    int limit;
    if (pawn == C7) {
        if (pawn_king == B7 || pawn_king == B8) {
            limit = 2 + q + line;
        } else if (pawn_king == D7 || pawn_king == D8) {
            limit = 3 + q + line;
        } else if (pawn_king == C8) {
            limit = 4 + q;
        } else if ((pawn_king == A7 || pawn_king == A8) && queen != C8) {
            if (q == 1 && queen_file != FileB) return false;
            limit = 3;
        } else if ((pawn_king == E7 || pawn_king == E8) && queen != C8) {
            if (q == 1 && queen_file != FileD) return false;
            limit = 4;
        } else {
            return false;
        }
    } else if (pawn == A7) {
        if (pawn_king == B7 || pawn_king == B8) {
            limit = 3 + q;
        } else if (pawn_king == A8) {
            if (q == 1 && queen_file != FileB) return false;
            limit = 4;
        } else if ((pawn_king == C7 || pawn_king == C8) && queen != A8) {
            if (q == 1 && queen_file != FileB) return false;
            limit = 4;
        } else {
            return false;
        }
    } else {
        return false;
    }

    return distance(queen_king, promote) > limit;
}

bool rook_vs_pawn_drawish(const int list[], bool rook_side_to_move) {
    const int pawn_king = list[0];
    const int pawn = list[1];
    const int rook_king = list[2];
    const int rook = list[3];
    const int promote = promotion_square(pawn);

    // The pawn's king must escort its pawn.
    const int escort = distance(pawn_king, pawn);
    if (escort == 2) {
        const int rank_gap = square_rank(pawn_king) - square_rank(pawn);
        if (rank_gap > 1 || rank_gap < -1) return false;
        if (rook_side_to_move &&
            square_file(rook) != (square_file(pawn_king) + square_file(pawn)) / 2) {
            return false;
        }
    } else if (escort != 1) {
        return false;
    }

    // Moves the pawn side needs to queen, against the moves the rook's king needs to get there.
    int race = distance(pawn_king, promote) + distance(pawn, promote);
    if (pawn_king == promote) race++;
    if (pawn_king == pawn + 16) {
        if (square_file(pawn) == FileA) return false;
        race++;
    }
    if (square_rank(rook) != Rank8 && square_file(rook) != square_file(pawn)) race--;
    if (!rook_side_to_move) race--;

    return race < distance(rook_king, promote);
}

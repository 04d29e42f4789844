// Quiet checking moves and the check test. The quiescence search tries quiet checks in its first
// plies, and both searches ask of a move whether it gives check before deciding how to search it.
#pragma once

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"

// The quiet moves (no capture, no promotion) of the side to move that give check: discovered
// checks first, then direct checks by pieces, by pawn pushes, and checking castlings. They are
// pseudo-legal but not tested for legality (a pinned man's move or a king move onto an attacked
// square can appear); the caller filters them. Meant for a side that is not in check. The board
// is changed for the castling test and left exactly as it was.
void gen_quiet_checks(list_t* list, board_t* board);

// Whether a pseudo-legal move of the side to move gives check. Castling, promotions and
// en-passant captures are played and taken back to see it; other moves are answered from the
// attack tables.
bool move_is_check(int move, board_t* board);

// What a position's check test needs about the enemy king, found once so that a node asking it
// of many moves pays for the king's lines only once: per kind of man (pawn .. king, in the order
// of PieceOrder), the squares from which such a man of the side to move attacks the enemy king,
// and the own men that alone stand between an own slider and that king (moving one off the line
// uncovers a check).
struct check_info_t {
    bitboard_t direct[6];
    bitboard_t shields;
    int king;  // the enemy king's square
};

void move_check_info_set(check_info_t* info, const board_t* board);

// The same answer as move_is_check for the position info was set for, from the square sets.
inline bool move_check_gives_check(int move, board_t* board, const check_info_t* info) {
    if (move_kind(move) != KindPlain) return move_is_check(move, board);
    const int from = move_from(move);
    if (((info->direct[PieceOrder[board->contents[from]]] >> move_to64(move)) & 1) != 0) {
        return true;
    }
    if (((info->shields >> move_from64(move)) & 1) == 0) return false;
    const int king = info->king;
    return DeltaIncLine[king - move_to(move) + DeltaOffset] !=
           DeltaIncLine[king - from + DeltaOffset];
}

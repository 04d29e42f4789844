// Legality: the test that turns a pseudo-legal move into a legal one, the legal move list, the
// tests whether a move word from elsewhere (hash table, killer slots) can be played in the
// current position, and the game-end tests of the search.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/list.h"
#include "board/move.h"

// Every legal move of the side to move: the evasions when in check, otherwise the pseudo-legal
// moves that leave the own king safe, in generation order.
void gen_legal_moves(list_t* list, board_t* board);

// Whether a pseudo-legal move leaves the own king unattacked. Exact for the moves of gen_moves
// when the side to move is not in check, and for pseudo-legal evasions. An en-passant capture is
// played and taken back to see it; the board is as before afterwards.
// Inline first look: a man that stands on no line through its own king is neither the king nor
// pinned, so its move is legal unless it takes en passant (which empties a second square).
// Every other move goes through the full test.
bool move_legal_pseudo_is_legal_full(int move, board_t* board);
inline bool pseudo_is_legal(int move, board_t* board) {
    const int delta = board->piece_list[board->side_to_move][0] - move_from(move);
    if (delta != 0 && DeltaIncLine[delta + DeltaOffset] == 0 && !move_is_en_passant(move)) {
        return true;
    }
    return move_legal_pseudo_is_legal_full(move, board);
}

// Whether a move word is one of the pseudo-legal moves of the position (gen_moves).
bool move_is_pseudo(int move, board_t* board);
// The same for quiet moves only: no capture, promotion or en-passant capture.
bool quiet_is_pseudo(int move, board_t* board);

// The side to move is not in check and has no legal move.
bool board_is_stalemate(board_t* board);
// The side to move is in check and has no legal move.
bool board_is_mate(const board_t* board);
// The search's draw test: the fifty-move rule (unless the hundredth ply mates) or a position
// that has stood before with the same side to move since the last capture or pawn move.
// Inline first look: within three plies of the last capture or pawn move nothing can repeat
// and the clock is far from fifty moves, which is most of the nodes of the quiescence search.
bool move_legal_is_repetition_slow(const board_t* board);
inline bool board_is_repetition(const board_t* board) {
    return board->halfmove_clock >= 4 && move_legal_is_repetition_slow(board);
}

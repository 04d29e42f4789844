// Making and unmaking moves. move_do keeps every field of the board up to date incrementally
// (contents, lists and their indices, counts, pawn rank sets, square sets, material, piece-square
// sums and the three keys); move_undo takes the move back from the undo record, strictly last in,
// first out. move_do trusts its caller: the move must be pseudo-legal, and whether it leaves the
// own king in check is for the caller to test.
#pragma once

#include <cstdint>

#include "board/board.h"

// What move_do saves so that move_undo need not recompute it.
struct undo_t {
    // The board's state from side_to_move to material_sig, in the board's order and layout: saved
    // and put back as one block, whose loads then match the stores that wrote it.
    int saved_side;
    int saved_rights;
    int saved_en_passant;
    int saved_clock;
    int saved_last_capture;
    int saved_opening;
    int saved_endgame;
    int saved_pad;
    std::uint64_t saved_full_key;
    std::uint64_t saved_pawn_key;
    std::uint64_t saved_material_sig;
    bool had_capture;
    int taken_square;  // for en passant the square behind the destination
    int taken_piece;
    int taken_index;  // the captured man's index in its list before removal
    int pawn_index;   // for a promotion, the list index of the promoting pawn
};

// Fills the table of castling rights each square keeps in standard chess.
void move_do_init();

// Every move and null move pushes the previous key onto the board's key history. The history is
// a window: when it is full the older half is dropped and the recent half slides to the front,
// so a game of any length stays inside the array while far more positions remain than the
// fifty-move rule ever looks back at.
void move_do(board_t* board, int move, undo_t* undo);
void move_undo(board_t* board, int move, const undo_t* undo);

// The full key the board would have after move_do(move), computed without making the move, so
// that the search can ask for the child's table cluster while it still makes the move.
std::uint64_t move_do_key(const board_t* board, int move);
// The same for move_do_null.
std::uint64_t move_do_null_key(const board_t* board);

// The search's null move: the side to move passes. Men, castling rights, piece-square sums, the
// pawn key and the material signature stay as they are.
void move_do_null(board_t* board, undo_t* undo);
void move_undo_null(board_t* board, const undo_t* undo);

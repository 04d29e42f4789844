// The position record and its constants, apart from the functions of board/board.h so that the
// modules that board set-up calls (attacks, keys) can take a board without needing those.
//
// The position record. It holds the position twice, as a square-indexed array of piece codes
// and as per-colour lists of piece and pawn squares, plus counts, pawn rank sets, running
// piece-square sums, square sets per kind and colour, and the three hash keys. board_init_list
// builds everything from the square contents; afterwards move making keeps every field up to date
// incrementally. A board owns no heap memory and may be copied byte for byte.
#pragma once

#include <cstdint>

constexpr int KeyHistorySize = 4096;

// Castling right bits. A right's bit index (0..3, in this order) also indexes castle_rook.
constexpr int WhiteKingSide = 1;
constexpr int WhiteQueenSide = 2;
constexpr int BlackKingSide = 4;
constexpr int BlackQueenSide = 8;

struct board_t {
    // Per colour, the value of all its men except the king.
    int material_sum[2];
    // Piece code per square: Vacant on empty board squares, OffBoard on the margin.
    int contents[256];
    // For an occupied board square, the man's index in its colour's piece or pawn list.
    int list_index[256];
    // King first, then queens, rooks, bishops, knights; NoSquare-terminated, at most 16 entries.
    int piece_list[2][32];
    int piece_count[2];
    // Pawn squares, NoSquare-terminated, at most 8 entries.
    int pawn_list[2][16];
    int pawn_count[2];
    // All men on the board, kings and pawns included.
    int man_count;
    // Men per twelve-kind index; entries 12..15 unused.
    int kind_count[16];
    // Per colour and file index, bit r - 1 set when a pawn of that colour stands on its own
    // rank r of that file (a white pawn on rank 2 and a black pawn on rank 7 both give bit 1).
    int pawn_ranks[2][16];
    // Per castling right, the square of the rook it castles with (NoSquare without the right).
    // Set up with the position and never changed by moves: a right is lost, never moved.
    int castle_rook[4];
    // Chess960 (Fischer random) castling: a castling move's word names the rook's square, the
    // king taking its own rook (e1h1), as its text does; rooks and king may start on any file.
    // Off, castling is the king's two-square step (e1g1) from e1 or e8 with corner rooks.
    int chess960;
    int key_stack_size;
    // The men of each twelve-kind index and of each colour as square sets, bit i for the square
    // of 0..63 index i (see board/bitboard.h).
    std::uint64_t piece_bits[12];
    std::uint64_t colour_bits[2];
    // The state a move changes as a whole, saved in its undo record and put back from it, from
    // side_to_move to material_sig: kept together and in the undo record's order, so that the
    // copies go by whole words.
    int side_to_move;
    int castle_rights;
    // Set only when a pawn of the side to move could take en passant.
    int en_passant;
    int halfmove_clock;
    // Destination of the last move if it captured or promoted, else NoSquare.
    int last_capture_to;
    // Piece-square sums over all men, from White's point of view.
    int pst_opening;
    int pst_endgame;
    int state_pad;  // always 0: fills the state's last int word
    std::uint64_t full_key;
    std::uint64_t pawn_only_key;
    std::uint64_t material_sig;
    // full_key before each move made since set-up, oldest first.
    std::uint64_t key_history[KeyHistorySize];
};

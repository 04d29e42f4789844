#include "board/move_do.h"

#include <cstddef>
#include <cstring>

#include "board/hash.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/square.h"

namespace {

// In standard chess, the castling rights a move keeps when it leaves or reaches a square:
// everything, except that the king's and rooks' home squares drop the rights that depend on
// them. Both the origin's and the destination's entry apply, so capturing a rook at home also
// ends that right. Chess960 boards work the rights out from their own rook squares instead.
int CastleKeep[256];

// The board's state block, side_to_move to material_sig, and its copy in the undo record.
constexpr std::size_t StateBytes =
    offsetof(board_t, material_sig) + sizeof(std::uint64_t) - offsetof(board_t, side_to_move);
static_assert(offsetof(board_t, full_key) - offsetof(board_t, side_to_move) ==
                      offsetof(undo_t, saved_full_key) - offsetof(undo_t, saved_side) &&
                  offsetof(board_t, material_sig) - offsetof(board_t, side_to_move) ==
                      offsetof(undo_t, saved_material_sig) - offsetof(undo_t, saved_side),
              "the undo record's state block has the board's layout");

// When the key history is full, this many of the most recent keys are kept.
constexpr int KeyHistoryKeep = KeyHistorySize / 2;

int pawn_rank_bit(int square, int colour) {
    return 1 << ((square_rank(square) ^ RankMask[colour]) - Rank1);
}

void push_key(board_t* board) {
    if (board->key_stack_size >= KeyHistorySize) {
        std::memmove(board->key_history, board->key_history + (KeyHistorySize - KeyHistoryKeep),
                     KeyHistoryKeep * sizeof(board->key_history[0]));
        std::memset(board->key_history + KeyHistoryKeep, 0,
                    (KeyHistorySize - KeyHistoryKeep) * sizeof(board->key_history[0]));
        board->key_stack_size = KeyHistoryKeep;
    }
    board->key_history[board->key_stack_size++] = board->full_key;
}

// The freed slot is cleared, so that a move made and taken back leaves the board's bytes exactly
// as they were when the slots above the stack were clear.
void pop_key(board_t* board) {
    if (board->key_stack_size > 0) board->key_history[--board->key_stack_size] = 0;
}

// The three primitive changes of a man. With Update false they leave the piece-square sums and
// the keys alone, because move_undo restores those from the undo record. Update is a template
// argument so that each of move_do and move_undo gets its own lean copy.

template <bool Update>
inline __attribute__((always_inline)) void remove_piece(board_t* board, int square, int piece) {
    int colour = piece_colour(piece);
    int kind = PieceTo12[piece];
    int index = board->list_index[square];

    board->contents[square] = Vacant;
    board->list_index[square] = -1;
    const std::uint64_t bit = std::uint64_t{1} << SquareTo64[square];
    board->piece_bits[kind] ^= bit;
    board->colour_bits[colour] ^= bit;

    if (piece_is_pawn(piece)) {
        int* list = board->pawn_list[colour];
        int count = --board->pawn_count[colour];
        for (int i = index; i < count; i++) {
            list[i] = list[i + 1];
            board->list_index[list[i]] = i;
        }
        list[count] = NoSquare;
        board->pawn_ranks[colour][square_file(square)] ^= pawn_rank_bit(square, colour);
    } else {
        int* list = board->piece_list[colour];
        int count = --board->piece_count[colour];
        for (int i = index; i < count; i++) {
            list[i] = list[i + 1];
            board->list_index[list[i]] = i;
        }
        list[count] = NoSquare;
    }

    board->man_count--;
    board->kind_count[kind]--;
    if (!piece_is_king(piece)) board->material_sum[colour] -= ValuePiece[piece];

    if (Update) {
        int sq64 = SquareTo64[square];
        board->pst_opening -= Pst[kind][sq64][PstOpening];
        board->pst_endgame -= Pst[kind][sq64][PstEndgame];
        std::uint64_t key = hash_piece_key(piece, square);
        board->full_key ^= key;
        if (piece_is_pawn(piece)) board->pawn_only_key ^= key;
        board->material_sig ^= hash_material_entry(kind, board->kind_count[kind]);
    }
}

template <bool Update>
inline __attribute__((always_inline)) void add_piece(board_t* board, int square, int piece,
                                                     int index) {
    int colour = piece_colour(piece);
    int kind = PieceTo12[piece];

    board->contents[square] = piece;
    const std::uint64_t bit = std::uint64_t{1} << SquareTo64[square];
    board->piece_bits[kind] ^= bit;
    board->colour_bits[colour] ^= bit;

    int* list;
    int count;
    if (piece_is_pawn(piece)) {
        list = board->pawn_list[colour];
        count = board->pawn_count[colour]++;
        board->pawn_ranks[colour][square_file(square)] ^= pawn_rank_bit(square, colour);
    } else {
        list = board->piece_list[colour];
        count = board->piece_count[colour]++;
    }
    for (int i = count; i > index; i--) {
        list[i] = list[i - 1];
        board->list_index[list[i]] = i;
    }
    list[index] = square;
    board->list_index[square] = index;
    list[count + 1] = NoSquare;

    board->man_count++;
    board->kind_count[kind]++;
    if (!piece_is_king(piece)) board->material_sum[colour] += ValuePiece[piece];

    if (Update) {
        int sq64 = SquareTo64[square];
        board->pst_opening += Pst[kind][sq64][PstOpening];
        board->pst_endgame += Pst[kind][sq64][PstEndgame];
        std::uint64_t key = hash_piece_key(piece, square);
        board->full_key ^= key;
        if (piece_is_pawn(piece)) board->pawn_only_key ^= key;
        board->material_sig ^= hash_material_entry(kind, board->kind_count[kind] - 1);
    }
}

// Moves a man and keeps its list index, so list order never changes.
template <bool Update>
void move_piece(board_t* board, int from, int to, int piece) {
    int colour = piece_colour(piece);
    int index = board->list_index[from];

    board->contents[from] = Vacant;
    board->contents[to] = piece;
    board->list_index[from] = -1;
    board->list_index[to] = index;
    const std::uint64_t bits =
        (std::uint64_t{1} << SquareTo64[from]) | (std::uint64_t{1} << SquareTo64[to]);
    board->piece_bits[PieceTo12[piece]] ^= bits;
    board->colour_bits[colour] ^= bits;

    if (piece_is_pawn(piece)) {
        board->pawn_list[colour][index] = to;
        board->pawn_ranks[colour][square_file(from)] ^= pawn_rank_bit(from, colour);
        board->pawn_ranks[colour][square_file(to)] ^= pawn_rank_bit(to, colour);
    } else {
        board->piece_list[colour][index] = to;
    }

    if (Update) {
        int kind = PieceTo12[piece];
        int from64 = SquareTo64[from];
        int to64 = SquareTo64[to];
        board->pst_opening += Pst[kind][to64][PstOpening] - Pst[kind][from64][PstOpening];
        board->pst_endgame += Pst[kind][to64][PstEndgame] - Pst[kind][from64][PstEndgame];
        std::uint64_t key = hash_piece_key(piece, from) ^ hash_piece_key(piece, to);
        board->full_key ^= key;
        if (piece_is_pawn(piece)) board->pawn_only_key ^= key;
    }
}

// Castling moves the king and the rook at once. Their squares may overlap (in Chess960 the king
// may land where its rook stood, or stand still), so both men are lifted before either is set
// down; each keeps its list index. Undone by the same call with the squares swapped.
template <bool Update>
void castle_pieces(board_t* board, int king_from, int king_to, int rook_from, int rook_to) {
    const int king = board->contents[king_from];
    const int rook = board->contents[rook_from];
    const int colour = piece_colour(king);
    const int king_index = board->list_index[king_from];
    const int rook_index = board->list_index[rook_from];

    board->contents[king_from] = Vacant;
    board->contents[rook_from] = Vacant;
    board->list_index[king_from] = -1;
    board->list_index[rook_from] = -1;
    board->contents[king_to] = king;
    board->contents[rook_to] = rook;
    board->list_index[king_to] = king_index;
    board->list_index[rook_to] = rook_index;
    board->piece_list[colour][king_index] = king_to;
    board->piece_list[colour][rook_index] = rook_to;
    // XOR works whatever the overlap: a square both left and reached flips twice.
    const std::uint64_t king_bits =
        (std::uint64_t{1} << SquareTo64[king_from]) ^ (std::uint64_t{1} << SquareTo64[king_to]);
    const std::uint64_t rook_bits =
        (std::uint64_t{1} << SquareTo64[rook_from]) ^ (std::uint64_t{1} << SquareTo64[rook_to]);
    board->piece_bits[PieceTo12[king]] ^= king_bits;
    board->piece_bits[PieceTo12[rook]] ^= rook_bits;
    board->colour_bits[colour] ^= king_bits ^ rook_bits;

    if (Update) {
        const int moves[2][3] = {{PieceTo12[king], king_from, king_to},
                                 {PieceTo12[rook], rook_from, rook_to}};
        for (const auto& m : moves) {
            const int from64 = SquareTo64[m[1]];
            const int to64 = SquareTo64[m[2]];
            board->pst_opening += Pst[m[0]][to64][PstOpening] - Pst[m[0]][from64][PstOpening];
            board->pst_endgame += Pst[m[0]][to64][PstEndgame] - Pst[m[0]][from64][PstEndgame];
        }
        board->full_key ^= hash_piece_key(king, king_from) ^ hash_piece_key(king, king_to) ^
                           hash_piece_key(rook, rook_from) ^ hash_piece_key(rook, rook_to);
    }
}

// The castling rights a move ends on a Chess960 board: both of its colour's when the king moves,
// and a rook's own right when the rook leaves its square or is taken there.
int castle_rights_lost_960(const board_t* board, int from, int to, int piece) {
    int lost = 0;
    if (piece_is_king(piece)) lost |= piece_colour(piece) == White ? 3 : 12;
    for (int i = 0; i < 4; i++) {
        const int rook = board->castle_rook[i];
        if (rook == from || rook == to) lost |= 1 << i;
    }
    return board->castle_rights & lost;
}

}  // namespace

void move_do_init() {
    for (int i = 0; i < 256; i++) CastleKeep[i] = 15;
    CastleKeep[A1] &= ~WhiteQueenSide;
    CastleKeep[E1] &= ~(WhiteKingSide | WhiteQueenSide);
    CastleKeep[H1] &= ~WhiteKingSide;
    CastleKeep[A8] &= ~BlackQueenSide;
    CastleKeep[E8] &= ~(BlackKingSide | BlackQueenSide);
    CastleKeep[H8] &= ~BlackKingSide;
}

void move_do(board_t* board, int move, undo_t* undo) {
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->contents[from];
    int me = board->side_to_move;
    int opp = me ^ 1;

    undo->had_capture = false;
    std::memcpy(&undo->saved_side, &board->side_to_move, StateBytes);

    push_key(board);

    board->side_to_move = opp;
    board->full_key ^= Random64[RandomTurn];

    if (board->castle_rights != 0) {
        const int lost = board->chess960
                             ? castle_rights_lost_960(board, from, to, piece)
                             : board->castle_rights & ~(CastleKeep[from] & CastleKeep[to]);
        board->full_key ^= Castle64[lost];
        board->castle_rights ^= lost;
    }

    if (board->en_passant != NoSquare) {
        board->full_key ^= hash_ep_key(board->en_passant);
        board->en_passant = NoSquare;
    }

    if (piece_is_pawn(piece)) {
        // The en-passant square is kept only when an enemy pawn could use it, so that the key
        // carries it exactly when the capture is possible.
        int delta = to - from;
        int enemy_pawn = PawnMake[opp];
        if ((delta == 32 || delta == -32) &&
            (board->contents[to - 1] == enemy_pawn || board->contents[to + 1] == enemy_pawn)) {
            board->en_passant = (from + to) / 2;
            board->full_key ^= hash_ep_key(to);
        }
        board->halfmove_clock = 0;
    } else {
        board->halfmove_clock++;
    }

    board->last_capture_to = NoSquare;

    int kind = move_kind(move);
    int capture_square = kind == KindEnPassant ? (to ^ 16) : to;
    int captured = kind == KindCastle ? Vacant : board->contents[capture_square];
    if (captured != Vacant) {
        undo->had_capture = true;
        undo->taken_square = capture_square;
        undo->taken_piece = captured;
        undo->taken_index = board->list_index[capture_square];
        remove_piece<true>(board, capture_square, captured);
        board->halfmove_clock = 0;
        board->last_capture_to = to;
    }

    if (kind == KindPromote) {
        undo->pawn_index = board->list_index[from];
        remove_piece<true>(board, from, piece);
        int promoted = move_promote(move);
        // Behind every man of the same or a stronger kind: raw codes order the kinds.
        const int* list = board->piece_list[me];
        int pos = board->piece_count[me];
        while (pos > 0 && board->contents[list[pos - 1]] < promoted) pos--;
        add_piece<true>(board, to, promoted, pos);
        board->last_capture_to = to;
    } else if (kind == KindCastle) {
        castle_pieces<true>(board, from, move_castle_king_to(move),
                            move_castle_rook_from(move, board), move_castle_rook_to(move));
    } else {
        move_piece<true>(board, from, to, piece);
    }
}

std::uint64_t move_do_key(const board_t* board, int move) {
    const int from = move_from(move);
    const int to = move_to(move);
    const int piece = board->contents[from];
    const int opp = board->side_to_move ^ 1;
    std::uint64_t key = board->full_key ^ Random64[RandomTurn];

    if (board->castle_rights != 0) {
        const int lost = board->chess960
                             ? castle_rights_lost_960(board, from, to, piece)
                             : board->castle_rights & ~(CastleKeep[from] & CastleKeep[to]);
        key ^= Castle64[lost];
    }
    if (board->en_passant != NoSquare) key ^= hash_ep_key(board->en_passant);

    const int kind = move_kind(move);
    if (kind == KindCastle) {
        const int rook_from = move_castle_rook_from(move, board);
        const int rook = board->contents[rook_from];
        return key ^ hash_piece_key(piece, from) ^
               hash_piece_key(piece, move_castle_king_to(move)) ^ hash_piece_key(rook, rook_from) ^
               hash_piece_key(rook, move_castle_rook_to(move));
    }

    if (piece_is_pawn(piece)) {
        const int delta = to - from;
        const int enemy_pawn = PawnMake[opp];
        if ((delta == 32 || delta == -32) &&
            (board->contents[to - 1] == enemy_pawn || board->contents[to + 1] == enemy_pawn)) {
            key ^= hash_ep_key(to);
        }
    }
    const int capture_square = kind == KindEnPassant ? (to ^ 16) : to;
    const int captured = board->contents[capture_square];
    if (captured != Vacant) key ^= hash_piece_key(captured, capture_square);
    const int arriving = kind == KindPromote ? move_promote(move) : piece;
    return key ^ hash_piece_key(piece, from) ^ hash_piece_key(arriving, to);
}

std::uint64_t move_do_null_key(const board_t* board) {
    std::uint64_t key = board->full_key ^ Random64[RandomTurn];
    if (board->en_passant != NoSquare) key ^= hash_ep_key(board->en_passant);
    return key;
}

void move_undo(board_t* board, int move, const undo_t* undo) {
    int from = move_from(move);
    int to = move_to(move);
    int piece = board->contents[to];
    int me = undo->saved_side;
    int kind = move_kind(move);

    if (kind == KindPromote) {
        remove_piece<false>(board, to, piece);
        add_piece<false>(board, from, PawnMake[me], undo->pawn_index);
    } else if (kind == KindCastle) {
        castle_pieces<false>(board, move_castle_king_to(move), from, move_castle_rook_to(move),
                             move_castle_rook_from(move, board));
    } else {
        move_piece<false>(board, to, from, piece);
    }

    if (undo->had_capture) {
        add_piece<false>(board, undo->taken_square, undo->taken_piece, undo->taken_index);
    }

    std::memcpy(&board->side_to_move, &undo->saved_side, StateBytes);

    pop_key(board);
}

void move_do_null(board_t* board, undo_t* undo) {
    undo->saved_side = board->side_to_move;
    undo->saved_en_passant = board->en_passant;
    undo->saved_clock = board->halfmove_clock;
    undo->saved_last_capture = board->last_capture_to;
    undo->saved_full_key = board->full_key;

    push_key(board);

    board->side_to_move ^= 1;
    board->full_key ^= Random64[RandomTurn];

    if (board->en_passant != NoSquare) {
        board->full_key ^= hash_ep_key(board->en_passant);
        board->en_passant = NoSquare;
    }

    // The clock restarts, so the repetition test never looks back across a null move.
    board->halfmove_clock = 0;
    board->last_capture_to = NoSquare;
}

void move_undo_null(board_t* board, const undo_t* undo) {
    board->side_to_move = undo->saved_side;
    board->en_passant = undo->saved_en_passant;
    board->halfmove_clock = undo->saved_clock;
    board->last_capture_to = undo->saved_last_capture;
    board->full_key = undo->saved_full_key;
    pop_key(board);
}

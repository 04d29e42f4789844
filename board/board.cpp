#include "board/board.h"

#include <cstring>

#include "base/util.h"
#include "board/attack.h"
#include "board/hash.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/square.h"

// Most men a side may have, and most of them that may be pawns.
static constexpr int MaxMen = 16;
static constexpr int MaxPawns = 8;

// The repetition test looks back at most as far as the halfmove clock, and a clock above 100 is
// a draw before it looks at all, so set-up never needs more than 100 placeholder keys.
static constexpr int MaxSetupHistory = 100;

void (*BoardWarningHook)(const char* text) = nullptr;

[[noreturn]] static void illegal_position() {
    my_fatal("board_init_list(): illegal position\n");
}

bool board_is_ok(const board_t* board) {
    return board != nullptr;
}

static int pawn_rank_bit(int square, int colour);

const char* board_inconsistency(const board_t* board) {
    if (!piece_colour_is_ok(board->side_to_move)) return "the side to move is a colour";

    // Everything the squares say, counted from the squares alone.
    int men = 0;
    int kinds[12] = {};
    int material[2] = {};
    int ranks[2][16] = {};
    int opening = 0, endgame = 0;
    std::uint64_t piece_bits[12] = {};
    std::uint64_t colour_bits[2] = {};
    for (int square = 0; square < 256; square++) {
        const int piece = board->contents[square];
        if (!square_is_ok(square)) {
            if (piece != OffBoard) return "the margin squares hold OffBoard";
            if (board->list_index[square] != -1) return "list_index is -1 off the board";
            continue;
        }
        if (piece == Vacant) {
            if (board->list_index[square] != -1) return "list_index is -1 on empty squares";
            continue;
        }
        if (!piece_is_ok(piece)) return "every occupied square holds a piece";
        const int colour = piece_colour(piece);
        const int index = board->list_index[square];
        const bool pawn = piece_is_pawn(piece);
        const int count = pawn ? board->pawn_count[colour] : board->piece_count[colour];
        const int* list = pawn ? board->pawn_list[colour] : board->piece_list[colour];
        if (index < 0 || index >= count || list[index] != square) {
            return "each man's list_index points at its square in its list";
        }
        men++;
        kinds[PieceTo12[piece]]++;
        if (!piece_is_king(piece)) material[colour] += ValuePiece[piece];
        if (pawn) ranks[colour][square_file(square)] |= pawn_rank_bit(square, colour);
        opening += Pst[PieceTo12[piece]][SquareTo64[square]][PstOpening];
        endgame += Pst[PieceTo12[piece]][SquareTo64[square]][PstEndgame];
        piece_bits[PieceTo12[piece]] |= std::uint64_t{1} << SquareTo64[square];
        colour_bits[colour] |= std::uint64_t{1} << SquareTo64[square];
    }

    // The lists: each entry a man of its colour and kind whose list_index names the entry, the
    // king first and the other pieces strongest first, ended by NoSquare; with the check above
    // this makes the lists and the squares the same set of men.
    for (int colour = White; colour <= Black; colour++) {
        const int pieces = board->piece_count[colour];
        const int pawns = board->pawn_count[colour];
        if (pieces < 1 || pieces > MaxMen || pawns < 0 || pawns > MaxPawns ||
            pieces + pawns > MaxMen) {
            return "piece and pawn counts lie in range";
        }
        for (int i = 0; i < pieces; i++) {
            const int square = board->piece_list[colour][i];
            if (!square_is_ok(square)) return "piece list entries are board squares";
            const int piece = board->contents[square];
            if (piece == Vacant || !piece_is_ok(piece) || piece_colour(piece) != colour ||
                piece_is_pawn(piece) || board->list_index[square] != i) {
                return "the piece list holds its colour's pieces at their list_index";
            }
            if (piece_is_king(piece) != (i == 0)) return "the king is first in its list";
            if (i >= 2 &&
                PieceOrder[piece] > PieceOrder[board->contents[board->piece_list[colour][i - 1]]]) {
                return "pieces stay in strongest-first order";
            }
        }
        if (board->piece_list[colour][pieces] != NoSquare)
            return "the piece list ends with NoSquare";
        for (int i = 0; i < pawns; i++) {
            const int square = board->pawn_list[colour][i];
            if (!square_is_ok(square) || board->contents[square] != PawnMake[colour] ||
                board->list_index[square] != i) {
                return "the pawn list holds its colour's pawns at their list_index";
            }
        }
        if (board->pawn_list[colour][pawns] != NoSquare) return "the pawn list ends with NoSquare";
        if (board->material_sum[colour] != material[colour]) return "material_sum = sum of the men";
        for (int file = 0; file < 16; file++) {
            if (board->pawn_ranks[colour][file] != ranks[colour][file]) {
                return "pawn_ranks = ranks of the pawns";
            }
        }
        if (board->colour_bits[colour] != colour_bits[colour])
            return "colour_bits = the men's squares";
    }
    if (board->man_count != men) return "man_count = men on the squares";
    for (int k = 0; k < 12; k++) {
        if (board->kind_count[k] != kinds[k]) return "kind_count = men of each kind";
        if (board->piece_bits[k] != piece_bits[k]) return "piece_bits = the squares of each kind";
    }
    if (board->pst_opening != opening || board->pst_endgame != endgame) {
        return "piece-square sums = sums over the squares";
    }
    if (board->full_key != hash_key(board)) return "full_key = key from scratch";
    if (board->pawn_only_key != hash_pawn_key(board)) return "pawn_only_key = key from scratch";
    if (board->material_sig != hash_material_key(board)) {
        return "material_sig = signature from scratch";
    }
    if (board->key_stack_size < 0 || board->key_stack_size > KeyHistorySize) {
        return "key_stack_size lies in the key history";
    }
    return nullptr;
}

bool board_is_consistent(const board_t* board) {
    return board_inconsistency(board) == nullptr;
}

void board_check(const board_t* board, const char* file, int line) {
    const char* rule = board_inconsistency(board);
    if (rule != nullptr)
        my_fatal("osprel_check(): board rule \"%s\" broken at %s:%d\n", rule, file, line);
}

void board_clear(board_t* board) {
    for (int s = 0; s < 256; s++) board->contents[s] = OffBoard;
    for (int i = 0; i < 64; i++) board->contents[SquareFrom64[i]] = Vacant;
    board->side_to_move = NoColour;
    board->castle_rights = 0;
    for (int i = 0; i < 4; i++) board->castle_rook[i] = NoSquare;
    board->chess960 = 0;
    board->en_passant = NoSquare;
    board->halfmove_clock = 0;
    board->state_pad = 0;
}

void board_copy(board_t* dst, const board_t* src) {
    std::memcpy(dst, src, sizeof(board_t));
}

// Bit of the pawn's rank in pawn_ranks: rank r counted from the pawn's own side gives bit r - 1.
static int pawn_rank_bit(int square, int colour) {
    return 1 << ((square_rank(square) ^ RankMask[colour]) - Rank1);
}

// Orders a colour's piece list king, queens, rooks, bishops, knights. The insertion sort is
// stable, so men of one kind keep their a1..h8 scan order.
static void sort_piece_list(board_t* board, int colour) {
    int* list = board->piece_list[colour];
    int count = board->piece_count[colour];
    for (int i = 1; i < count; i++) {
        int square = list[i];
        int order = PieceOrder[board->contents[square]];
        int j = i;
        while (j > 0 && PieceOrder[board->contents[list[j - 1]]] < order) {
            list[j] = list[j - 1];
            board->list_index[list[j]] = j;
            j--;
        }
        list[j] = square;
        board->list_index[square] = j;
    }
}

static void init_colour(board_t* board, int colour) {
    const int flag = piece_colour_flag(colour);
    board->material_sum[colour] = 0;

    // Pieces (king included), in scan order.
    int count = 0;
    for (int i = 0; i < 64; i++) {
        int square = SquareFrom64[i];
        int piece = board->contents[square];
        if (piece == Vacant) continue;
        if (!piece_is_ok(piece)) illegal_position();
        if ((piece & flag) == 0 || piece_is_pawn(piece)) continue;
        if (count >= MaxMen) illegal_position();
        board->piece_list[colour][count] = square;
        board->list_index[square] = count;
        count++;
        board->man_count++;
        board->kind_count[PieceTo12[piece]]++;
        if (!piece_is_king(piece)) board->material_sum[colour] += ValuePiece[piece];
    }
    if (board->kind_count[colour == White ? WhiteKing12 : BlackKing12] != 1) illegal_position();
    // Not an error: the text is printed and set-up goes on.
    if (board->kind_count[WhiteBishop12] >= 10 && BoardWarningHook != nullptr) {
        BoardWarningHook("illegal position!");
    }
    board->piece_list[colour][count] = NoSquare;
    board->piece_count[colour] = count;
    sort_piece_list(board, colour);

    // Pawns, in scan order.
    for (int file = 0; file < 16; file++) board->pawn_ranks[colour][file] = 0;
    int pawns = 0;
    for (int i = 0; i < 64; i++) {
        int square = SquareFrom64[i];
        int piece = board->contents[square];
        if (piece != PawnMake[colour]) continue;
        if (pawns >= MaxPawns || SquareIsPromote[square]) illegal_position();
        board->pawn_list[colour][pawns] = square;
        board->list_index[square] = pawns;
        pawns++;
        board->man_count++;
        board->kind_count[PieceTo12[piece]]++;
        board->pawn_ranks[colour][square_file(square)] ^= pawn_rank_bit(square, colour);
        board->material_sum[colour] += ValuePiece[piece];
    }
    board->pawn_list[colour][pawns] = NoSquare;
    board->pawn_count[colour] = pawns;
    if (count + pawns > MaxMen) illegal_position();
}

// Sum of one stage of the piece-square values over every man in the lists.
static int pst_sum(const board_t* board, int stage) {
    int sum = 0;
    for (int colour = White; colour <= Black; colour++) {
        for (const int* s = board->piece_list[colour]; *s != NoSquare; s++) {
            sum += Pst[PieceTo12[board->contents[*s]]][SquareTo64[*s]][stage];
        }
        for (const int* s = board->pawn_list[colour]; *s != NoSquare; s++) {
            sum += Pst[PieceTo12[board->contents[*s]]][SquareTo64[*s]][stage];
        }
    }
    return sum;
}

int board_opening(const board_t* board) {
    return pst_sum(board, PstOpening);
}
int board_endgame(const board_t* board) {
    return pst_sum(board, PstEndgame);
}

void board_init_list(board_t* board) {
    // Without a side to move there is no position (and no opponent to index).
    if (!piece_colour_is_ok(board->side_to_move)) illegal_position();

    for (int s = 0; s < 256; s++) board->list_index[s] = -1;
    board->man_count = 0;
    for (int k = 0; k < 16; k++) board->kind_count[k] = 0;

    init_colour(board, White);
    init_colour(board, Black);

    for (int k = 0; k < 12; k++) board->piece_bits[k] = 0;
    board->colour_bits[White] = board->colour_bits[Black] = 0;
    for (int i = 0; i < 64; i++) {
        const int piece = board->contents[SquareFrom64[i]];
        if (piece == Vacant) continue;
        board->piece_bits[PieceTo12[piece]] |= std::uint64_t{1} << i;
        board->colour_bits[piece_colour(piece)] |= std::uint64_t{1} << i;
    }

    board->last_capture_to = NoSquare;
    board->pst_opening = board_opening(board);
    board->pst_endgame = board_endgame(board);

    // Placeholder keys, one per ply the clock claims, so the repetition test can look back that
    // far without matching anything from before the set-up.
    int history = board->halfmove_clock;
    if (history < 0) history = 0;
    if (history > MaxSetupHistory) history = MaxSetupHistory;
    for (int i = 0; i < history; i++) board->key_history[i] = 0;
    board->key_stack_size = history;

    board->full_key = hash_key(board);
    board->pawn_only_key = hash_pawn_key(board);
    board->material_sig = hash_material_key(board);

    // The side that has just moved may not have left its king attacked.
    int opp = piece_colour_opp(board->side_to_move);
    if (is_attacked(board, board->piece_list[opp][0], board->side_to_move)) illegal_position();
}

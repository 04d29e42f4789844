#include "board/fen.h"

#include <cstdio>
#include <cstring>

#include "base/util.h"
#include "board/piece.h"
#include "board/square.h"

const char StartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A halfmove clock above 100 is a draw already; larger values are held here so that the clock
// cannot overflow as moves are played and its text always fits the FEN buffer.
static constexpr int MaxClock = 999999;

[[noreturn]] static void bad_fen(int pos) {
    my_fatal("board_from_fen(): bad FEN (pos=%d)\n", pos);
}

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The man on both home squares, as castling with the right needs.
static bool at_home(const board_t* board, int king, int king_square, int rook, int rook_square) {
    return board->contents[king_square] == king && board->contents[rook_square] == rook;
}

static void add_right(board_t* board, int index, int rook) {
    board->castle_rights |= 1 << index;
    board->castle_rook[index] = rook;
}

// The square of the king of colour on its first rank, or NoSquare.
static int first_rank_king(const board_t* board, int colour) {
    const int rank = colour == White ? Rank1 : Rank8;
    for (int file = FileA; file <= FileH; file++) {
        if (board->contents[square_make(file, rank)] == (KingBit | piece_colour_flag(colour))) {
            return square_make(file, rank);
        }
    }
    return NoSquare;
}

// One letter of a Chess960 castling field. False for a character that is no castling letter;
// a letter whose king or rook is missing is dropped.
static bool castle_960_letter(board_t* board, char c) {
    const bool white = (c >= 'A' && c <= 'Z');
    const int colour = white ? White : Black;
    const char lower = static_cast<char>(white ? c - 'A' + 'a' : c);
    if (!(lower == 'k' || lower == 'q' || (lower >= 'a' && lower <= 'h'))) return false;
    const int king = first_rank_king(board, colour);
    if (king == NoSquare) return true;
    const int rook_piece = RookBit | piece_colour_flag(colour);
    const int rank = square_rank(king);
    int rook = NoSquare;
    if (lower == 'k') {
        for (int file = FileH; file > square_file(king) && rook == NoSquare; file--) {
            if (board->contents[square_make(file, rank)] == rook_piece)
                rook = square_make(file, rank);
        }
    } else if (lower == 'q') {
        for (int file = FileA; file < square_file(king) && rook == NoSquare; file++) {
            if (board->contents[square_make(file, rank)] == rook_piece)
                rook = square_make(file, rank);
        }
    } else {
        const int square = square_make(file_from_char(lower), rank);
        if (square != king && board->contents[square] == rook_piece) rook = square;
    }
    if (rook == NoSquare) return true;
    const int index = 2 * colour + (rook > king ? 0 : 1);
    // Two letters for one wing: the first one stands.
    if ((board->castle_rights & (1 << index)) == 0) add_right(board, index, rook);
    return true;
}

void board_from_fen(board_t* board, const char* fen, bool chess960) {
    board_clear(board);
    board->chess960 = chess960 ? 1 : 0;

    // Placement, rank 8 first. Every test below fails on the terminating NUL, so reading never
    // goes past the end of the text.
    int p = 0;
    for (int rank = Rank8; rank >= Rank1; rank--) {
        int file = FileA;
        while (file <= FileH) {
            char c = fen[p];
            if (c >= '1' && c <= '8') {
                int run = c - '0';
                if (file + run > FileH + 1) bad_fen(p);
                for (int i = 0; i < run; i++) board->contents[square_make(file++, rank)] = Vacant;
            } else {
                int piece = piece_from_char(c);
                if (piece == 0) bad_fen(p);
                board->contents[square_make(file++, rank)] = piece;
            }
            p++;
        }
        if (rank > Rank1) {
            if (fen[p] != '/') bad_fen(p);
            p++;
        }
    }
    if (fen[p] != ' ') bad_fen(p);

    // Side to move.
    if (fen[p + 1] == 'w') {
        board->side_to_move = White;
    } else if (fen[p + 1] == 'b') {
        board->side_to_move = Black;
    } else {
        bad_fen(p + 1);
    }
    if (fen[p + 2] != ' ') bad_fen(p + 2);
    p += 3;

    // Castling: '-' or any of K, Q, k, q in that order. A right is kept only when its king and
    // rook are on their home squares.
    if (fen[p] == '-') {
        p++;
    } else if (chess960) {
        while (fen[p] != ' ' && fen[p] != '\0') {
            if (!castle_960_letter(board, fen[p])) bad_fen(p);
            p++;
        }
    } else {
        if (fen[p] == 'K') {
            if (at_home(board, WhiteKing, E1, WhiteRook, H1)) add_right(board, 0, H1);
            p++;
        }
        if (fen[p] == 'Q') {
            if (at_home(board, WhiteKing, E1, WhiteRook, A1)) add_right(board, 1, A1);
            p++;
        }
        if (fen[p] == 'k') {
            if (at_home(board, BlackKing, E8, BlackRook, H8)) add_right(board, 2, H8);
            p++;
        }
        if (fen[p] == 'q') {
            if (at_home(board, BlackKing, E8, BlackRook, A8)) add_right(board, 3, A8);
            p++;
        }
    }
    if (fen[p] != ' ') bad_fen(p);
    p++;

    // En passant. The square is kept only when a capture there is possible at all: it is empty,
    // the pawn that has just double-stepped stands beyond it, and a pawn of the side to move
    // stands beside that pawn.
    if (fen[p] == '-') {
        p++;
    } else {
        if (fen[p] < 'a' || fen[p] > 'h') bad_fen(p);
        int file = file_from_char(fen[p]);
        p++;
        int me = board->side_to_move;
        if (fen[p] != (me == White ? '6' : '3')) bad_fen(p);
        int square = square_make(file, rank_from_char(fen[p]));
        p++;
        int pawn = square ^ 16;
        int mine = PawnMake[me];
        if (board->contents[square] == Vacant &&
            board->contents[pawn] == PawnMake[piece_colour_opp(me)] &&
            (board->contents[pawn - 1] == mine || board->contents[pawn + 1] == mine)) {
            board->en_passant = square;
        }
    }

    // Halfmove clock; the move number and anything after it are ignored.
    if (fen[p] == ' ' && is_digit(fen[p + 1])) {
        int clock = 0;
        for (p++; is_digit(fen[p]); p++) {
            clock = clock * 10 + (fen[p] - '0');
            if (clock > MaxClock) clock = MaxClock;
        }
        board->halfmove_clock = clock;
    }

    board_init_list(board);
}

// The X-FEN letter of a castling right: K or Q (k or q) when its rook is the outermost one of
// its colour on that side of the king, which is always so in standard chess, else the rook's
// file letter.
static char castle_letter(const board_t* board, int index) {
    const bool white = index < 2;
    const bool king_side = (index & 1) == 0;
    const int rook = board->castle_rook[index];
    const char plain = king_side ? 'k' : 'q';
    char letter = plain;
    if (board->chess960) {
        const int piece = board->contents[rook];
        for (int s = rook + (king_side ? 1 : -1); board->contents[s] != OffBoard;
             s += king_side ? 1 : -1) {
            if (board->contents[s] == piece)
                letter = static_cast<char>(file_to_char(square_file(rook)));
        }
    }
    return static_cast<char>(white ? letter - 'a' + 'A' : letter);
}

bool fen_is_chess960(const char* fen) {
    // The castling field: the third space-separated field.
    const char* p = fen;
    for (int spaces = 0; spaces < 2; p++) {
        if (*p == '\0') return false;
        if (*p == ' ') spaces++;
    }
    bool named_kq = false;
    for (const char* c = p; *c != ' ' && *c != '\0'; c++) {
        if ((*c >= 'a' && *c <= 'h') || (*c >= 'A' && *c <= 'H')) return true;
        if (*c == 'K' || *c == 'Q' || *c == 'k' || *c == 'q') named_kq = true;
    }
    if (!named_kq) return false;
    // K, Q, k, q: Chess960 when a right read so has its king or rook off the standard squares.
    board_t board;
    board_from_fen(&board, fen, true);
    constexpr int Standard[4] = {H1, A1, H8, A8};
    for (int index = 0; index < 4; index++) {
        if ((board.castle_rights & (1 << index)) == 0) continue;
        const int king = board.piece_list[index / 2][0];
        if (board.castle_rook[index] != Standard[index] || king != (index < 2 ? E1 : E8)) {
            return true;
        }
    }
    return false;
}

bool board_to_fen(const board_t* board, char* buffer, int size) {
    if (buffer == nullptr || size < FenBufferSize) return false;

    char text[160];
    int n = 0;
    for (int rank = Rank8; rank >= Rank1; rank--) {
        int empty = 0;
        for (int file = FileA; file <= FileH; file++) {
            int piece = board->contents[square_make(file, rank)];
            if (piece == Vacant) {
                empty++;
                continue;
            }
            if (empty > 0) text[n++] = static_cast<char>('0' + empty);
            empty = 0;
            text[n++] = piece_is_ok(piece) ? static_cast<char>(piece_to_char(piece)) : '?';
        }
        if (empty > 0) text[n++] = static_cast<char>('0' + empty);
        text[n++] = rank > Rank1 ? '/' : ' ';
    }

    text[n++] = board->side_to_move == Black ? 'b' : 'w';
    text[n++] = ' ';

    if ((board->castle_rights & 15) == 0) text[n++] = '-';
    for (int index = 0; index < 4; index++) {
        if ((board->castle_rights & (1 << index)) != 0) {
            text[n++] = castle_letter(board, index);
        }
    }
    text[n++] = ' ';

    if (board->en_passant != NoSquare && square_is_ok(board->en_passant)) {
        square_to_string(board->en_passant, &text[n], 3);
        n += 2;
    } else {
        text[n++] = '-';
    }
    text[n++] = ' ';

    int written = std::snprintf(&text[n], sizeof(text) - static_cast<std::size_t>(n), "%d 1",
                                board->halfmove_clock);
    if (written < 0 || n + written + 1 > size) return false;
    std::memcpy(buffer, text, static_cast<std::size_t>(n + written + 1));
    return true;
}

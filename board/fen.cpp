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

void board_from_fen(board_t* board, const char* fen) {
    board_clear(board);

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
    } else {
        if (fen[p] == 'K') {
            if (at_home(board, WhiteKing, E1, WhiteRook, H1)) board->castle_rights |= WhiteKingSide;
            p++;
        }
        if (fen[p] == 'Q') {
            if (at_home(board, WhiteKing, E1, WhiteRook, A1))
                board->castle_rights |= WhiteQueenSide;
            p++;
        }
        if (fen[p] == 'k') {
            if (at_home(board, BlackKing, E8, BlackRook, H8)) board->castle_rights |= BlackKingSide;
            p++;
        }
        if (fen[p] == 'q') {
            if (at_home(board, BlackKing, E8, BlackRook, A8))
                board->castle_rights |= BlackQueenSide;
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
            board->contents[pawn] == PawnMake[colour_opp(me)] &&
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
    if ((board->castle_rights & WhiteKingSide) != 0) text[n++] = 'K';
    if ((board->castle_rights & WhiteQueenSide) != 0) text[n++] = 'Q';
    if ((board->castle_rights & BlackKingSide) != 0) text[n++] = 'k';
    if ((board->castle_rights & BlackQueenSide) != 0) text[n++] = 'q';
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

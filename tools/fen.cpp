// osprel-tool fen FEN [MOVE ...]: sets a position up, plays coordinate moves on it with the
// engine's own move making, prints the board and ends with the FEN of the result, so that a
// script can compare the engine's idea of a game with another program's.
#include "board/fen.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_legal.h"
#include "tools/tool.h"

namespace {

bool all_digits(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; text++) {
        if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

// Whether text can be field number index (1 = side, 2 = castling, 3 = en passant, 4 = clock,
// 5 = move number) of a FEN. No coordinate move looks like any of them.
bool is_fen_field(const char* text, int index) {
    switch (index) {
        case 1:
            return std::strcmp(text, "w") == 0 || std::strcmp(text, "b") == 0;
        case 2:
            return std::strcmp(text, "-") == 0 ||
                   std::strspn(text, "KQkqABCDEFGHabcdefgh") == std::strlen(text);
        case 3:
            return std::strcmp(text, "-") == 0 ||
                   (std::strlen(text) == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' &&
                    text[1] <= '8');
        default:
            return all_digits(text);
    }
}

void print_board(const board_t& board) {
    for (int rank = Rank8; rank >= Rank1; rank--) {
        std::printf("  %c ", rank_to_char(rank));
        for (int file = FileA; file <= FileH; file++) {
            int piece = board.contents[square_make(file, rank)];
            std::printf(" %c", piece == Vacant ? '.' : piece_to_char(piece));
        }
        std::printf("\n");
    }
    std::printf("     a b c d e f g h\n");
    char ep[3] = "-";
    if (board.en_passant != NoSquare) square_to_string(board.en_passant, ep, sizeof ep);
    std::printf("side %s, castling rights %d, en passant %s, halfmove clock %d\n",
                board.side_to_move == White ? "white" : "black", board.castle_rights, ep,
                board.halfmove_clock);
    std::printf("key %016" PRIX64 "\n", board.full_key);
}

int fen_command(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: osprel-tool fen FEN|startpos [MOVE ...]\n");
        return 2;
    }

    // The FEN comes as one argument, as its separate fields, or as the word startpos.
    std::string fen;
    int next = 2;
    if (std::strcmp(argv[1], "startpos") == 0) {
        fen = StartFen;
    } else {
        fen = argv[1];
        if (std::strchr(argv[1], ' ') == nullptr) {
            for (int field = 1; field <= 5 && next < argc && is_fen_field(argv[next], field);
                 field++) {
                fen += ' ';
                fen += argv[next++];
            }
        }
    }

    board_t board;
    tool_board_from_fen(&board, fen.c_str(), false);

    int status = 0;
    for (int i = next; i < argc; i++) {
        const char* text = argv[i];
        int ply = i - next + 1;
        int move = move_from_string(text, &board);
        if (move == NoMove) {
            std::printf("stopped at move %d \"%s\": not a move in coordinate notation\n", ply,
                        text);
            status = 1;
            break;
        }
        int piece = board.contents[move_from(move)];
        if (piece == Vacant || !piece_is_colour(piece, board.side_to_move)) {
            std::printf("stopped at move %d \"%s\": no %s man on its origin\n", ply, text,
                        board.side_to_move == White ? "white" : "black");
            status = 1;
            break;
        }
        // Move making trusts its caller, so only legal moves are played: anything else could
        // leave a board that no longer describes a position.
        list_t legal;
        gen_legal_moves(&legal, &board);
        if (!list_contain(&legal, move)) {
            std::printf("stopped at move %d \"%s\": not a legal move in this position\n", ply,
                        text);
            status = 1;
            break;
        }
        undo_t undo;
        move_do(&board, move, &undo);
    }

    print_board(board);
    char text[FenBufferSize];
    board_to_fen(&board, text, sizeof text);
    std::printf("fen %s\n", text);
    return status;
}

tool_command reg("fen", "FEN|startpos [MOVE ...]", fen_command);

}  // namespace

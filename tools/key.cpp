// osprel-tool key FEN: sets the position up as the engine would and shows what the board
// record derives from it, ending with the three keys on one line for scripts to read.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "tools/tool.h"

namespace {

void print_men(const board_t& board, int colour) {
    std::printf("%s material %d\n", colour == White ? "white" : "black",
                board.material_sum[colour]);
    std::printf("  pieces");
    // The walk stops at the NoSquare that ends the list, not at a count, so it relies on board
    // set-up having written that terminator. Men appear in list order, the king first.
    for (const int* s = board.piece_list[colour]; *s != NoSquare; s++) {
        char text[3];
        square_to_string(*s, text, sizeof text);
        std::printf(" %c%s", piece_to_char(board.contents[*s]), text);
    }
    std::printf("\n  pawns ");
    for (const int* s = board.pawn_list[colour]; *s != NoSquare; s++) {
        char text[3];
        square_to_string(*s, text, sizeof text);
        std::printf(" %s", text);
    }
    std::printf("\n");
}

int key_command(int argc, char** argv) {
    // The FEN may come as one argument or as its six fields.
    std::string fen;
    // Joining with single spaces makes six separate arguments equal to one quoted FEN. With no
    // arguments the loop does not run, and the empty string then selects the starting position.
    for (int i = 1; i < argc; i++) {
        if (i > 1) fen += ' ';
        fen += argv[i];
    }
    if (fen.empty()) fen = StartFen;

    board_t board;
    // Passing false does not rule out Chess960: the callee still detects it from the FEN, and then
    // prints a line of its own ahead of the board.
    tool_board_from_fen(&board, fen.c_str(), false);

    for (int rank = Rank8; rank >= Rank1; rank--) {
        std::printf("  %c ", rank_to_char(rank));
        for (int file = FileA; file <= FileH; file++) {
            int piece = board.contents[square_make(file, rank)];
            std::printf(" %c", piece == Vacant ? '.' : piece_to_char(piece));
        }
        std::printf("\n");
    }
    std::printf("     a b c d e f g h\n");

    char text[FenBufferSize];
    // Written back from the board, not echoed from the arguments, so it shows how the input was
    // understood.
    board_to_fen(&board, text, sizeof text);
    std::printf("fen %s\n", text);
    // Three bytes hold a file letter, a rank digit and the terminator; the dash stays when there
    // is no en-passant square.
    char ep[3] = "-";
    if (board.en_passant != NoSquare) square_to_string(board.en_passant, ep, sizeof ep);
    std::printf("side %s, castling rights %d, en passant %s, halfmove clock %d\n",
                board.side_to_move == White ? "white" : "black", board.castle_rights, ep,
                board.halfmove_clock);
    print_men(board, White);
    print_men(board, Black);
    std::printf("piece-square opening %d endgame %d\n", board.pst_opening, board.pst_endgame);
    // Zero padding gives each key sixteen digits, so 0x1A ends in 1A after fourteen zeros. Keep
    // this line last, since scripts read it there.
    std::printf("key %016" PRIX64 " pawn %016" PRIX64 " material %016" PRIX64 "\n", board.full_key,
                board.pawn_only_key, board.material_sig);
    return 0;
}

tool_command reg("key", "[FEN]", key_command);

}  // namespace

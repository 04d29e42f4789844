// osprel-tool see FEN MOVE: the static exchange value of a move.
#include "movegen/see.h"

#include <cstdio>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"
#include "tools/tool.h"

namespace {

int see_command(int argc, char** argv) {
    // argv[0] is the subcommand name, so the FEN has to arrive as one quoted argument.
    if (argc != 3) {
        std::fprintf(stderr, "usage: osprel-tool see FEN MOVE\n");
        return 2;
    }
    board_t board;
    board_from_fen(&board, argv[1]);
    const int move = move_from_string(argv[2], &board);
    // NoMove is tested first, so its origin square is never looked up.
    if (move == NoMove || !piece_is_colour(board.contents[move_from(move)], board.side_to_move)) {
        std::fprintf(stderr, "see: \"%s\" is not a move of the side to move\n", argv[2]);
        return 2;
    }
    const int mover = board.contents[move_from(move)];
    const int taken = move_capture(move, &board);
    std::printf("move %s: %c", argv[2], piece_to_char(mover));
    // A move that captures nothing prints the moving piece alone.
    if (taken != Vacant) std::printf(" takes %c", piece_to_char(taken));
    std::printf("\n");
    std::printf("see %d\n", see_move(move, &board));
    return 0;
}

// Constructed during static initialisation, which registers the command before main dispatches.
const tool_command Registered("see", "FEN MOVE", see_command);

}  // namespace

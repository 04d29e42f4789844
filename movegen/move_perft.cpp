/*
 * Walks the legal move tree depth first on one board, playing each move, recursing and taking it
 * back. The polled walk shares one record between its levels, so a stop seen deep down ends them
 * all.
 */
#include "movegen/move_perft.h"

#include "board/list.h"
#include "board/move_do.h"
#include "movegen/move_count.h"
#include "movegen/move_legal.h"

std::uint64_t move_perft_count(board_t* board, int depth) {
    if (depth <= 0) return 1;
    // Recursion ends here, so depth 0 is reached only when a caller passes it.
    if (depth == 1) return static_cast<std::uint64_t>(move_count_legal(board));
    list_t list;
    gen_legal_moves(&list, board);
    std::uint64_t nodes = 0;
    for (int i = 0; i < list.length; i++) {
        undo_t undo;
        move_do(board, list.moves[i], &undo);
        nodes += move_perft_count(board, depth - 1);
        move_undo(board, list.moves[i], &undo);
    }
    return nodes;
}

std::uint64_t move_perft_count_polled(board_t* board, int depth, perft_poll_t* poll) {
    if (depth <= 0) return 1;
    if (depth == 1) return static_cast<std::uint64_t>(move_count_legal(board));
    // Started at 256, the countdown reaches 0 on the 256th interior node.
    if (--poll->countdown <= 0) {
        poll->countdown = PerftPollNodes;
        if (poll->stop_now()) poll->stopped = true;
    }
    if (poll->stopped) return 0;
    list_t list;
    gen_legal_moves(&list, board);
    std::uint64_t nodes = 0;
    // The stop is tested between moves, after move_undo, so unwinding still restores the board.
    for (int i = 0; i < list.length && !poll->stopped; i++) {
        undo_t undo;
        move_do(board, list.moves[i], &undo);
        nodes += move_perft_count_polled(board, depth - 1, poll);
        move_undo(board, list.moves[i], &undo);
    }
    return nodes;
}

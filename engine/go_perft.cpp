// go perft over UCI: the leaf counts of the root moves, printed as Stockfish prints them.
#include "engine/go_perft.h"

#include <cstdint>

#include "base/io.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/pv.h"
#include "engine/event.h"
#include "engine/session.h"
#include "movegen/move_legal.h"
#include "movegen/move_perft.h"
#include "search/search.h"

namespace {

// The poll of go perft: serves the commands waiting on standard input, as a search's poll does
// (isready is answered, quit ends the process, go, position and setoption are refused while the
// count runs), and answers whether a stop has arrived.
bool perft_stop_seen() {
    event();
    return SearchInfo.stop_seen;
}

}  // namespace

// go perft N, printed as Stockfish prints it: "move: count" per root move, then the total. No
// line of play is longer than the engine's height limit, and a count that deep is refused.
// The count can be stopped: it then prints the root moves it has finished and an info string
// with the nodes counted so far, and no total.
void go_perft(int depth) {
    if (depth >= HeightLimit) {
        send("info string perft %d refused: the deepest count is perft %d", depth, HeightLimit - 1);
        return;
    }
    board_t board;
    board_copy(&board, &SearchInput.root_board);
    list_t list;
    gen_legal_moves(&list, &board);
    SearchInfo.stop_seen = false;
    session_begin_search(false);
    perft_poll_t poll = {perft_stop_seen, PerftPollNodes, false};
    std::uint64_t total = 0;
    int done = 0;
    for (; done < list.length && depth >= 1; done++) {
        const int move = list.moves[done];
        undo_t undo;
        move_do(&board, move, &undo);
        const std::uint64_t count = move_perft_count_polled(&board, depth - 1, &poll);
        move_undo(&board, move, &undo);
        total += count;
        if (poll.stopped) break;
        char text[8];
        move_to_string(move, text, sizeof text);
        send("%s: %llu", text, static_cast<unsigned long long>(count));
    }
    session_end_search();
    if (poll.stopped) {
        send("info string perft %d stopped after %d of %d root moves: %llu nodes counted", depth,
             done, list.length, static_cast<unsigned long long>(total));
        return;
    }
    if (depth < 1) total = 1;
    send("%s", "");
    send("Nodes searched: %llu", static_cast<unsigned long long>(total));
}

#include "engine/go.h"

#include <climits>

#include "base/io.h"
#include "base/option.h"
#include "board/list.h"
#include "board/move.h"
#include "book/book.h"
#include "engine/go_perft.h"
#include "engine/session.h"
#include "movegen/move_legal.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/timeman.h"
#include "search/trans.h"

namespace {

// Limited strength searches in a table of its own, emptied before every move, so that a move
// depends on the position and the setting only, not on what earlier searches left in the
// engine's table. Room for twice the budget's nodes: at most 4 MB, cleared in well under a
// millisecond.
trans StrengthTable;

// While it lives, the engine's table record holds the strength table's slots.
struct strength_table_use_t {
    bool active = false;
    void begin(std::int64_t budget) {
        trans_make_small(&StrengthTable, static_cast<std::uint32_t>(2 * budget));
        trans_swap(Trans, &StrengthTable);
        active = true;
    }
    ~strength_table_use_t() {
        if (active) trans_swap(Trans, &StrengthTable);
    }
};

}  // namespace

void go_limits(const go_command_t* command, int side_to_move, go_limits_t* limits) {
    limits->until_stop = command->infinite || command->ponder;
    limits->depth_capped = false;
    limits->depth_cap = 0;
    // A node limit of 0 or less (or a number that does not read) is none.
    limits->nodes_capped = command->nodes > 0;
    limits->node_cap = limits->nodes_capped ? command->nodes : 0;

    // Depth: the option, when set, overrides the command; a mate in n needs 2n - 1 plies.
    int depth = command->depth;
    if (option_int(OptSearchDepth) > 0) depth = option_int(OptSearchDepth);
    if (depth >= 0) {
        limits->depth_capped = true;
        limits->depth_cap = depth;
    } else if (command->mate >= 0) {
        long long plies = 2LL * command->mate - 1;
        limits->depth_capped = true;
        limits->depth_cap = plies > INT_MAX ? INT_MAX : static_cast<int>(plies);
    }

    // The clock of the side to move, under the time rules. A line with a clock, an increment or
    // a move time asks for a timed search even when none of them gives the side to move any time
    // (an interface sends only one side's clock, or a negative clock once a flag has fallen):
    // that is an empty clock, not a search until stop.
    double time = side_to_move == 1 ? command->btime : command->wtime;
    limits->no_clock =
        command->timed && time < 0.0 && command->movetime < 0.0 && option_int(OptSearchTime) <= 0;
    if (limits->no_clock) time = 0.0;
    timeman_limits(time, side_to_move == 1 ? command->binc : command->winc, command->movestogo,
                   command->movetime, limits);
}

void parse_go(const char* line) {
    go_command_t command;
    go_parse_read_words(line, &command);
    if (command.perft >= 0) {
        go_perft(command.perft);
        return;
    }

    search_clear();
    go_limits(&command, SearchInput.root_board.side_to_move, &SearchInput);
    if (SearchInput.no_clock) {
        send("info string no time on the clock of the side to move: searching as with 0 ms left");
    }

    // searchmoves: the root searches the listed moves that are legal here, each once.
    if (command.searchmove_count >= 0) {
        list_t legal;
        gen_legal_moves(&legal, &SearchInput.root_board);
        for (int i = 0; i < command.searchmove_count; i++) {
            const int move = move_from_string(command.searchmoves[i], &SearchInput.root_board);
            if (move != NoMove && list_contain(&legal, move) &&
                !list_contain(&SearchInput.search_moves, move)) {
                list_add(&SearchInput.search_moves, move);
            }
        }
        if (SearchInput.search_moves.length == 0 && legal.length > 0) {
            send("info string no move of searchmoves is legal here: searching every move");
        }
    }

    // Limited strength: a node budget per move and a choice among several lines.
    const int strength_spread = strength_limit();
    timeman_tune_poll();

    // A ponder or infinite search holds its bestmove until stop or ponderhit releases it.
    session_begin_search(command.ponder || command.infinite);
    // The opening book comes first, unless the engine ponders or searches until told to stop.
    int book = option_check(OptOwnBook) && !SearchInput.until_stop
                   ? book_move(&SearchInput.root_board)
                   : NoMove;
    if (SearchInput.search_moves.length > 0 && !list_contain(&SearchInput.search_moves, book)) {
        book = NoMove;  // a book move outside the list is not played
    }
    strength_table_use_t strength_table;
    if (book != NoMove) {
        search_book_move(book);
    } else {
        if (SearchInput.limited) strength_table.begin(SearchInput.node_cap);
        search();
        strength_choose(strength_spread);
    }
    search_update_current();
    if (!session_end_search()) report_result();
    search_settle();
}

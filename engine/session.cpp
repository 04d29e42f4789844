#include "engine/session.h"

#include "base/io.h"
#include "board/move.h"
#include "search/search.h"
#include "search/trans.h"

bool search_running = false;
bool hold_bestmove = false;
bool bestmove_owed = false;

void session_begin_search(bool hold) {
    search_running = true;
    hold_bestmove = hold;
    bestmove_owed = false;
}

bool session_end_search() {
    search_running = false;
    bestmove_owed = hold_bestmove;
    return bestmove_owed;
}

void report_result() {
    // Limited strength may play another line than the best: its own line is the last shown.
    if (SearchInput.limited) search_show_played();
    send("info time %.0f nodes %lld nps %.0f cpuload %.0f", SearchInfo.elapsed * 1000.0,
         static_cast<long long>(SearchInfo.node_count), SearchInfo.nodes_per_second,
         SearchInfo.cpu_load * 1000.0);
    trans_stats(Trans);

    const best_line_t* best = &search_poll_main_thread()->best[0];
    // No legal move (mate or stalemate): "(none)", which interfaces read as no move at all.
    if (best->line_move == NoMove) {
        send("bestmove (none)");
        return;
    }
    char move_text[8];
    move_to_string(best->line_move, move_text, sizeof move_text);
    if (best->line_pv[0] == best->line_move && best->line_pv[0] != NoMove &&
        move_is_ok(best->line_pv[1])) {
        char ponder_text[8];
        move_to_string(best->line_pv[1], ponder_text, sizeof ponder_text);
        send("bestmove %s ponder %s", move_text, ponder_text);
    } else {
        send("bestmove %s", move_text);
    }
}

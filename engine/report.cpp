#include "engine/report.h"

#include <cstdio>

#include "base/io.h"
#include "board/board.h"
#include "board/move.h"
#include "search/report.h"
#include "search/search.h"
#include "search/wdl.h"
#include "tb/tb_file.h"

namespace {

// With tables loaded, the lines with node counts also give the tablebase probes of all threads;
// without, they read as they always have.
const char* tb_hits_text(char* buffer, std::size_t size) {
    buffer[0] = '\0';
    if (tb_file_max_men() > 0) {
        std::snprintf(buffer, size, " tbhits %lld", static_cast<long long>(search_poll_tb_hits()));
    }
    return buffer;
}

void print_iteration_start(int depth) {
    send("info depth %d", depth);
}

void print_iteration_end(int depth, int sel_depth, double time_ms, std::int64_t nodes, double nps) {
    char hits[40];
    send("info depth %d seldepth %d time %.0f nodes %lld nps %.0f%s", depth, sel_depth, time_ms,
         static_cast<long long>(nodes), nps, tb_hits_text(hits, sizeof hits));
}

// One multipv line: its score as centipawns or moves to mate, with UCI_ShowWDL the chances that
// follow the score, then the bound of the result that caused the report.
void print_line(int index, const report_row_t* row, int bound) {
    const char* bound_text = bound == BoundUpper   ? " upperbound"
                             : bound == BoundLower ? " lowerbound"
                                                   : "";
    char wdl_text[40] = "";
    if (SearchSettings.show_wdl) {
        int wdl[3];
        wdl_of_position(&SearchInput.root_board, row->shown_score, wdl);
        std::snprintf(wdl_text, sizeof wdl_text, " wdl %d %d %d", wdl[0], wdl[1], wdl[2]);
    }
    char hits[40];
    tb_hits_text(hits, sizeof hits);
    if (row->shown_mate == 0) {
        send("info multipv %d depth %d seldepth %d score cp %d%s%s time %.0f nodes %lld%s pv %s",
             index + 1, row->shown_depth, row->shown_seldepth, row->shown_score, wdl_text,
             bound_text, row->shown_time_ms, static_cast<long long>(row->shown_nodes), hits,
             row->shown_pv);
    } else {
        send("info multipv %d depth %d seldepth %d score mate %d%s%s time %.0f nodes %lld%s pv %s",
             index + 1, row->shown_depth, row->shown_seldepth, row->shown_mate, wdl_text,
             bound_text, row->shown_time_ms, static_cast<long long>(row->shown_nodes), hits,
             row->shown_pv);
    }
}

void print_current_move(int move, int number) {
    char text[16];
    move_to_string(move, text, sizeof text);
    send("info currmove %s currmovenumber %d", text, number);
}

void print_progress(double time_ms, std::int64_t nodes, double nps, double cpu_load) {
    char hits[40];
    send("info time %.0f nodes %lld nps %.0f%s cpuload %.0f", time_ms,
         static_cast<long long>(nodes), nps, tb_hits_text(hits, sizeof hits), cpu_load * 1000.0);
}

void print_hashfull(double permille) {
    send("info hashfull %.0f", permille);
}

// A position without a legal move: the game's result as interfaces read a finished game, mate 0
// for the side that is mated, a draw for stalemate.
void print_game_over(bool mated) {
    char wdl_text[40] = "";
    if (SearchSettings.show_wdl) {
        std::snprintf(wdl_text, sizeof wdl_text, " wdl 0 %d %d", mated ? 0 : 1000,
                      mated ? 1000 : 0);
    }
    send("info depth 0 score %s%s", mated ? "mate 0" : "cp 0", wdl_text);
}

void print_warning(const char* text) {
    send("%s", text);
}

}  // namespace

void report_install() {
    SearchReporter.iteration_start = print_iteration_start;
    SearchReporter.iteration_end = print_iteration_end;
    SearchReporter.line = print_line;
    SearchReporter.current_move = print_current_move;
    SearchReporter.progress = print_progress;
    SearchReporter.hashfull = print_hashfull;
    SearchReporter.game_over = print_game_over;
    BoardWarningHook = print_warning;
}

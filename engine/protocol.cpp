#include "engine/protocol.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io.h"
#include "base/option.h"
#include "base/util.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/pst.h"
#include "book/book.h"
#include "engine/event.h"
#include "engine/go.h"
#include "engine/init.h"
#include "engine/report.h"
#include "engine/session.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "movegen/move_legal.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/trans.h"
#include "tb/tb_file.h"

namespace {

// The most lines one poll of a running search (or count) serves before the search looks at its
// clock again: some 0.1 ms of isready answers, and more than any interface sends at once.
constexpr int EventLineBudget = 256;

// The protocol state (the search's own is in engine/session.h). tables_ready: the lazy set-up
// has run.
bool tables_ready = false;
// A search may have stored into the hash table since it was made or last emptied.
bool table_written = false;

// The options the evaluation reads when its tables are built: a change to one of them after the
// set-up rebuilds those tables before the next command that needs them.
bool eval_changed = false;
const option_id_t EvalOptions[] = {
    OptMaterial, OptPieceActivity,  OptKingSafety,        OptPawnStructure,    OptPassedPawns,
    OptLazyEval, OptLazyEvalMargin, OptKingSafetyVariant, OptKingSafetyMargin, OptExchangeBonus,
};

void on_eval_option() {
    if (tables_ready) eval_changed = true;
}

// The table size is the one option that still takes effect after the tables exist: the table is
// re-created, empty, at the new size. A value below the minimum is only stored.
void on_hash_option() {
    if (tables_ready && option_int(OptHash) >= option_min(OptHash)) {
        trans_free(Trans);
        trans_alloc(Trans);
        table_written = false;
    }
}

// The helper threads are started (or ended) when the count is set, not at the next go; the
// search sizes the pool again at every go, which then finds it ready.
void on_threads_option() {
    thread_pool_resize(option_spin(OptThreads));
}

// Setting the table path loads the tables at once and says what was found and refused.
void on_syzygy_path_option() {
    std::vector<std::string> report;
    tb_file_load(option_text(OptSyzygyPath), &report);
    for (const std::string& line : report) send("info string %s", line.c_str());
}

void register_option_actions() {
    option_on_change(OptHash, on_hash_option);
    option_on_change(OptSyzygyPath, on_syzygy_path_option);
    option_on_change(OptThreads, on_threads_option);
    for (option_id_t id : EvalOptions) option_on_change(id, on_eval_option);
}

// Blanks and tabs separate the words of a command. Carriage returns count as white space only
// at either end of a line (a CR-LF line end with a stray second CR, an LF-CR line end), never
// between words: "qu\rit" is one word.
bool is_separator(char c) {
    return c == ' ' || c == '\t';
}
bool is_edge_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool word_at(const char* text, const char* word, std::size_t length) {
    return std::strncmp(text, word, length) == 0 &&
           (text[length] == '\0' || is_separator(text[length]));
}

// Rewrites a command line in place as the protocol reads it: white space before the first word
// and after the last is dropped, and every run of blanks and tabs between words becomes one
// blank, so that the handlers below see the words of the line as a plain one has them. The value
// of a setoption (the text after "name ... value") keeps its inner white space as it came, since
// a value such as a file path may hold it. Returns true when the first word was followed by a
// blank or a tab: the commands that take arguments ("go", "position", "setoption") are
// recognised by that separator, so that a bare "go" stays no command while "go " is one.
bool normalise_line(char* line) {
    const char* const line_end = line + std::strlen(line);
    const char* end = line_end;
    while (end > line && is_edge_space(end[-1])) end--;
    const char* r = line;
    while (r < end && is_edge_space(*r)) r++;
    const bool setoption = word_at(r, "setoption", 9);
    bool name_seen = false;
    bool separated = false;
    char* w = line;
    bool first = true;
    while (r < end) {
        const char* word = r;
        while (r < end && !is_separator(*r)) *w++ = *r++;
        const std::size_t length = static_cast<std::size_t>(r - word);
        const bool spaced = r < line_end && is_separator(*r);
        if (first) separated = spaced;
        first = false;
        while (r < end && is_separator(*r)) r++;
        if (setoption && name_seen && length == 5 && std::strncmp(w - 5, "value", 5) == 0 &&
            spaced) {
            // The value: the rest of the line as it came, less its outer white space. A
            // "value" followed by white space alone still sets an empty value.
            *w++ = ' ';
            while (r < end) *w++ = *r++;
            break;
        }
        if (setoption && length == 4 && std::strncmp(w - 4, "name", 4) == 0) name_seen = true;
        if (r < end) *w++ = ' ';
    }
    *w = '\0';
    return separated;
}

// The command word of a normalised line, alone (the commands without arguments) or followed
// by its arguments (separated: the word had white space after it).
bool is_command(const char* line, const char* word) {
    return std::strcmp(line, word) == 0;
}
bool is_command_with_arguments(const char* line, bool separated, const char* word) {
    return separated && word_at(line, word, std::strlen(word));
}

// Plays the moves of a position command on the root board. A move is played only when it is
// one of the legal moves of the position reached so far; the first text that is not stops the
// list, so that a GUI's mistake can never leave an impossible board behind.
void play_moves(const char* text) {
    board_t* board = &SearchInput.root_board;
    const char* p = text;
    while (*p == ' ') p++;
    while (*p != '\0') {
        char move_text[6];
        int n = 0;
        while (n < 4 && p[n] != '\0') {
            move_text[n] = p[n];
            n++;
        }
        if (n < 4) return;  // a fragment of a move at the end of the line
        if (p[4] != '\0' && p[4] != ' ') {
            move_text[4] = p[4];  // the promotion letter
            n = 5;
        }
        move_text[n] = '\0';
        p += n;

        int move = move_from_string(move_text, board);
        if (move == NoMove) return;
        list_t legal;
        gen_legal_moves(&legal, board);
        if (!list_contain(&legal, move)) return;
        undo_t undo;
        move_do(board, move, &undo);
        OSPREL_CHECK(board_is_ok(board));
        OSPREL_CHECK_BOARD(board);

        while (*p == ' ') p++;
    }
}

// position [startpos | fen <fen>] [moves <move> ...]: anything but a fen sets the start
// position.
void on_position(char* line) {
    char* fen = std::strstr(line, "fen ");
    char* moves = std::strstr(line, "moves ");
    const bool chess960 = option_check(OptChess960);
    if (fen != nullptr) {
        if (moves != nullptr) moves[-1] = '\0';
        board_from_fen(&SearchInput.root_board, fen + 4, chess960);
    } else {
        board_from_fen(&SearchInput.root_board, StartFen, chess960);
    }
    if (moves != nullptr) play_moves(moves + 6);
}

// setoption name <name> value <value>: the name may contain blanks; an option without a value
// cannot be set. An unknown name is ignored.
void on_setoption(char* line) {
    char* name = std::strstr(line, "name ");
    char* value = std::strstr(line, "value ");
    if (name == nullptr || value == nullptr || name >= value) return;
    value[-1] = '\0';
    name += 5;
    value += 6;
    const int id = option_find(name);
    if (id < 0) return;
    option_set(name, value);
    option_changed(static_cast<option_id_t>(id));
}

}  // namespace

void lazy_init() {
    if (tables_ready) {
        // An evaluation option changed since the tables were built: rebuild them, and forget
        // every score and cache entry of the old evaluation.
        if (eval_changed) {
            eval_changed = false;
            init_eval_tables();
            thread_clear_caches();
            trans_clear(Trans);
            // The root board keeps piece-square sums of the old tables.
            board_t* root = &SearchInput.root_board;
            root->pst_opening = board_opening(root);
            root->pst_endgame = board_endgame(root);
        }
        return;
    }
    tables_ready = true;
    if (option_check(OptOwnBook)) book_open(option_text(OptBookFile));
    // A table of the wanted size left by an earlier run of the loop in this process (the
    // command-loop fuzz target runs it once per input) is kept, and emptied only when a search
    // may have stored into it: the same empty table as a new one, without making it again.
    if (Trans->slots == nullptr ||
        Trans->index_mask + 1 != trans_cluster_count(option_int(OptHash))) {
        trans_alloc(Trans);
    } else if (table_written) {
        trans_clear(Trans);
    }
    table_written = false;
    init_eval_tables();
}

void loop() {
    SearchPollHook = event;
    report_install();
    register_option_actions();
    tables_ready = false;
    eval_changed = false;
    search_running = false;
    hold_bestmove = false;
    bestmove_owed = false;
    // No search_clear here: go runs it before every search, and nothing reads the search's
    // records before the first go. So the main thread's record, a third of a megabyte with its
    // history tables, is made and filled by the first go rather than at start-up.
    board_from_fen(&SearchInput.root_board, StartFen);
    for (;;) handle_line();
}

void handle_line() {
    // Each call owns the line it reads: the dispatcher is re-entered from inside a search, and a
    // command read there must not overwrite the line of the command that started the search.
    line_t line = get();
    protocol_handle_command(line.get());
}

void protocol_handle_command(char* line) {
    const bool busy = search_running || bestmove_owed;
    // Interfaces may put any white space between and around the words: the line is read as the
    // same line with single blanks.
    const bool separated = normalise_line(line);

    if (is_command_with_arguments(line, separated, "debug")) {
        // Nothing to switch: the engine has no debug output.
    } else if (is_command_with_arguments(line, separated, "go")) {
        if (!busy) {
            lazy_init();
            table_written = true;
            parse_go(line);
        }
    } else if (is_command(line, "isready")) {
        if (!busy) lazy_init();
        send("readyok");
    } else if (is_command(line, "ponderhit")) {
        if (search_running) {
            // The opponent played the expected move: the search goes on under the limits set
            // at go, and reports as soon as they are reached.
            SearchInput.until_stop = false;
            hold_bestmove = false;
        } else if (bestmove_owed) {
            report_result();
            bestmove_owed = false;
        }
    } else if (is_command_with_arguments(line, separated, "position")) {
        if (!busy) {
            lazy_init();
            on_position(line);
        }
    } else if (is_command(line, "quit")) {
        if (search_running) search_quit();
        my_exit(EXIT_SUCCESS);
    } else if (is_command_with_arguments(line, separated, "setoption")) {
        if (!busy) on_setoption(line);
    } else if (is_command(line, "stop")) {
        if (search_running) {
            SearchInfo.stop_seen = true;
            hold_bestmove = false;
        } else if (bestmove_owed) {
            report_result();
            bestmove_owed = false;
        }
    } else if (is_command(line, "uci")) {
        send("id name Osprel II 3.1.2SE");
        send("id author Orvik Brundell and Iselmo Morvane");
        option_list();
        send("uciok");
    } else if (is_command(line, "ucinewgame")) {
        if (!busy && tables_ready) {
            trans_clear(Trans);
            table_written = false;
        }
    }
    // Anything else is not a command this engine knows and is ignored without an answer.
}

void event() {
    // Once stop has been seen the search is about to unwind: further input waits until the
    // search has ended and the loop reads it. A poll serves a few hundred lines at most and
    // leaves the rest to the next one, so that the search looks at its clock in between: a
    // flood of commands (a million isready) cannot hold a timed search past its hard limit by
    // more than a poll.
    for (int served = 0; served < EventLineBudget; served++) {
        if (SearchInfo.stop_seen || !input_available()) return;
        handle_line();
    }
}

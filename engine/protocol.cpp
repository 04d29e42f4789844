#include "engine/protocol.h"

#include <cstdlib>
#include <cstring>

#include "engine/event.h"
#include "engine/io.h"
#include "engine/option.h"
#include "engine/util.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "search/trans.h"

namespace {

// The protocol state. tables_ready: the lazy set-up has run. search_running: a search is
// executing (commands arrive through event()). hold_bestmove: the running search was started
// with ponder or infinite and its bestmove waits for stop or ponderhit. bestmove_owed: such a
// search ended on its own and its report is still to be printed.
bool tables_ready = false;
bool search_running = false;
bool hold_bestmove = false;
bool bestmove_owed = false;

bool starts_with(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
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
    option_set(name, value);
    // The table size is the one option that still takes effect after the tables exist: the
    // table is re-created, empty, at the new size. A value below the minimum is only stored.
    if (tables_ready && my_string_equal(name, "Hash") && option_get_int("Hash") >= 4) {
        trans_free(Trans);
        trans_alloc(Trans);
    }
}

}  // namespace

void lazy_init() {
    if (tables_ready) return;
    tables_ready = true;
    trans_alloc(Trans);
    pawn_init();
    pawn_alloc();
    material_init();
    material_alloc();
    pst_init();
}

void loop() {
    tables_ready = false;
    search_running = false;
    hold_bestmove = false;
    bestmove_owed = false;
    for (;;) handle_line();
}

void handle_line() {
    // One buffer per call: the dispatcher is re-entered from inside a search, and a command read
    // there must not overwrite the line of the command that started the search.
    char line[LineSize];
    get(line, LineSize);
    handle_command(line);
}

void handle_command(char* line) {
    const bool busy = search_running || bestmove_owed;

    if (starts_with(line, "debug ")) {
        // Nothing to switch: the engine has no debug output.
    } else if (std::strcmp(line, "isready") == 0) {
        if (!busy) lazy_init();
        send("readyok");
    } else if (std::strcmp(line, "quit") == 0) {
        std::exit(EXIT_SUCCESS);
    } else if (starts_with(line, "setoption ")) {
        if (!busy) on_setoption(line);
    } else if (std::strcmp(line, "uci") == 0) {
        send("id name Osprel II 3.1.2SE");
        send("id author Orvik Brundell and Iselmo Morvane");
        option_list();
        send("uciok");
    } else if (std::strcmp(line, "ucinewgame") == 0) {
        if (!busy && tables_ready) trans_clear(Trans);
    }
    // Anything else is not a command this engine knows and is ignored without an answer.
}

void event() {
    while (input_available()) handle_line();
}

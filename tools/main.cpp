// osprel-tool: developer and user utilities around the engine's own code.
#include <cstdio>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "board/board.h"
#include "board/fen.h"
#include "engine/init.h"
#include "engine/protocol.h"
#include "engine/report.h"
#include "tools/tool.h"

namespace {

struct entry {
    const char* name;
    const char* usage;
    tool_fn fn;
    bool searches;
};

entry Commands[64];
int CommandCount = 0;

void usage() {
    std::fprintf(stderr, "usage: osprel-tool COMMAND [ARGS]\ncommands:\n");
    for (int i = 0; i < CommandCount; i++) {
        std::fprintf(stderr, "  %s %s\n", Commands[i].name, Commands[i].usage);
    }
}

}  // namespace

tool_command::tool_command(const char* name, const char* usage_text, tool_fn fn, bool searches) {
    if (CommandCount < 64) Commands[CommandCount++] = {name, usage_text, fn, searches};
}

void tool_board_from_fen(board_t* board, const char* fen, bool force960) {
    const bool chess960 = force960 || fen_is_chess960(fen);
    board_from_fen(board, fen, chess960);
    if (chess960) std::printf("castling Chess960: X-FEN and Shredder-FEN read, king takes rook\n");
}

void tool_init(bool searches) {
    // Lines end in a line feed alone on every system, so that the output reads the same.
    my_streams_binary();
    option_init();
    init_tables();
    // The search's and the board's reports print as the engine prints them; the bench takes
    // them over for itself.
    report_install();
    // The large tables, as the engine sets them up before its first search. The tools never
    // open the engine's own book file: `book show` opens the file it is given. Commands that do
    // not search take the smallest hash table, so that they start quickly: tests run some of
    // them thousands of times.
    option_set("OwnBook", "false");
    if (!searches) option_set("Hash", "4");
    lazy_init();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    for (int i = 0; i < CommandCount; i++) {
        if (std::strcmp(argv[1], Commands[i].name) == 0) {
            tool_init(Commands[i].searches);
            return Commands[i].fn(argc - 1, argv + 1);
        }
    }
    usage();
    return 2;
}

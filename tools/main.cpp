// osprel-tool: developer and user utilities around the engine's own code.
#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "book/book.h"
#include "engine/option.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "search/trans.h"
#include "tools/tool.h"

namespace {

struct entry {
    const char* name;
    const char* usage;
    tool_fn fn;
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

tool_command::tool_command(const char* name, const char* usage_text, tool_fn fn) {
    if (CommandCount < 64) Commands[CommandCount++] = {name, usage_text, fn};
}

void tool_init() {
    option_init();
    // The constant tables, in the engine's start-up order.
    square_init();
    piece_init();
    pawn_init_bit();
    value_init();
    vector_init();
    attack_init();
    move_do_init();
    random_init();
    hash_init();
    trans_init(Trans);
    book_init();
    // The lazy set-up of the large tables, as before the engine's first search.
    trans_alloc(Trans);
    pawn_init();
    pawn_alloc();
    material_init();
    material_alloc();
    pst_init();
    eval_init();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    for (int i = 0; i < CommandCount; i++) {
        if (std::strcmp(argv[1], Commands[i].name) == 0) {
            tool_init();
            return Commands[i].fn(argc - 1, argv + 1);
        }
    }
    usage();
    return 2;
}

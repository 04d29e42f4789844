// osprel-tool syzygy PATH FEN...: loads the tables found on the path and prints each position's
// win-draw-loss value and distance to zeroing, or that the tables cannot answer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/util.h"
#include "board/board.h"
#include "tb/tb_file.h"
#include "tb/tb_probe.h"
#include "tools/tool.h"

namespace {

const char* wdl_name(int wdl) {
    switch (wdl) {
        case TbLoss:
            return "loss";
        case TbBlessedLoss:
            return "blessed-loss";
        case TbDraw:
            return "draw";
        case TbCursedWin:
            return "cursed-win";
        default:
            return "win";
    }
}

int syzygy_command(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: osprel-tool syzygy PATH FEN... (- reads FENs from standard input)\n");
        return 2;
    }
    std::vector<std::string> report;
    tb_file_load(argv[1], &report);
    for (const std::string& line : report) std::printf("%s\n", line.c_str());
    // The FENs of the command line, or with "-" one per line from standard input.
    std::vector<std::string> fens;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "-") != 0) {
            fens.push_back(argv[i]);
            continue;
        }
        char line[4096];
        while (my_file_read_line(stdin, line, sizeof line)) {
            if (line[0] != '\0') fens.push_back(line);
        }
    }
    for (const std::string& fen : fens) {
        const char* text = fen.c_str();
        board_t board;
        tool_board_from_fen(&board, text, false);
        int wdl = 0;
        int dtz = 0;
        if (!tb_probe_can_probe(&board) || !tb_probe_wdl(&board, &wdl)) {
            std::printf("%s: missing\n", text);
            continue;
        }
        if (tb_probe_dtz(&board, &dtz)) {
            std::printf("%s: wdl %d %s dtz %d\n", text, wdl, wdl_name(wdl), dtz);
        } else {
            std::printf("%s: wdl %d %s dtz missing\n", text, wdl, wdl_name(wdl));
        }
    }
    tb_file_clear();
    return 0;
}

const tool_command Registered("syzygy", "PATH FEN...", syzygy_command);

}  // namespace

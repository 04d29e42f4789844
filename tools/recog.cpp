// osprel-tool recog [FEN]: what the draw recognisers make of positions. With a FEN it judges that
// one position, otherwise every FEN line read from standard input. Each answer is one line:
//   <draw|-> <drawish|-> ending <class>
// "draw" means the search would score the position as a draw without searching it; "drawish"
// means the evaluation would shrink its score to a sixteenth.
#include "eval/recog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/util.h"
#include "board/board.h"
#include "board/fen.h"
#include "eval/material.h"
#include "tools/tool.h"

namespace {

void judge(const char* fen) {
    auto board = std::make_unique<board_t>();
    board_from_fen(board.get(), fen);
    material_info_t info;
    material_get_info(&info, board.get());
    std::printf("%s %s ending %d\n", recog_draw(board.get()) ? "draw" : "-",
                recog_drawish(board.get(), &info) ? "drawish" : "-", int{info.ending});
    std::fflush(stdout);
}

int recog_command(int argc, char** argv) {
    if (argc > 1) {
        std::string fen;
        for (int i = 1; i < argc; i++) {
            if (i > 1) fen += ' ';
            fen += argv[i];
        }
        judge(fen.c_str());
        return 0;
    }
    char line[256];
    while (my_file_read_line(stdin, line, sizeof line)) {
        const std::size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\r') line[length - 1] = '\0';
        if (line[0] != '\0') judge(line);
    }
    return 0;
}

const tool_command reg("recog", "[FEN]  (FEN lines on standard input without one)", recog_command);

}  // namespace

// osprel-tool eval FEN: the static evaluation of a position, term by term.
#include "eval/eval.h"

#include <cstdio>

#include "board/board.h"
#include "board/fen.h"
#include "eval/material.h"
#include "eval/recog.h"
#include "tools/tool.h"

namespace {

// The term number is the index here, so the names must stay in the order of the term constants. A
// term added without a name would leave a null pointer for the table's %s.
const char* const TermNames[EvalTermCount] = {
    "material", "piece-square", "pawn structure", "side to move",
    "patterns", "mobility",     "king safety",    "passed pawns",
};

// Terms that exist only as a balance are printed once, in the White columns.
bool term_is_balance(int term) {
    // A term listed here has its Black slots hidden, yet the last two columns still subtract them,
    // so the row adds up only while those slots are zero.
    return term == TermMaterial || term == TermPieceSquare || term == TermPawnStructure ||
           term == TermSideToMove;
}

int eval_command(int argc, char** argv) {
    // main passes the command name as argv[0], so a count of 2 means exactly one argument: the FEN
    // has to be quoted, because its fields are separated by spaces.
    if (argc != 2) {
        std::fprintf(stderr, "usage: osprel-tool eval FEN\n");
        return 2;
    }
    board_t board;
    board_from_fen(&board, argv[1]);

    eval_trace_t t;
    const int score = eval_trace(&board, -30000, +30000, &t);

    std::printf("%-16s %8s %8s %8s %8s %8s %8s\n", "term", "W open", "W end", "B open", "B end",
                "open", "end");
    for (int term = 0; term < EvalTermCount; term++) {
        // White minus Black, so a positive number favours White: 30 against 45 prints as -15.
        const int open = t.opening[term][0] - t.opening[term][1];
        const int end = t.endgame[term][0] - t.endgame[term][1];
        if (term_is_balance(term)) {
            std::printf("%-16s %8d %8d %8s %8s %8d %8d\n", TermNames[term], t.opening[term][0],
                        t.endgame[term][0], "-", "-", open, end);
        } else {
            std::printf("%-16s %8d %8d %8d %8d %8d %8d\n", TermNames[term], t.opening[term][0],
                        t.endgame[term][0], t.opening[term][1], t.endgame[term][1], open, end);
        }
    }
    std::printf("(mobility, king safety and passed pawns are shown before their option weights)\n");
    std::printf("game phase %d of 256 (0 opening, 256 endgame)\n", t.game_phase);
    std::printf(
        "ending class %d; material scale White %d Black %d; applied scale White %d Black %d"
        " (sixteenths)\n",
        t.ending, t.material_scale[0], t.material_scale[1], t.scale[0], t.scale[1]);
    std::printf("recognisers: %s; ending rule: %s\n", recog_draw(&board) ? "draw" : "no draw",
                t.ending_drawish ? "drawish (both scales 1)" : "not drawish");
    // The order matters: when both scales are zero that message wins, even if the lazy flag is set
    // too. The table above has been printed in either case.
    if (t.both_scales_zero) {
        std::printf("neither side can win: the score is 0 before any term\n");
    } else if (t.lazy_exit) {
        std::printf("lazy exit taken: piece terms skipped, blended %d\n", t.blended);
    } else {
        std::printf("blended %d (White's view) before draw scaling\n", t.blended);
    }
    std::printf("eval %d\n", score);
    return 0;
}

// The constructor runs before main and enters the command in the table main searches. That table
// and its count need no run-time initialisation, so registration works whichever file is
// initialised first.
const tool_command Registered("eval", "FEN", eval_command);

}  // namespace

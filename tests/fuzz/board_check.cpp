#include "tests/fuzz/board_check.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "board/fen.h"
#include "tests/fuzz/fuzz.h"
#include "tools/consistency.h"

namespace {

// The FENs (and the kind of chess) whose boards passed the brute-force check during the current input.
std::set<std::string> checked;

}  // namespace

void board_check_forget() {
    checked.clear();
}

// The second check compares the board's bytes before and after, slots past the ends of its
// lists included, which move making uses as scratch space; so it runs on the same position set
// up afresh on a cleared board.
void board_check(const board_t* position) {
    static board_t board;
    board_copy(&board, position);
    consistency_failure_t failure;
    bool ok = consistency_check_incremental(&board, &failure);
    char fen[FenBufferSize];
    FUZZ_CHECK(board_to_fen(position, fen, sizeof fen));
    const std::string key = std::string(position->chess960 ? "960 " : "") + fen;
    if (ok && checked.count(key) == 0) {
        std::memset(&board, 0, sizeof board);
        board_from_fen(&board, fen, position->chess960 != 0);
        std::uint32_t random_state = 1;
        ok = consistency_check_node(&board, &random_state, &failure);
        if (ok) checked.insert(key);
    }
    if (!ok) {
        std::fprintf(stderr, "%s: rule \"%s\", move %d\n", fen, failure.rule, failure.move);
    }
    FUZZ_CHECK(ok);
}

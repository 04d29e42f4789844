// Fuzz target: the command loop fed arbitrary lines. The input is standard input, as if a GUI
// had sent it all at once and closed the pipe; the loop starts afresh for each input (start
// position, protocol state, default options) and runs until quit, the end of input or a fatal
// error. The tables are made once per process (the hash table is kept and emptied after an input
// that searched), so that the fuzzer runs about a thousand inputs a second. Searches stay short:
// one ply unless the input sets another depth, and standard input is always ready, so a search
// (or a go perft of any depth, which polls the same way) serves the remaining lines at its first
// poll and meets the end of input there. A small book is open unless the input turns OwnBook
// off first.
#include <algorithm>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "engine/protocol.h"
#include "tests/fuzz/fuzz.h"

namespace {

// A small book, named by BookFile for every input, so that the default OwnBook opens it at the
// first use and a go in these positions plays (or refuses) a book move. (The fuzzer reads its
// corpus by relative paths, so the working directory stays where it is.)
struct book_line_t {
    const char* fen;
    const char* move;
    int weight;
};

const book_line_t BookLines[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 3},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4", 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "c7c5", 1},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "e2e4", 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 1},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", 1},
};

char BookPath[64];

// The search depth of every input that sets none.
const char* const DefaultDepth = "1";

void write_book() {
    close(fuzz_scratch_file(BookPath, sizeof BookPath, "osprel-fuzz-book"));
    std::atexit([] { unlink(BookPath); });
    struct entry_t {
        std::uint64_t key;
        int move;
        int weight;
    };
    std::vector<entry_t> entries;
    for (const book_line_t& line : BookLines) {
        board_t board;
        board_from_fen(&board, line.fen);
        // Origin and destination as the book stores them, whether or not the move is legal.
        int from = (line.move[1] - '1') * 8 + (line.move[0] - 'a');
        int to = (line.move[3] - '1') * 8 + (line.move[2] - 'a');
        entries.push_back({board.full_key, (from << 6) | to, line.weight});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_t& a, const entry_t& b) { return a.key < b.key; });
    std::FILE* file = std::fopen(BookPath, "wb");
    FUZZ_CHECK(file != nullptr);
    for (const entry_t& e : entries) {
        for (int i = 7; i >= 0; i--) std::fputc(static_cast<int>((e.key >> (8 * i)) & 0xFF), file);
        const int fields[4] = {e.move, e.weight, 0, 0};
        for (int f : fields) {
            std::fputc((f >> 8) & 0xFF, file);
            std::fputc(f & 0xFF, file);
        }
    }
    FUZZ_CHECK(std::fclose(file) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    write_book();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_set_stdin(data, size);
    option_init();
    // The smallest table, kept from input to input and emptied after a search, and a search of
    // one ply unless the input sets another depth, so that the fuzzer spends its time on many
    // inputs rather than deep in a few.
    option_set("Hash", "4");
    option_set("Search Depth", DefaultDepth);
    option_set("BookFile", BookPath);
    try {
        loop();
    } catch (const my_exit_t& end) {
        fuzz_check_exit(end);
    }
    return 0;
}

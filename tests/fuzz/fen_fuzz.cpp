// Fuzz target: the FEN reader and the position command. The first line of the input is read as
// a FEN; a FEN that is accepted must give a sound board whose written FEN reads back to the same
// board. The same line then goes through the dispatcher as "position fen ..." and as
// "position ...", so that the command's cutting of the line and its moves are exercised too.
// Every board set up, before and after the moves, must be consistent in itself and with the
// move generators. All of it runs twice, in standard chess and in Chess960 (where the castling
// field may name rooks by their files).
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "engine/protocol.h"
#include "search/search.h"
#include "tests/fuzz/board_check.h"
#include "tests/fuzz/fuzz.h"

namespace {

void check_fen(const char* text, bool chess960) {
    board_t board;
    try {
        board_from_fen(&board, text, chess960);
    } catch (const my_exit_t& end) {
        FUZZ_CHECK(end.status == 1);
        fuzz_check_exit(end);
        return;
    }
    FUZZ_CHECK(board_is_ok(&board));
    board_check(&board);
    char written[FenBufferSize];
    FUZZ_CHECK(board_to_fen(&board, written, sizeof written));
    board_t again;
    try {
        board_from_fen(&again, written, chess960);
    } catch (const my_exit_t& end) {
        std::fprintf(stderr, "the written FEN is refused: %s\n%s", written, end.message);
        FUZZ_CHECK(false);
    }
    char rewritten[FenBufferSize];
    FUZZ_CHECK(board_to_fen(&again, rewritten, sizeof rewritten));
    FUZZ_CHECK(std::strcmp(written, rewritten) == 0);
    FUZZ_CHECK(again.full_key == board.full_key);
    FUZZ_CHECK(again.pawn_only_key == board.pawn_only_key);
    FUZZ_CHECK(again.material_sig == board.material_sig);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    lazy_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A command line ends at the first line feed and cannot hold a NUL.
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find_first_of(std::string("\n\0", 2)));
    board_check_forget();

    for (const bool chess960 : {false, true}) {
        check_fen(line.c_str(), chess960);

        std::string option = "setoption name UCI_Chess960 value ";
        option += chess960 ? "true" : "false";
        protocol_handle_command(&option[0]);
        // Once as the FEN of the command, once as the whole rest of the line (start position,
        // moves, a "fen " somewhere further on).
        for (const char* prefix : {"position fen ", "position "}) {
            std::string command = prefix + line;
            try {
                protocol_handle_command(&command[0]);
            } catch (const my_exit_t& end) {
                FUZZ_CHECK(end.status == 1);
                fuzz_check_exit(end);
                continue;
            }
            // The position reached after the listed moves.
            board_check(&SearchInput.root_board);
        }
    }
    return 0;
}

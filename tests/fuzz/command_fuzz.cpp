// Fuzz target: the command loop fed arbitrary lines. The input is standard input, as if a GUI
// had sent it all at once and closed the pipe; the loop starts afresh for each input (start
// position, protocol state, default options) and runs until quit, the end of input or a fatal
// error. Searches stay short on their own: standard input is always ready, so a search serves
// the remaining lines at its first poll and meets the end of input there.
#include "engine/protocol.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_set_stdin(data, size);
    option_init();
    // The smallest table: it is allocated and cleared for every input.
    option_set("Hash", "4");
    try {
        loop();
    } catch (const my_exit_t& end) {
        fuzz_check_exit(end);
    }
    return 0;
}

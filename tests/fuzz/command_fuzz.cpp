// Fuzz target: the command loop fed arbitrary lines. The input is standard input, as if a GUI
// had sent it all at once and closed the pipe; the loop starts afresh for each input (start
// position, protocol state, default options) and runs until quit, the end of input or a fatal
// error. Searches stay short: the depth is small unless the input asks for more, and standard
// input is always ready, so a search serves the remaining lines at its first poll and meets the
// end of input there.
#include "engine/protocol.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_set_stdin(data, size);
    option_init();
    // The smallest table, since it is allocated and cleared for every input, and a tiny search
    // depth unless the input sets another, so that the fuzzer spends its time on many inputs.
    option_set("Hash", "4");
    option_set("Search Depth", "3");
    try {
        loop();
    } catch (const my_exit_t& end) {
        fuzz_check_exit(end);
    }
    return 0;
}

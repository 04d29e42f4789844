// Entry point: start-up in its fixed order, then the command loop; `osprel bench [DEPTH]
// [THREADS] [HASH]` runs the search bench instead, as osprel-tool bench does.
#include <cstring>

#include "base/io.h"
#include "base/option.h"
#include "base/util.h"
#include "engine/bench.h"
#include "engine/init.h"
#include "engine/protocol.h"

int main(int argc, char** argv) {
    // Unbuffered streams first: every line printed reaches the interface at once. Standard
    // input is read by the engine's own line reader (base/io.h), never through a stdio buffer.
    util_init();
    // Testing frameworks that run the engine on many machines ask it for its bench this way;
    // it reads no input then, so an open standard input does not keep it waiting.
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
        option_init();
        init_tables();
        option_set("OwnBook", "false");
        lazy_init();
        return bench_run(argc - 1, argv + 1);
    }
    my_random_init();
    send(
        "Osprel II 3.1.2SE UCI based on Lumbra 2.1 by Orvik Brundell and Iselmo Morvane. "
        "Settings by Halvin Quenstad");
    option_init();
    // The constant tables; the large ones wait for the first position, go or isready.
    init_tables();
    loop();
}

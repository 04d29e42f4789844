// Entry point: start-up in its fixed order, then the command loop.
#include "base/io.h"
#include "base/option.h"
#include "base/util.h"
#include "engine/init.h"
#include "engine/protocol.h"

int main() {
    // Unbuffered streams first: every line printed reaches the interface at once. Standard
    // input is read by the engine's own line reader (base/io.h), never through a stdio buffer.
    util_init();
    my_random_init();
    send(
        "Osprel II 3.1.2SE UCI based on Lumbra 2.1 by Orvik Brundell and Iselmo Morvane. "
        "Settings by Halvin Quenstad");
    option_init();
    // The constant tables; the large ones wait for the first position, go or isready.
    init_tables();
    loop();
}

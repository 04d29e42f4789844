// Entry point: start-up in its fixed order, then the command loop.
#include "board/attack.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "book/book.h"
#include "engine/io.h"
#include "engine/option.h"
#include "engine/protocol.h"
#include "engine/util.h"
#include "eval/pawn.h"
#include "search/trans.h"

int main() {
    // Unbuffered streams first: polling standard input during a search asks the operating
    // system whether a line is waiting, which only works when no line sits in a stdio buffer.
    util_init();
    my_random_init();
    send(
        "Osprel II 3.1.2SE UCI based on Lumbra 2.1 by Orvik Brundell and Iselmo Morvane. "
        "Settings by Halvin Quenstad");
    option_init();
    // The constant tables; the large ones wait for the first position, go or isready.
    square_init();
    piece_init();
    pawn_init_bit();
    value_init();
    vector_init();
    attack_init();
    move_do_init();
    random_init();
    hash_init();
    trans_init(Trans);
    book_init();
    loop();
}

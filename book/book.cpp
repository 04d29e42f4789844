#include "book/book.h"

#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/util.h"
#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "board/square.h"
#include "movegen/move_legal.h"

// Books are addressed with 64-bit file offsets on every build (see _FILE_OFFSET_BITS).
static_assert(sizeof(off_t) == 8, "file offsets are 64 bits wide");

namespace {

std::FILE* book_stream = nullptr;
int book_entry_count = 0;

// Reads size bytes, most significant first.
std::uint64_t read_integer(int size) {
    std::uint64_t n = 0;
    for (int i = 0; i < size; i++) {
        int b = std::fgetc(book_stream);
        if (b == EOF) {
            if (std::feof(book_stream)) my_fatal("read_integer(): fgetc(): EOF reached\n");
            my_fatal("read_integer(): fgetc(): %s\n", std::strerror(errno));
        }
        n = (n << 8) | static_cast<std::uint64_t>(b);
    }
    return n;
}

std::uint16_t read_u16() {
    return static_cast<std::uint16_t>(read_integer(2));
}

}  // namespace

void book_init() {
    book_stream = nullptr;
    book_entry_count = 0;
}

void book_open(const char* path) {
    // The engine opens its book once; a tool that looks at several books closes the last one.
    if (book_stream != nullptr) std::fclose(book_stream);
    book_entry_count = 0;
    // Only a regular file is a book: anything else (a FIFO, a device, a directory) is treated as
    // a missing book, and the engine searches every move.
    book_stream = my_file_open_regular(path);
    if (book_stream == nullptr) return;
    // File offsets are off_t, 64 bits wide on every build (the 32-bit one included), so a book
    // larger than 2 GB is measured and read like any other; the count is held inside an int.
    if (fseeko(book_stream, 0, SEEK_END) == -1)
        my_fatal("book_open(): fseek(): %s\n", std::strerror(errno));
    off_t size = ftello(book_stream);
    if (size == -1) my_fatal("book_open(): ftell(): %s\n", std::strerror(errno));
    off_t count = size / 16;
    book_entry_count = count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

int book_entry_count_get() {
    return book_entry_count;
}

void read_entry(book_entry_rec* entry, int n) {
    if (fseeko(book_stream, static_cast<off_t>(n) * 16, SEEK_SET) == -1)
        my_fatal("read_entry(): fseek(): %s\n", std::strerror(errno));
    entry->position_key = read_integer(8);
    entry->move_code = read_u16();
    entry->pick_weight = read_u16();
    entry->aux_a = read_u16();
    entry->aux_b = read_u16();
}

int first_index_of(std::uint64_t key) {
    int low = 0;
    int high = book_entry_count - 1;
    book_entry_rec entry;
    while (low < high) {
        int mid = low + (high - low) / 2;
        read_entry(&entry, mid);
        if (entry.position_key < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    read_entry(&entry, low);
    return entry.position_key == key ? low : book_entry_count;
}

int book_move(const board_t* board) {
    if (book_stream == nullptr || book_entry_count == 0) return 0;

    std::uint64_t key = board->full_key;
    int chosen = 0;
    int total = 0;
    book_entry_rec entry;
    for (int i = first_index_of(key); i < book_entry_count; i++) {
        read_entry(&entry, i);
        if (entry.position_key != key) break;
        // Each entry replaces the choice so far with probability weight / running total, which
        // leaves every entry chosen in proportion to its weight.
        // The running total is an int: a position whose weights add up past its range (more
        // than 32,768 entries of the largest weight) keeps the entries that fit.
        if (entry.pick_weight > INT_MAX - total) break;
        total += entry.pick_weight;
        if (my_random(total) < entry.pick_weight) chosen = entry.move_code;
    }
    if (chosen == 0) return 0;

    board_t copy;
    board_copy(&copy, board);
    list_t list;
    gen_legal_moves(&list, &copy);
    for (int i = 0; i < list.length; i++) {
        int move = list.moves[i];
        if ((move & 0xFFF) == chosen || book_move_code(move, board) == chosen) return move;
    }
    return 0;
}

int book_move_code(int move, const board_t* board) {
    if (!move_is_castle(move)) return move & 0xFFF;
    return move_make(move_from(move), move_castle_rook_from(move, board));
}

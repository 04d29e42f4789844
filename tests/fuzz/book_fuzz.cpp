// Fuzz target: the book reader fed arbitrary files. The first byte chooses how the rest is used:
// even, the bytes are the book file itself, sorted or not, whole entries or not; odd, the bytes
// are cut into entries whose keys are those of a few known positions (or kept as they are), then
// sorted by key as a real book is, so that probes find entries and weigh their moves. Each file
// is opened and probed for every known position; a move that comes back must be legal there and
// must be one of the position's entries of non-zero weight: its origin and destination, or for
// castling the king and the rook it takes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "book/book.h"
#include "movegen/move_legal.h"
#include "tests/fuzz/fuzz.h"

namespace {

// Positions with castling, en passant, promotions and few legal moves.
const char* const KnownFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "k7/8/1Q6/8/8/8/8/7K b - - 0 1",
};
constexpr int KnownCount = sizeof KnownFens / sizeof KnownFens[0];

board_t Known[KnownCount];
char BookPath[64];
int BookFd = -1;

struct entry_t {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
    std::uint16_t aux_a;
    std::uint16_t aux_b;
};

void put_big_endian(std::vector<std::uint8_t>* out, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; i--) out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t get_big_endian(const std::uint8_t* p, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; i++) value = (value << 8) | p[i];
    return value;
}

void write_book(const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(ftruncate(BookFd, 0) == 0);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(BookFd, data + done, size - done, static_cast<off_t>(done));
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
}

// True when the position has an entry of non-zero weight whose 16-bit move is the move's
// origin and destination, or for castling the king taking its rook, as books write it.
bool book_lists(const std::vector<entry_t>& entries, const board_t* board, int move) {
    for (const entry_t& e : entries) {
        if (e.key == board->full_key && e.weight != 0 &&
            (e.move == (move & 0xFFF) || e.move == book_move_code(move, board))) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    for (int i = 0; i < KnownCount; i++) board_from_fen(&Known[i], KnownFens[i]);
    BookFd = fuzz_scratch_file(BookPath, sizeof BookPath, "osprel-fuzz-book");
    std::atexit([] { unlink(BookPath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool sorted = (data[0] & 1) != 0;
    data++;
    size--;

    std::vector<entry_t> entries;
    std::vector<std::uint8_t> file;
    if (sorted) {
        // 9 bytes per entry: which key, the move, the weight and the first unused field.
        for (std::size_t i = 0; i + 9 <= size; i += 9) {
            const std::uint8_t* p = data + i;
            entry_t e;
            e.key = p[0] < 0xF0 ? Known[p[0] % KnownCount].full_key
                                : get_big_endian(p + 1, 8) ^ Known[0].full_key;
            e.move = static_cast<std::uint16_t>(get_big_endian(p + 1, 2));
            e.weight = static_cast<std::uint16_t>(get_big_endian(p + 3, 2));
            e.aux_a = static_cast<std::uint16_t>(get_big_endian(p + 5, 2));
            e.aux_b = static_cast<std::uint16_t>(get_big_endian(p + 7, 2));
            entries.push_back(e);
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const entry_t& a, const entry_t& b) { return a.key < b.key; });
        for (const entry_t& e : entries) {
            put_big_endian(&file, e.key, 8);
            put_big_endian(&file, e.move, 2);
            put_big_endian(&file, e.weight, 2);
            put_big_endian(&file, e.aux_a, 2);
            put_big_endian(&file, e.aux_b, 2);
        }
        // A trailing partial entry, as a truncated file would have.
        file.insert(file.end(), data + size - size % 9, data + size);
        write_book(file.data(), file.size());
    } else {
        write_book(data, size);
    }

    try {
        book_open(BookPath);
        FUZZ_CHECK(book_entry_count_get() == static_cast<int>((sorted ? file.size() : size) / 16));
        for (int i = 0; i < KnownCount; i++) {
            int move = book_move(&Known[i]);
            if (move == 0) continue;
            board_t board = Known[i];
            list_t legal;
            gen_legal_moves(&legal, &board);
            FUZZ_CHECK(list_contain(&legal, move));
            if (sorted) FUZZ_CHECK(book_lists(entries, &Known[i], move));
        }
    } catch (const my_exit_t& end) {
        // A regular file that was just written is read to its end without an error.
        std::fprintf(stderr, "fatal: %s", end.message);
        FUZZ_CHECK(false);
    }
    return 0;
}

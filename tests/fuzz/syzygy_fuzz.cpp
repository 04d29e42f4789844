// Fuzz target: tablebase files with damaged bytes. The first byte chooses one of a few real
// endings and its win-draw-loss or distance file; the second how the rest is used: even, the rest
// is the file itself; odd, the real file is read from the table directory (SYZYGY_DIR, else the
// shared data beside the source tree) and damaged by the rest as edits of 4 bytes (a 3-byte
// offset and a byte to exclusive-or there), after cutting off as many bytes as the third byte
// says in 256ths of the file. Every image the header check accepts is probed for up to sixteen
// legal positions of its ending, which must give values inside the format's range; every read
// the decoder makes must stay inside the image (AddressSanitizer sees the image's ends, since
// it is a heap copy of exactly its size).
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "tb/tb_file.h"
#include "tb/tb_probe.h"
#include "tests/fuzz/fuzz.h"

namespace {

// Small files (a few kilobytes each), so that an input costs little more than its probes: every
// layout is among them, with and without pawns, both sides with pawns, the same men on both
// sides, one and two sides to move stored.
const char* const Endings[] = {"KRvK", "KPvK", "KQvK", "KRvKR", "KRPvK", "KPPvK", "KBvKB", "KRNvK"};
constexpr int EndingCount = sizeof Endings / sizeof Endings[0];

std::vector<std::uint8_t> RealFiles[EndingCount][2];

std::vector<std::uint8_t> read_all(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// A legal position of the ending, or false: the men on pseudo-random squares (pawns on ranks 2
// to 7), the first side of the name White or Black, either side to move.
bool random_position(const char* name, std::uint64_t* seed, board_t* board) {
    auto next = [seed](int n) {
        *seed = *seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((*seed >> 33) % static_cast<std::uint64_t>(n));
    };
    char grid[64] = {};
    const bool first_white = next(2) == 0;
    int side = -1;
    for (const char* p = name; *p != '\0'; p++) {
        if (*p == 'v') continue;
        if (*p == 'K') side++;
        const bool white = (side == 0) == first_white;
        const int sq = *p == 'P' ? 8 + next(48) : next(64);
        if (grid[sq] != 0) return false;
        grid[sq] = white ? *p : static_cast<char>(*p - 'A' + 'a');
    }
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = grid[rank * 8 + file];
            if (c == 0) {
                empty++;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += next(2) == 0 ? " w - - 0 1" : " b - - 0 1";
    try {
        board_from_fen(board, fen.c_str());
    } catch (const my_exit_t&) {
        return false;  // kings touching, or the side not to move in check
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    const char* dir = std::getenv("SYZYGY_DIR");
    const std::string base = dir != nullptr ? dir : OSPREL_SOURCE_DIR "/../shared/data/syzygy";
    for (int i = 0; i < EndingCount; i++) {
        RealFiles[i][0] = read_all(base + "/" + Endings[i] + ".rtbw");
        RealFiles[i][1] = read_all(base + "/" + Endings[i] + ".rtbz");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int ending = data[0] % EndingCount;
    const bool dtz = ((data[0] / EndingCount) & 1) != 0;
    std::vector<std::uint8_t> image;
    if ((data[1] & 1) == 0) {
        image.assign(data + 3, data + size);
    } else {
        image = RealFiles[ending][dtz ? 1 : 0];
        if (image.empty()) return 0;
        image.resize(image.size() - image.size() * data[2] / 256);
        for (std::size_t at = 3; at + 4 <= size && !image.empty(); at += 4) {
            const std::size_t offset = (data[at] | static_cast<std::size_t>(data[at + 1]) << 8 |
                                        static_cast<std::size_t>(data[at + 2]) << 16) %
                                       image.size();
            image[offset] ^= data[at + 3];
        }
    }
    // An exact heap copy, so that a read past the end is a reported fault.
    std::uint8_t* copy = new std::uint8_t[image.size()];
    if (!image.empty()) std::memcpy(copy, image.data(), image.size());
    tb_file_clear();
    std::string why;
    if (tb_file_add_image(Endings[ending], dtz, copy, image.size(), &why)) {
        std::uint64_t seed = size;
        for (std::size_t i = 0; i < size; i++) seed = seed * 31 + data[i];
        for (int n = 0; n < 16; n++) {
            board_t board;
            if (!random_position(Endings[ending], &seed, &board)) continue;
            for (int wdl = dtz ? TbLoss : TbDraw; wdl <= (dtz ? TbWin : TbDraw); wdl++) {
                int value = 0;
                if (!tb_probe_table(&board, dtz, wdl, &value)) continue;
                if (!dtz) FUZZ_CHECK(value >= TbLoss && value <= TbWin);
                if (dtz) FUZZ_CHECK(value >= 1 && value <= 2 * 65535 + 1);
            }
        }
    } else {
        FUZZ_CHECK(!why.empty());
    }
    tb_file_clear();
    delete[] copy;
    return 0;
}

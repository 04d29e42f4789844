// osprel-tool book: look inside an opening book, or make one from games in PGN.
//   book show FILE [FEN]
//   book make PGN OUT [--max-ply N] [--min-count K]
#include "book/book.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/util.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_legal.h"
#include "tools/pgn.h"
#include "tools/tool.h"

namespace {

// Book move text: origin and destination, with a promotion letter when the entry carries the
// usual promotion field (1 knight .. 4 queen) in bits 12-14.
std::string book_move_text(int code) {
    // Two characters and the terminating zero. The code packs two 6-bit square indices, origin
    // above destination: 0x031C holds origin 12 and destination 28, which SquareFrom64 turns into
    // the board's own square numbers.
    char from[3];
    char to[3];
    square_to_string(SquareFrom64[(code >> 6) & 63], from, sizeof from);
    square_to_string(SquareFrom64[code & 63], to, sizeof to);
    std::string text = std::string(from) + to;
    int promo = (code >> 12) & 7;
    // Field values 0 and 5 to 7 add no letter, so a promotion stored without its piece field
    // prints as a plain move.
    if (promo >= 1 && promo <= 4) text += "nbrq"[promo - 1];
    return text;
}

// Without a FEN, scans the whole book and prints a summary; with one, lists the entries stored for
// that position. Returns 1 only when the file cannot be opened; a position with no entries still
// returns 0.
int book_show(const char* path, const char* fen) {
    std::FILE* probe = std::fopen(path, "rb");
    // book_open gives no result that is used here, so this trial open is what turns a bad path
    // into a message and status 1.
    if (probe == nullptr) {
        std::fprintf(stderr, "book show: cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::fclose(probe);
    book_open(path);
    int count = book_entry_count_get();
    book_entry_rec entry;

    if (fen == nullptr) {
        int positions = 0;
        bool sorted = true;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        for (int i = 0; i < count; i++) {
            read_entry(&entry, i);
            if (i == 0) first = entry.position_key;
            // Counts runs of equal keys, which equals the number of distinct positions only when
            // equal keys are adjacent: keys 5, 5, 9 give 2, but 5, 9, 5 give 3 and "sorted no".
            // The test for i == 0 is needed because last starts at 0, which could itself be a key.
            if (i == 0 || entry.position_key != last) positions++;
            if (i > 0 && entry.position_key < last) sorted = false;
            last = entry.position_key;
        }
        std::printf("book %s\n", path);
        std::printf("entries    %d\n", count);
        std::printf("positions  %d\n", positions);
        if (count > 0) {
            std::printf("first key  %016" PRIX64 "\n", first);
            std::printf("last key   %016" PRIX64 "\n", last);
        }
        std::printf("sorted     %s\n", sorted ? "yes" : "no");
        std::printf("book entries %d positions %d sorted %s\n", count, positions,
                    sorted ? "yes" : "no");
        return 0;
    }

    board_t board;
    tool_board_from_fen(&board, fen, false);
    std::vector<book_entry_rec> found;
    // Reads on from the first match until the key changes, so entries of one position must lie
    // next to each other. An empty book skips the lookup and the loop altogether.
    for (int i = count > 0 ? first_index_of(board.full_key) : 0; i < count; i++) {
        read_entry(&entry, i);
        if (entry.position_key != board.full_key) break;
        found.push_back(entry);
    }
    long total = 0;
    for (const book_entry_rec& e : found) total += e.pick_weight;
    std::printf("key %016" PRIX64 ": %zu entries, total weight %ld\n", board.full_key, found.size(),
                total);
    std::printf("%-7s %7s %7s %7s %7s\n", "move", "weight", "share", "aux_a", "aux_b");
    for (const book_entry_rec& e : found) {
        // The total is 0 when nothing but zero-weight entries were found, such as moves that only
        // losers played; the guard avoids dividing by it. Weights 3 and 1 show as 75.0% and 25.0%.
        double share = total > 0 ? 100.0 * e.pick_weight / static_cast<double>(total) : 0.0;
        std::printf("%-7s %7u %6.1f%% %7u %7u\n", book_move_text(e.move_code).c_str(),
                    e.pick_weight, share, e.aux_a, e.aux_b);
    }
    std::printf("book moves %zu\n", found.size());
    return 0;
}

// Totals for one move in one position over all games. The two fields differ in use: count is held
// against --min-count, while weight becomes the entry's weight and stays 0 for a move seen only in
// lost games.
struct book_stat {
    long count = 0;
    long weight = 0;
};

// Appends the low size bytes of value, highest first, whatever the machine's byte order: 0x0102
// with size 2 gives 01 then 02. Higher bytes are dropped silently, so callers must keep values in
// range.
void put_be(std::string* out, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; i--)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Replays every game, sums up the moves per position, then writes the totals as a book. Expects
// argv[0] to be "make", as tool_book passes it, so the paths are argv[1] and argv[2].
int book_make(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: osprel-tool book make PGN OUT [--max-ply N] [--min-count K]\n");
        return 2;
    }
    const char* pgn_path = argv[1];
    const char* out_path = argv[2];
    int max_ply = 1000;
    long min_count = 1;
    for (int i = 3; i < argc; i++) {
        // An option given last, without its value, fails the i + 1 test and ends up reported as an
        // unknown argument.
        if (std::strcmp(argv[i], "--max-ply") == 0 && i + 1 < argc) {
            max_ply = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--min-count") == 0 && i + 1 < argc) {
            min_count = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "book make: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    std::ifstream in(pgn_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "book make: cannot open %s: %s\n", pgn_path, std::strerror(errno));
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::vector<pgn_game_t> games = pgn_read(buffer.str());

    // The map's order is the file's order: ascending by key, then by move code. That keeps a
    // position's entries together, as book_show needs, and merges positions reached by different
    // move orders.
    std::map<std::pair<std::uint64_t, int>, book_stat> stats;
    long plies = 0;
    for (const pgn_game_t& game : games) {
        auto tag = [&](const char* name) {
            auto it = game.tags.find(name);
            return it == game.tags.end() ? std::string("?") : it->second;
        };
        board_t board;
        auto fen = game.tags.find("FEN");
        board_from_fen(&board, fen == game.tags.end() ? StartFen : fen->second.c_str());
        // The game's own result comes first, then the Result tag, then "?". Any text other than
        // the three results tested below earns no points, though the moves are still counted.
        const std::string& result = game.result.empty() ? tag("Result") : game.result;
        int ply = 0;
        for (const std::string& san : game.sans) {
            int move = pgn_move_from_san(san, &board);
            // One unreadable move ends the whole run before the output is opened, so an existing
            // book stays as it was. The number reported counts half-moves: Black's first reply is
            // 2.
            if (move == NoMove) {
                std::fprintf(stderr,
                             "book make: game %d (%s - %s): cannot read move %d \"%s\"; no book "
                             "written\n",
                             game.number, tag("White").c_str(), tag("Black").c_str(), ply + 1,
                             san.c_str());
                return 1;
            }
            // Moves past the limit are still read and played, so they add to plies and can still
            // stop the run. With --max-ply 2, plies 0 and 1 are recorded.
            if (ply < max_ply) {
                int me = board.side_to_move;
                // Two points for the winner's moves, one for a draw, none for the loser's.
                int points = result == "1/2-1/2" ? 1
                             : (result == "1-0" && me == White) || (result == "0-1" && me == Black)
                                 ? 2
                                 : 0;
                // A promotion is written without its piece field so that the engine plays it
                // (as a queen); an under-promotion cannot be written that way and is left out.
                if (!move_is_under_promote(move)) {
                    book_stat& s = stats[{board.full_key, book_move_code(move, &board)}];
                    s.count++;
                    s.weight += points;
                }
            }
            // The move is made only after recording, because the entry belongs to the position
            // before it; the next SAN text is then read against the updated board.
            undo_t undo;
            move_do(&board, move, &undo);
            ply++;
            plies++;
        }
    }

    std::string data;
    long written = 0;
    long positions = 0;
    std::uint64_t last_key = 0;
    for (const auto& [key_move, s] : stats) {
        // The threshold looks at how often a move was played, not at its points, so a frequent
        // move with weight 0 is still written.
        if (s.count < min_count) continue;
        // Each entry takes 16 bytes: key 8, move 2, weight 2, and two zero fields of 2 each.
        put_be(&data, key_move.first, 8);
        put_be(&data, static_cast<std::uint64_t>(key_move.second), 2);
        // The cap keeps the weight within its two bytes: 40000 wins make 80000 points, stored as
        // 65535, where cutting off the high bytes would leave 14464.
        put_be(&data, static_cast<std::uint64_t>(std::min(s.weight, 65535L)), 2);
        put_be(&data, 0, 2);
        put_be(&data, 0, 2);
        if (written == 0 || key_move.first != last_key) positions++;
        last_key = key_move.first;
        written++;
    }

    // Write next to the target and rename, so a failure never leaves a partial book behind.
    std::string tmp = std::string(out_path) + ".tmp";
    std::FILE* out = std::fopen(tmp.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "book make: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
        return 1;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes
    // buffered data, so its failure counts as a failed write.
    ok = std::fclose(out) == 0 && ok;
    // The rename is tried only after a complete write; if either fails, the temporary file is
    // removed.
    if (!ok || !my_file_replace(tmp.c_str(), out_path)) {
        std::fprintf(stderr, "book make: cannot write %s: %s\n", out_path, std::strerror(errno));
        std::remove(tmp.c_str());
        return 1;
    }
    std::printf("games %zu plies %ld\n", games.size(), plies);
    std::printf("book %s entries %ld positions %ld\n", out_path, written, positions);
    return 0;
}

// Picks the subcommand from argv[1] and shifts the arguments by one for book_make. Wrong usage
// returns 2, as opposed to 1 for a failed run.
int tool_book(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "show") == 0) {
        return book_show(argv[2], argc >= 4 ? argv[3] : nullptr);
    }
    if (argc >= 2 && std::strcmp(argv[1], "make") == 0) return book_make(argc - 1, argv + 1);
    std::fprintf(stderr,
                 "usage: osprel-tool book show FILE [FEN]\n"
                 "       osprel-tool book make PGN OUT [--max-ply N] [--min-count K]\n");
    return 2;
}

tool_command reg("book", "show FILE [FEN] | make PGN OUT [--max-ply N] [--min-count K]", tool_book);

}  // namespace

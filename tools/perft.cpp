// osprel-tool perft: counts the leaves of the legal move tree to a given depth, the standard way
// to prove a move generator right against other programs' counts and to measure its speed.
//
//   --divide  print "<move> <count>" for each root move first
//   --bulk    count the legal moves of the last ply instead of playing them
//   --check   test the generators, legality tests and move making against each other and against
//             brute force at every node; stop with the FEN, the move and the rule at the first
//             disagreement
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/util.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "movegen/move_count.h"
#include "movegen/move_legal.h"
#include "tools/consistency.h"
#include "tools/tool.h"

namespace {

struct perft_options {
    bool bulk = false;
    bool check = false;
};

constexpr int MaxDepth = 64;

std::uint32_t RandomState = 0x9E3779B9u;
// The record before each ply's current move, for the exact-restoration test of --check.
board_t Snapshots[MaxDepth];

[[noreturn]] void report_failure(const board_t* board, const consistency_failure_t* failure) {
    char fen[FenBufferSize];
    char move[16] = "-";
    board_to_fen(board, fen, sizeof fen);
    if (failure->move != NoMove) move_to_string(failure->move, move, sizeof move);
    std::printf("check failed: %s\nfen: %s\nmove: %s\n", failure->rule, fen, move);
    std::fflush(stdout);
    std::exit(1);
}

// One level of the tree. With --check the node's rules run first, and every move is followed by
// the test of the incremental state and, after move_undo, by a byte comparison with the record
// as it was before the move.
std::uint64_t perft_node(board_t* board, int depth, const perft_options& options, bool divide) {
    if (depth == 0) return 1;
    if (options.bulk && depth == 1 && !divide && !options.check) {
        return static_cast<std::uint64_t>(move_count_legal(board));
    }

    list_t list;
    gen_legal_moves(&list, board);

    if (options.check) {
        consistency_failure_t failure{};
        if (!consistency_check_node(board, &RandomState, &failure)) report_failure(board, &failure);
    }

    if (options.bulk && depth == 1 && !divide) return static_cast<std::uint64_t>(list.length);

    std::uint64_t nodes = 0;
    for (int i = 0; i < list.length; i++) {
        const int move = list.moves[i];
        std::uint64_t count = 1;
        if (!(options.bulk && depth == 1)) {
            board_t* before = &Snapshots[depth];
            if (options.check) std::memcpy(before, board, consistency::live_prefix(board));
            undo_t undo;
            move_do(board, move, &undo);
            if (options.check) {
                consistency_failure_t failure{};
                if (!consistency_check_incremental(board, &failure)) {
                    failure.move = move;
                    report_failure(board, &failure);
                }
            }
            count = perft_node(board, depth - 1, options, false);
            move_undo(board, move, &undo);
            if (options.check) {
                if (!consistency::same_bytes(board, before)) {
                    consistency_failure_t failure{"move_undo restores the record exactly", move};
                    report_failure(board, &failure);
                }
            }
        }
        if (divide) {
            char text[16];
            move_to_string(move, text, sizeof text);
            std::printf("%s %llu\n", text, static_cast<unsigned long long>(count));
        }
        nodes += count;
    }
    return nodes;
}

int perft_command(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: osprel-tool perft DEPTH [FEN] [--divide] [--bulk] [--check] [--chess960]\n");
        return 2;
    }
    char* end = nullptr;
    const long depth_value = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || depth_value < 0 || depth_value >= MaxDepth) {
        std::fprintf(stderr, "perft: the depth must be a number from 0 to %d\n", MaxDepth - 1);
        return 2;
    }
    const int depth = static_cast<int>(depth_value);
    perft_options options;
    bool divide = false;
    bool chess960 = false;
    std::string fen;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "--divide") == 0) {
            divide = true;
        } else if (std::strcmp(argv[i], "--bulk") == 0) {
            options.bulk = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            options.check = true;
        } else if (std::strcmp(argv[i], "--chess960") == 0) {
            chess960 = true;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "perft: unknown option %s\n", argv[i]);
            return 2;
        } else {
            // The FEN may come as one argument or as its six fields.
            if (!fen.empty()) fen += ' ';
            fen += argv[i];
        }
    }

    static board_t board;  // zeroed, so that the record compares byte for byte
    tool_board_from_fen(&board, fen.empty() ? StartFen : fen.c_str(), chess960);

    const double start = now_real();
    const std::uint64_t nodes = perft_node(&board, depth, options, divide);
    const double elapsed = now_real() - start;
    const long long ms = static_cast<long long>(elapsed * 1000.0);
    const long long nps =
        elapsed > 0.0 ? static_cast<long long>(static_cast<double>(nodes) / elapsed) : 0;
    std::printf("nodes %llu time %lld nps %lld\n", static_cast<unsigned long long>(nodes), ms, nps);
    return 0;
}

tool_command reg("perft", "DEPTH [FEN] [--divide] [--bulk] [--check] [--chess960]", perft_command);

}  // namespace

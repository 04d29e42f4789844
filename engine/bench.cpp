// The search bench: a fixed set of positions searched to a fixed depth with fresh tables and
// default options; prints the nodes and best move of each and the totals. At a fixed depth, with
// one thread and the default 16 MB table, the node total is the search's signature: any change
// in search behaviour changes it. With several threads the nodes of all threads are summed, and
// vary from run to run.
#include "engine/bench.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/option.h"
#include "base/util.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/move.h"
#include "search/report.h"
#include "search/search.h"
#include "search/trans.h"

namespace {

constexpr int DefaultDepth = 9;

// Openings, middlegames with tactics, and endings of every kind.
const char* const BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 3 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6",
    "rnbqkbnr/ppp2ppp/4p3/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3",
    "rn1qkbnr/pp2pppp/2p5/5b2/3PN3/8/PPP2PPP/R1BQKBNR w KQkq - 1 5",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "r2qk2r/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2QK2R w KQkq - 0 7",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2K4/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 w - - 0 1",
    "1K6/1P1k4/8/8/8/8/r7/2R5 w - - 0 1",
    "4k3/8/8/3PK3/8/8/r7/7R b - - 0 1",
    "8/8/1p1k4/p1p5/P1P5/1P1K4/8/8 w - - 0 1",
    "7r/8/8/4k3/8/8/2Q5/4K3 w - - 0 1",
    "8/6pk/8/8/8/8/5QPK/3q4 w - - 0 1",
    "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1",
};

}  // namespace

int bench_run(int argc, char** argv) {
    int depth = DefaultDepth;
    if (argc >= 2) depth = std::atoi(argv[1]);
    if (depth < 1 || depth > DeepestIteration) {
        std::fprintf(stderr, "bench: DEPTH must lie in 1..%d\n", DeepestIteration);
        return 2;
    }
    int threads = 1;
    if (argc >= 3) threads = std::atoi(argv[2]);
    if (threads < 1 || threads > MaxThreads) {
        std::fprintf(stderr, "bench: THREADS must lie in 1..%d\n", MaxThreads);
        return 2;
    }
    if (argc >= 4) {
        const int megabytes = std::atoi(argv[3]);
        if (megabytes < option_min(OptHash) || megabytes > option_max(OptHash)) {
            std::fprintf(stderr, "bench: HASH must lie in %d..%d (MB)\n", option_min(OptHash),
                         option_max(OptHash));
            return 2;
        }
        option_set("Hash", argv[3]);
        trans_free(Trans);
        trans_alloc(Trans);
    }
    option_set("OwnBook", "false");
    option_set("Threads", std::to_string(threads).c_str());

    // The search's own lines are dropped: the bench prints only its own.
    SearchReporter = search_reporter_t{};
    BoardWarningHook = nullptr;
    FILE* out = stdout;

    std::int64_t total_nodes = 0;
    double total_seconds = 0.0;
    int index = 0;
    for (const char* fen : BenchPositions) {
        trans_clear(Trans);
        board_from_fen(&SearchInput.root_board, fen);
        search_clear();
        SearchInput.depth_capped = true;
        SearchInput.depth_cap = depth;

        const double start = now_real();
        search();
        const double seconds = now_real() - start;

        search_update_current();
        const std::int64_t nodes = SearchInfo.node_count;
        char move[16];
        move_to_string(search_poll_main_thread()->best[0].line_move, move, sizeof move);
        index++;
        std::fprintf(out, "position %2d nodes %10lld time %7.0f bestmove %-6s %s\n", index,
                     static_cast<long long>(nodes), seconds * 1000.0, move, fen);
        std::fflush(out);
        total_nodes += nodes;
        total_seconds += seconds;
    }

    const double ms = total_seconds * 1000.0;
    const double nps = total_seconds > 0.0 ? static_cast<double>(total_nodes) / total_seconds : 0.0;
    std::fprintf(out, "bench nodes %lld time %.0f nps %.0f\n", static_cast<long long>(total_nodes),
                 ms, nps);
    // The last line as the distributed testing frameworks read it: the node count, then the
    // speed, each before its unit.
    std::fprintf(out, "%lld nodes %.0f nps\n", static_cast<long long>(total_nodes), nps);
    std::fflush(out);
    return 0;
}

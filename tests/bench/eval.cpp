// Evaluations per second over a fixed set of positions, with the early (lazy) exit on and off.
// The positions come from seeded random games, so the set is the same on every run; the pawn
// and material tables are warm after the first pass, as they are in a search.
#include "eval/eval.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "base/option.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "engine/init.h"
#include "movegen/move_legal.h"

namespace {

void engine_set_up() {
    option_init();
    init_tables();
    init_eval_tables();
}

const std::vector<board_t>& positions() {
    static std::vector<board_t> set;
    if (!set.empty()) return set;
    engine_set_up();
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 1",
        "8/pp3k2/2p1p3/3pPp2/3P1P2/2P3K1/PP6/8 w - - 0 1",
    };
    std::mt19937 rng(7);
    for (const char* fen : starts) {
        for (int game = 0; game < 64; game++) {
            board_t board;
            board_from_fen(&board, fen);
            for (int ply = 0; ply < 40; ply++) {
                list_t list;
                gen_legal_moves(&list, &board);
                if (list.length == 0) break;
                undo_t undo;
                move_do(&board, list.moves[rng() % static_cast<unsigned>(list.length)], &undo);
                set.push_back(board);
            }
        }
    }
    return set;
}

// Evaluates every position with a null window around 0, as most nodes of a search see it.
void run(benchmark::State& state, bool lazy) {
    const std::vector<board_t>& set = positions();
    option_set("Osprel Lazy Eval", lazy ? "true" : "false");
    eval_init();
    long long sum = 0;
    for (auto _ : state) {
        for (const board_t& board : set) sum += eval(&board, 0, 1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(set.size()));
    state.counters["positions"] = static_cast<double>(set.size());
    option_set("Osprel Lazy Eval", "true");
    eval_init();
}

void BM_EvalLazyExit(benchmark::State& state) {
    run(state, true);
}
void BM_EvalNoLazyExit(benchmark::State& state) {
    run(state, false);
}

// The full window never allows the early exit.
void BM_EvalFullWindow(benchmark::State& state) {
    const std::vector<board_t>& set = positions();
    long long sum = 0;
    for (auto _ : state) {
        for (const board_t& board : set) sum += eval(&board, -30000, 30000);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(set.size()));
}

// How often the early exit is taken on this set with the null window.
void BM_LazyExitShare(benchmark::State& state) {
    const std::vector<board_t>& set = positions();
    long long taken = 0;
    for (auto _ : state) {
        taken = 0;
        for (const board_t& board : set) {
            eval_trace_t trace;
            eval_trace(&board, 0, 1, &trace);
            taken += trace.lazy_exit ? 1 : 0;
        }
    }
    state.counters["lazy_share_percent"] =
        100.0 * static_cast<double>(taken) / static_cast<double>(set.size());
}

BENCHMARK(BM_EvalLazyExit);
BENCHMARK(BM_EvalNoLazyExit);
BENCHMARK(BM_EvalFullWindow);
BENCHMARK(BM_LazyExitShare)->Iterations(1);

// Stockfish's own benchmark on the same machine in the same run, for scale: nearly every node of
// its search runs its (network) evaluation, so its nodes per second bound its evaluations per
// second in a search from above.
void stockfish_reference() {
    std::FILE* pipe = popen("/usr/games/stockfish bench 16 1 10 2>&1", "r");
    if (pipe == nullptr) return;
    char line[256];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        if (std::strncmp(line, "Nodes/second", 12) == 0) {
            std::printf("stockfish bench 16 1 10 (one thread, whole search): %s", line);
        }
    }
    pclose(pipe);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (access("/usr/games/stockfish", X_OK) == 0) stockfish_reference();
    return 0;
}

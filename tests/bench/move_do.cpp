// Move making and the attack tests, in operations per second, over a fixed set of positions
// from seeded random games: every legal move made and taken back, every square tested for
// attacks by both sides, the checkers record and the king-zone test of every piece.
#include "board/move_do.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "base/option.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/list.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/square.h"
#include "movegen/move_legal.h"

namespace {

// Every benchmark here walks one shared vector, built by the first call of positions() and kept
// until the process ends, in which a board is stored beside the legal moves generated for it. The
// two make-and-unmake benchmarks work on the stored boards in place, so each move must be taken
// back before the next, or the lists would no longer fit their boards. The attack benchmarks only
// read the boards and add up their results, so that the calls have a visible use.
struct position_t {
    board_t board;
    list_t legal;
};

void engine_set_up() {
    option_init();
    square_init();
    piece_init();
    value_init();
    vector_init();
    attack_init();
    move_do_init();
    random_init();
    hash_init();
    pst_init();
}

// The reference is not const because the move benchmarks change the boards. Callers fetch the set
// before their timed loop, which keeps the cost of building it out of the figures.
std::vector<position_t>& positions() {
    static std::vector<position_t> set;
    if (!set.empty()) return set;
    engine_set_up();
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 1",
        "8/pp3k2/2p1p3/3pPp2/3P1P2/2P3K1/PP6/8 w - - 0 1",
    };
    // The standard fixes the output of mt19937 for a given seed, and the plain remainder below
    // avoids library-dependent distributions.
    std::mt19937 rng(11);
    for (const char* fen : starts) {
        for (int game = 0; game < 8; game++) {
            board_t board;
            board_from_fen(&board, fen);
            for (int ply = 0; ply < 40; ply++) {
                list_t list;
                gen_legal_moves(&list, &board);
                if (list.length == 0) break;
                // Stored before the move is made, so the list belongs to this board. A position
                // without legal moves never gets here, and the set holds at most 4 * 8 * 40 = 1280
                // entries.
                set.push_back({board, list});
                undo_t undo;
                move_do(&board, list.moves[rng() % static_cast<unsigned>(list.length)], &undo);
            }
        }
    }
    return set;
}

void BM_MoveDoUndo(benchmark::State& state) {
    std::vector<position_t>& set = positions();
    long long moves = 0;
    for (auto _ : state) {
        for (position_t& p : set) {
            for (int i = 0; i < p.legal.length; i++) {
                undo_t undo;
                move_do(&p.board, p.legal.moves[i], &undo);
                // Using the key between the two calls keeps the compiler from treating the made
                // move as unused work.
                benchmark::DoNotOptimize(p.board.full_key);
                move_undo(&p.board, p.legal.moves[i], &undo);
            }
            moves += p.legal.length;
        }
    }
    // The count already runs over all iterations, so it is not multiplied by them.
    state.SetItemsProcessed(moves);
    state.counters["positions"] = static_cast<double>(set.size());
}

void BM_MoveDoNullUndo(benchmark::State& state) {
    std::vector<position_t>& set = positions();
    for (auto _ : state) {
        for (position_t& p : set) {
            undo_t undo;
            move_do_null(&p.board, &undo);
            benchmark::DoNotOptimize(p.board.full_key);
            move_undo_null(&p.board, &undo);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(set.size()));
}

void BM_IsAttacked(benchmark::State& state) {
    const std::vector<position_t>& set = positions();
    long long hits = 0;
    for (auto _ : state) {
        for (const position_t& p : set) {
            for (int i = 0; i < 64; i++) {
                hits += is_attacked(&p.board, SquareFrom64[i], White);
                hits += is_attacked(&p.board, SquareFrom64[i], Black);
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    // 64 squares times two sides give 128 tests a position.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(set.size()) * 128);
}

void BM_AttackSet(benchmark::State& state) {
    const std::vector<position_t>& set = positions();
    int checks = 0;
    for (auto _ : state) {
        for (const position_t& p : set) {
            attack_t attack;
            attack_set(&attack, &p.board);
            checks += attack.checker_count;
        }
    }
    benchmark::DoNotOptimize(checks);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(set.size()));
}

void BM_PieceAttackKing(benchmark::State& state) {
    const std::vector<position_t>& set = positions();
    long long tests = 0;
    int hits = 0;
    for (auto _ : state) {
        for (const position_t& p : set) {
            for (int colour = 0; colour < 2; colour++) {
                // Entry 0 of a piece list is the king, here the other side's; the loop below
                // starts at entry 1 to skip the own king and stops at NoSquare.
                int king = p.board.piece_list[colour ^ 1][0];
                for (const int* s = p.board.piece_list[colour] + 1; *s != NoSquare; s++) {
                    hits += piece_attack_king(&p.board, p.board.contents[*s], *s, king);
                    tests++;
                }
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(tests);
}

BENCHMARK(BM_MoveDoUndo);
BENCHMARK(BM_MoveDoNullUndo);
BENCHMARK(BM_IsAttacked);
BENCHMARK(BM_AttackSet);
BENCHMARK(BM_PieceAttackKing);

}  // namespace

// Whichever benchmark runs first, even under a filter, builds the set.
BENCHMARK_MAIN();

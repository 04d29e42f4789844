// Limited strength: a node budget per move and a choice among the searched lines.
#include "search/strength.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "base/option.h"
#include "search/search_poll.h"
#include "search/thread.h"

namespace {

// Limited strength: for each calibrated UCI_Elo, the nodes a move may search (log 2) and the
// spread, in centipawns, of the random bonus that lets a lesser line win. Between two rows both
// follow the straight line (the node count on a log scale). At least StrengthLines lines are
// searched so that there is a choice.
struct strength_row_t {
    int elo;
    double log2_nodes;
    int spread;
};
constexpr strength_row_t StrengthRows[] = {
    {1320, 8.8, 200},
    {1400, 10.0, 120},
    {1700, 13.3, 70},
    {2000, 17.0, 0},
};
constexpr int StrengthRowCount = static_cast<int>(sizeof StrengthRows / sizeof StrengthRows[0]);
constexpr int StrengthLines = 4;
// The rows span the range UCI_Elo offers, and the lines searched for the choice fit the search's
// line records.
static_assert(StrengthRows[0].elo == option_min(OptElo) &&
                  StrengthRows[StrengthRowCount - 1].elo == option_max(OptElo),
              "the strength rows cover the UCI_Elo range");
static_assert(StrengthLines <= MaxLines, "the strength limit's lines fit the best-line records");

void strength_at(int elo, std::int64_t* nodes, int* spread) {
    int i = 0;
    while (i + 2 < StrengthRowCount && elo > StrengthRows[i + 1].elo) i++;
    const strength_row_t& a = StrengthRows[i];
    const strength_row_t& b = StrengthRows[i + 1];
    double t = static_cast<double>(elo - a.elo) / (b.elo - a.elo);
    if (t < 0.0) t = 0.0;
    if (t > 1.0) t = 1.0;
    *nodes = static_cast<std::int64_t>(std::exp2(a.log2_nodes + t * (b.log2_nodes - a.log2_nodes)));
    *spread = static_cast<int>(a.spread + t * (b.spread - a.spread) + 0.5);
}

// A fixed sequence of pseudo-random numbers from a seed (splitmix64): the same position at the
// same setting always gets the same choice, on any machine.
std::uint64_t mix64(std::uint64_t* state) {
    std::uint64_t z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

// Limited strength: one of the searched lines becomes the result. Each line's score gets a
// random bonus of 0 .. spread centipawns and the best total wins, so that a line close behind
// the best is often played and one far behind rarely or never.
void strength_choose(int spread) {
    search_thread_t* main = search_poll_main_thread();
    if (spread <= 0 || SearchInput.last_line <= 0) return;
    std::uint64_t state =
        SearchInput.root_board.full_key ^ (static_cast<std::uint64_t>(option_spin(OptElo)) << 48);
    int chosen = 0;
    long long chosen_total = 0;
    for (int i = 0; i <= SearchInput.last_line; i++) {
        const best_line_t& line = main->best[i];
        const long long bonus = static_cast<long long>(mix64(&state) % (spread + 1));
        if (line.line_move == NoMove || line.line_bound == BoundNone) continue;
        const long long total = line.line_score + bonus;
        if (i == 0 || total > chosen_total) {
            chosen = i;
            chosen_total = total;
        }
    }
    if (chosen != 0) std::swap(main->best[0], main->best[chosen]);
}

int strength_limit() {
    int strength_spread = 0;
    if (option_check(OptLimitStrength)) {
        std::int64_t budget = 0;
        strength_at(option_spin(OptElo), &budget, &strength_spread);
        if (!SearchInput.nodes_capped || SearchInput.node_cap > budget) {
            SearchInput.nodes_capped = true;
            SearchInput.node_cap = budget;
        }
        SearchInput.least_lines = StrengthLines;
        SearchInput.limited = true;
    }
    return strength_spread;
}

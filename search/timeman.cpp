// The time rules: how much of the clock a move may take.
#include "search/timeman.h"

#include <algorithm>
#include <cstdint>

#include "base/option.h"
#include "search/search_poll.h"
#include "search/thread.h"

namespace {

// Time management constants. A small part of the clock is held back for the communication
// with the interface; the rest is spread over the moves still to play before the next time
// control (or over an assumed horizon of 30 moves).
constexpr double ReserveFactor = 0.95;
constexpr double ReserveSeconds = 1.0;
// On a short clock the fixed second would be all the time there is: the fixed part of the reserve
// is never more than this share of the clock (from 10 s on the share is a second or more and the
// second stands), but at least ReserveFloorSeconds, so that a clock of 1 s leaves 0.65 s to
// spread over the moves, and a long game without increment keeps enough for the depth-1
// replies of its last hundred moves or more, a few milliseconds each with the pipes.
constexpr double ReserveShare = 0.1;
constexpr double ReserveFloorSeconds = 0.3;
constexpr int MovesHorizon = 30;
constexpr double PonderBonus = 1.25;  // pondering recovers time on the opponent's clock
constexpr double HardShare = 0.5;     // the hard limit may take half of the time in hand
constexpr double MoveTimeSoftFactor = 5.0;
// The increment rule: a move may spend most of the increment that comes back with it, but never
// more than the clock holds less the move overhead and this margin (a poll and the reply). Below
// a second on the clock these shares shrink with what is left of it: the time a reply takes on its
// way (pipes, the interface, a busy machine) comes off the clock too, and a move that spent the
// whole increment would let that drain the clock to a forfeit; with less spent, the clock
// settles where the increment pays for both.
constexpr double IncrementSoftShare = 0.75;
constexpr double IncrementHardShare = 1.0;
constexpr double ClockSafetySeconds = 0.05;
// Below this hard limit the main thread polls every NodeLimitPollPeriod nodes: the usual 10,000
// are some 10 ms of search, as long as the whole move may take.
constexpr double ShortHardLimit = 0.25;

}  // namespace

void timeman_limits(double time, double inc, int movestogo, double movetime,
                    search_limits_t* limits) {
    limits->clock_capped = false;
    limits->soft_limit = 0.0;
    limits->hard_limit = 0.0;
    int moves = (movestogo >= 1 && movestogo <= MovesHorizon) ? movestogo : MovesHorizon;

    if (inc < 0.0) inc = 0.0;
    // The move overhead (network and interface lag, milliseconds) is gone from the clock before
    // the engine sees it.
    const double overhead = option_spin(OptMoveOverhead) / 1000.0;
    if (time >= 0.0) {
        time -= overhead;
        if (time < 0.0) time = 0.0;
    }

    if (option_int(OptSearchTime) > 0) movetime = option_int(OptSearchTime);

    if (movetime >= 0.0) {
        // A fixed time per move: use all of it unless a depth limit or a mate ends the search.
        limits->clock_capped = true;
        limits->soft_limit = MoveTimeSoftFactor * movetime;
        limits->hard_limit = movetime;
    } else if (time >= 0.0) {
        limits->clock_capped = true;
        // Most of the increment, within the clock less the safety margin: the rule below holds
        // back up to a whole second and would otherwise give little on a low clock, however
        // large the increment.
        double usable = time - ClockSafetySeconds;  // the overhead is already gone
        if (usable < 0.0) usable = 0.0;
        const double kept = std::min(1.0, usable / ReserveSeconds);
        const double inc_soft = std::min(IncrementSoftShare * kept * inc, usable);
        const double inc_hard = std::min(IncrementHardShare * kept * inc, usable);

        time = time * ReserveFactor -
               std::min(ReserveSeconds, std::max(ReserveFloorSeconds, ReserveShare * time));
        if (time < 0.0) time = 0.0;
        double total = time + inc * (moves - 1);
        double alloc = total / moves;
        if (option_check(OptPonder)) alloc *= PonderBonus;
        limits->soft_limit = alloc < time ? alloc : time;
        double hard =
            limits->soft_limit > total * HardShare ? limits->soft_limit : total * HardShare;
        limits->hard_limit = time < hard ? time : hard;
        // On a clock of a few tenths of a second the share above leaves too little for the
        // reply to arrive in time: neither limit goes past the clock less the safety margin
        // (on a clock of a second or more the rule always stays well inside it).
        if (limits->soft_limit > usable) limits->soft_limit = usable;
        if (limits->hard_limit > usable) limits->hard_limit = usable;
        // Where the increment rule gives more, it stands.
        if (inc_soft > limits->soft_limit) limits->soft_limit = inc_soft;
        if (inc_hard > limits->hard_limit) limits->hard_limit = inc_hard;
    }
}

void timeman_tune_poll() {
    // Under a node limit the main thread polls often enough to stop within a poll of the limit
    // (1,024 nodes at most), and a small limit more often still, so that the nodes searched stay
    // close to it.
    if (SearchInput.clock_capped && SearchInput.hard_limit < ShortHardLimit &&
        NodeLimitPollPeriod < SearchInfo.poll_period) {
        SearchInfo.poll_period = NodeLimitPollPeriod;
        search_poll_main_thread()->poll_countdown = SearchInfo.poll_period;
    }
    if (SearchInput.nodes_capped) {
        std::int64_t period = SearchInput.node_cap / 16;
        if (period > NodeLimitPollPeriod) period = NodeLimitPollPeriod;
        if (period < 100) period = 100;
        if (period < SearchInfo.poll_period) {
            SearchInfo.poll_period = static_cast<int>(period);
            search_poll_main_thread()->poll_countdown = SearchInfo.poll_period;
        }
    }
}

#include "engine/go.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/io.h"
#include "base/option.h"
#include "base/util.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "book/book.h"
#include "engine/protocol.h"
#include "movegen/move_legal.h"
#include "movegen/move_perft.h"
#include "search/search.h"

namespace {

// Time management constants. A small part of the clock is held back for the communication
// with the interface; the rest is spread over the moves still to play before the next time
// control (or over an assumed horizon of 30 moves).
constexpr double ReserveFactor = 0.95;
constexpr double ReserveSeconds = 1.0;
constexpr int MovesHorizon = 30;
constexpr double PonderBonus = 1.25;  // pondering recovers time on the opponent's clock
constexpr double HardShare = 0.5;     // the hard limit may take half of the time in hand
constexpr double MoveTimeSoftFactor = 5.0;
// The increment rule: a move may spend most of the increment that comes back with it, but never
// more than the clock holds less the move overhead and this margin (a poll and the reply). Inside
// the reserve these shares shrink with what is left of it: the time a reply takes on its way
// (pipes, the interface, a busy machine) comes off the clock too, and a move that spent the
// whole increment would let that drain the clock to a forfeit; with less spent, the clock
// settles where the increment pays for both.
constexpr double IncrementSoftShare = 0.75;
constexpr double IncrementHardShare = 1.0;
constexpr double ClockSafetySeconds = 0.05;
// Below this hard limit the main thread polls every NodeLimitPollPeriod nodes: the usual 10,000
// are some 10 ms of search, as long as the whole move may take.
constexpr double ShortHardLimit = 0.25;

// One blank-separated word of the command line: a pointer into the line and a length.
struct word_t {
    const char* text;
    int length;
};

// Finds the word after position p; false at the end of the line. Runs of blanks count as one
// separator; a blank is the only separator.
bool next_word(const char** p, word_t* word) {
    const char* s = *p;
    while (*s == ' ') s++;
    if (*s == '\0') return false;
    const char* start = s;
    while (*s != ' ' && *s != '\0') s++;
    word->text = start;
    word->length = static_cast<int>(s - start);
    *p = s;
    return true;
}

bool word_is(const word_t& word, const char* name) {
    return static_cast<int>(std::strlen(name)) == word.length &&
           std::strncmp(word.text, name, static_cast<std::size_t>(word.length)) == 0;
}

// The decimal number at the start of a word as atoi reads it (a word that does not start with
// digits reads as 0), but held inside the range of an int instead of overflowing.
int read_int(const word_t& word) {
    char buffer[32];
    int n = word.length < 31 ? word.length : 31;
    std::memcpy(buffer, word.text, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    long long value = std::strtoll(buffer, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::int64_t read_int64(const word_t& word) {
    char buffer[32];
    int n = word.length < 31 ? word.length : 31;
    std::memcpy(buffer, word.text, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return my_atoll(buffer);
}

// Milliseconds in the command, seconds inside the engine.
double read_seconds(const word_t& word) {
    return read_int(word) / 1000.0;
}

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

// Limited strength: one of the searched lines becomes the result. Each line's score gets a
// random bonus of 0 .. spread centipawns and the best total wins, so that a line close behind
// the best is often played and one far behind rarely or never.
void strength_choose(int spread) {
    search_thread_t* main = search_main_thread();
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

}  // namespace

void go_read_words(const char* line, go_command_t* command) {
    command->wtime = command->btime = command->winc = command->binc = -1.0;
    command->movetime = -1.0;
    command->movestogo = command->depth = command->mate = -1;
    command->nodes = -1;
    command->perft = -1;
    command->infinite = command->ponder = false;
    command->searchmove_count = -1;
    bool in_searchmoves = false;

    const char* p = line;
    word_t word;
    if (!next_word(&p, &word)) return;  // the command word itself

    while (next_word(&p, &word)) {
        // Words that take no value.
        if (word_is(word, "infinite")) {
            command->infinite = true;
            in_searchmoves = false;
            continue;
        }
        if (word_is(word, "ponder")) {
            command->ponder = true;
            in_searchmoves = false;
            continue;
        }
        if (word_is(word, "searchmoves")) {
            in_searchmoves = true;
            if (command->searchmove_count < 0) command->searchmove_count = 0;
            continue;
        }
        // Words that take the next word as their value. A word that is none of them is a move
        // of the searchmoves list, or else skipped.
        static const char* const Valued[] = {"wtime",     "btime", "winc", "binc",  "movetime",
                                             "movestogo", "depth", "mate", "nodes", "perft"};
        int kind = -1;
        for (int i = 0; i < 10; i++) {
            if (word_is(word, Valued[i])) kind = i;
        }
        if (kind < 0) {
            if (in_searchmoves && command->searchmove_count < MaxSearchMoves) {
                char* text = command->searchmoves[command->searchmove_count++];
                const int n = word.length < 7 ? word.length : 7;
                std::memcpy(text, word.text, static_cast<std::size_t>(n));
                text[n] = '\0';
            }
            continue;
        }
        in_searchmoves = false;
        word_t value;
        if (!next_word(&p, &value)) my_fatal("parse_go(): missing argument\n");
        switch (kind) {
            case 0:
                command->wtime = read_seconds(value);
                break;
            case 1:
                command->btime = read_seconds(value);
                break;
            case 2:
                command->winc = read_seconds(value);
                break;
            case 3:
                command->binc = read_seconds(value);
                break;
            case 4:
                command->movetime = read_seconds(value);
                break;
            case 5:
                command->movestogo = read_int(value);
                break;
            case 6:
                command->depth = read_int(value);
                break;
            case 7:
                command->mate = read_int(value);
                break;
            case 8:
                command->nodes = read_int64(value);
                break;
            default:
                command->perft = read_int(value);
                break;
        }
    }
}

void go_limits(const go_command_t* command, int side_to_move, go_limits_t* limits) {
    limits->until_stop = command->infinite || command->ponder;
    limits->depth_capped = false;
    limits->depth_cap = 0;
    limits->clock_capped = false;
    limits->soft_limit = 0.0;
    limits->hard_limit = 0.0;
    // A node limit of 0 or less (or a number that does not read) is none.
    limits->nodes_capped = command->nodes > 0;
    limits->node_cap = limits->nodes_capped ? command->nodes : 0;

    // Depth: the option, when set, overrides the command; a mate in n needs 2n - 1 plies.
    int depth = command->depth;
    if (option_int(OptSearchDepth) > 0) depth = option_int(OptSearchDepth);
    if (depth >= 0) {
        limits->depth_capped = true;
        limits->depth_cap = depth;
    } else if (command->mate >= 0) {
        long long plies = 2LL * command->mate - 1;
        limits->depth_capped = true;
        limits->depth_cap = plies > INT_MAX ? INT_MAX : static_cast<int>(plies);
    }

    int moves = (command->movestogo >= 1 && command->movestogo <= MovesHorizon) ? command->movestogo
                                                                                : MovesHorizon;

    double time = side_to_move == 1 ? command->btime : command->wtime;
    double inc = side_to_move == 1 ? command->binc : command->winc;
    if (inc < 0.0) inc = 0.0;
    // The move overhead (network and interface lag, milliseconds) is gone from the clock before
    // the engine sees it.
    const double overhead = option_spin(OptMoveOverhead) / 1000.0;
    if (time >= 0.0) {
        time -= overhead;
        if (time < 0.0) time = 0.0;
    }

    double movetime = command->movetime;
    if (option_int(OptSearchTime) > 0) movetime = option_int(OptSearchTime);

    if (movetime >= 0.0) {
        // A fixed time per move: use all of it unless a depth limit or a mate ends the search.
        limits->clock_capped = true;
        limits->soft_limit = MoveTimeSoftFactor * movetime;
        limits->hard_limit = movetime;
    } else if (time >= 0.0) {
        limits->clock_capped = true;
        // Most of the increment, within the clock less the safety margin: the rule below holds
        // back a whole second and would otherwise give nothing on a low clock, however large
        // the increment.
        double usable = time - ClockSafetySeconds;  // the overhead is already gone
        if (usable < 0.0) usable = 0.0;
        const double kept = std::min(1.0, usable / ReserveSeconds);
        const double inc_soft = std::min(IncrementSoftShare * kept * inc, usable);
        const double inc_hard = std::min(IncrementHardShare * kept * inc, usable);

        time = time * ReserveFactor - ReserveSeconds;
        if (time < 0.0) time = 0.0;
        double total = time + inc * (moves - 1);
        double alloc = total / moves;
        if (option_check(OptPonder)) alloc *= PonderBonus;
        limits->soft_limit = alloc < time ? alloc : time;
        double hard =
            limits->soft_limit > total * HardShare ? limits->soft_limit : total * HardShare;
        limits->hard_limit = time < hard ? time : hard;
        // Where the rule gives more, it stands.
        if (inc_soft > limits->soft_limit) limits->soft_limit = inc_soft;
        if (inc_hard > limits->hard_limit) limits->hard_limit = inc_hard;
    }
}

namespace {

// go perft N, printed as Stockfish prints it: "move: count" per root move, then the total.
void run_perft(int depth) {
    board_t board;
    board_copy(&board, &SearchInput.root_board);
    list_t list;
    gen_legal_moves(&list, &board);
    std::uint64_t total = 0;
    for (int i = 0; i < list.length && depth >= 1; i++) {
        const int move = list.moves[i];
        undo_t undo;
        move_do(&board, move, &undo);
        const std::uint64_t count = perft_count(&board, depth - 1);
        move_undo(&board, move, &undo);
        char text[8];
        move_to_string(move, text, sizeof text);
        send("%s: %llu", text, static_cast<unsigned long long>(count));
        total += count;
    }
    if (depth < 1) total = 1;
    send("%s", "");
    send("Nodes searched: %llu", static_cast<unsigned long long>(total));
}

}  // namespace

void parse_go(const char* line) {
    go_command_t command;
    go_read_words(line, &command);
    if (command.perft >= 0) {
        run_perft(command.perft);
        return;
    }

    search_clear();
    go_limits_t limits;
    go_limits(&command, SearchInput.root_board.side_to_move, &limits);
    SearchInput.until_stop = limits.until_stop;
    SearchInput.depth_capped = limits.depth_capped;
    SearchInput.depth_cap = limits.depth_cap;
    SearchInput.clock_capped = limits.clock_capped;
    SearchInput.soft_limit = limits.soft_limit;
    SearchInput.hard_limit = limits.hard_limit;
    SearchInput.nodes_capped = limits.nodes_capped;
    SearchInput.node_cap = limits.node_cap;

    // searchmoves: the root searches the listed moves that are legal here, each once.
    if (command.searchmove_count >= 0) {
        list_t legal;
        gen_legal_moves(&legal, &SearchInput.root_board);
        for (int i = 0; i < command.searchmove_count; i++) {
            const int move = move_from_string(command.searchmoves[i], &SearchInput.root_board);
            if (move != NoMove && list_contain(&legal, move) &&
                !list_contain(&SearchInput.search_moves, move)) {
                list_add(&SearchInput.search_moves, move);
            }
        }
        if (SearchInput.search_moves.length == 0 && legal.length > 0) {
            send("info string no move of searchmoves is legal here: searching every move");
        }
    }

    // Limited strength: a node budget per move (the smaller limit when go gives one too) and a
    // choice among several lines.
    int strength_spread = 0;
    if (option_check(OptLimitStrength)) {
        std::int64_t budget = 0;
        strength_at(option_spin(OptElo), &budget, &strength_spread);
        if (!SearchInput.nodes_capped || SearchInput.node_cap > budget) {
            SearchInput.nodes_capped = true;
            SearchInput.node_cap = budget;
        }
        SearchInput.least_lines = StrengthLines;
    }
    // Under a node limit the main thread polls often enough to stop within a poll of the limit
    // (1,024 nodes at most), and a small limit more often still, so that the nodes searched stay
    // close to it.
    if (SearchInput.clock_capped && SearchInput.hard_limit < ShortHardLimit &&
        NodeLimitPollPeriod < SearchInfo.poll_period) {
        SearchInfo.poll_period = NodeLimitPollPeriod;
        search_main_thread()->poll_countdown = SearchInfo.poll_period;
    }
    if (SearchInput.nodes_capped) {
        std::int64_t period = SearchInput.node_cap / 16;
        if (period > NodeLimitPollPeriod) period = NodeLimitPollPeriod;
        if (period < 100) period = 100;
        if (period < SearchInfo.poll_period) {
            SearchInfo.poll_period = static_cast<int>(period);
            search_main_thread()->poll_countdown = SearchInfo.poll_period;
        }
    }

    // A ponder or infinite search holds its bestmove until stop or ponderhit releases it.
    protocol_begin_search(command.ponder || command.infinite);
    // The opening book comes first, unless the engine ponders or searches until told to stop.
    int book = option_check(OptOwnBook) && !SearchInput.until_stop
                   ? book_move(&SearchInput.root_board)
                   : NoMove;
    if (SearchInput.search_moves.length > 0 && !list_contain(&SearchInput.search_moves, book)) {
        book = NoMove;  // a book move outside the list is not played
    }
    if (book != NoMove) {
        search_book_move(book);
    } else {
        search();
        strength_choose(strength_spread);
    }
    search_update_current();
    if (!protocol_end_search()) report_result();
    search_settle();
}

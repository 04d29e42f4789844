// Move ordering. A staged iterator hands the search one move at a time, the likeliest cut-off
// first, and generates the moves stage by stage so that an early cut-off saves the rest of the
// generation. The ordering memory it draws on (killer moves per height and history counts of quiet
// moves) is learnt during one search and reset at the start of the next.
#pragma once

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/list.h"
#include "board/pv.h"
#include "movegen/move_legal.h"

// What an iterator does when its current list runs out: the codes stored in StageSequence.
enum : int {
    StageNone = 0,
    StageEvasions = 1,
    StageHashMove = 2,
    StageCaptures = 3,
    StageLosingCaptures = 4,
    StageKillers = 5,
    StageQuiets = 6,
    StageQsEvasions = 7,
    StageQsCaptures = 8,
    StageQsChecks = 9,
    StageDone = 10,
};

// Where each sequence starts in StageSequence.
constexpr int StartEvasions = 0;
constexpr int StartMain = 2;
constexpr int StartQsEvasions = 8;
constexpr int StartQsChecks = 10;
constexpr int StartQsCaptures = 13;

// The test a move of the current list must pass before it is handed out.
enum : int {
    ScreenAsIs = 1,           // already legal (evasions)
    ScreenQsEvasion = 2,      // legality
    ScreenHashMove = 3,       // pseudo-legality of a stored move, then legality
    ScreenCapture = 4,        // losing captures and under-promotions are set aside for later
    ScreenLosingCapture = 5,  // legality
    ScreenKiller = 6,         // a stored quiet move: pseudo-legality, then legality
    ScreenQuiet = 7,          // legality; also reads the move's history ratio
    ScreenQsCapture = 8,      // losing captures and under-promotions are dropped
    ScreenQsCheck = 9,        // checks that lose material are dropped
};

// 12 piece kinds x 64 origins x 64 destinations.
constexpr int HistoryIndexCount = 12 * 64 * 64;
// No history entry may reach this value: the tables are halved first.
constexpr int HistoryHalveAt = 16384;
// history_value of a move whose quality the history cannot tell (every move but a quiet one).
constexpr int HistoryCertain = 16384;

// The ordering memory of one search thread, learnt during a search and forgotten at the next.
struct sort_memory_t {
    // The two most recent quiet moves that caused a cut-off at each height; slot 0 is the newer.
    std::uint16_t killers[HeightLimit][2];
    // Growing with the square of the depth at which a quiet move was best.
    std::uint16_t history_score[HistoryIndexCount];
    // How often a quiet move was good when it was searched, out of how often it was searched.
    std::uint16_t history_good[HistoryIndexCount];
    std::uint16_t history_play[HistoryIndexCount];
};

// The stage sequences, each ended by StageDone.
extern const int StageSequence[15];

// The iterator of one search node, kept in the caller's frame. It may be abandoned at any time.
struct sort_t {
    sort_memory_t* memory;  // the searching thread's killers and history
    int height;
    int hash_move;
    int killer_a;  // killers of this height
    int killer_b;
    int killer_c;  // killers of two heights earlier (the same side to move), from height 3 on
    int killer_d;
    int next_stage;     // index into StageSequence
    int screen;         // test for the moves of current
    int next_index;     // next position in current
    int quiet_slot;     // history index of the last quiet move handed out; -1 for other moves
    // Set by the caller after sort_init: the quiet moves of the quiet stage come out before
    // their legality test, which the caller then asks for with sort_quiet_is_legal (a move it
    // drops first needs none).
    bool quiets_unchecked;
    board_t* position;  // only read; legality tests may play and take back a move
    const attack_t* checkers;
    list_t current;
    list_t set_aside;  // losing captures and under-promotions, replayed after the quiet moves
};

// Forgets all ordering memory. Called at the start of every search.
void sort_clear(sort_memory_t* memory);

// Full-width iterator. In check it hands out the legal evasions, best first; otherwise the hash
// move, winning and equal captures, killers, quiet moves by history, then losing captures.
// depth_left plays no part in the ordering. height must lie in 0 .. HeightLimit - 1.
void sort_init(sort_t* sort, sort_memory_t* memory, board_t* board, const attack_t* attack,
               int depth_left, int height, int hash_move);
// The next legal move, or NoMove when there is none left.
int sort_next(sort_t* sort);

// Whether the move sort_next handed out last is legal, for a caller that set quiets_unchecked:
// every move but the quiet stage's has passed its test already.
inline bool sort_quiet_is_legal(const sort_t* sort, int move) {
    return sort->quiet_slot < 0 || pseudo_is_legal(move, sort->position);
}

// The history value of the last move handed out: 0..16384, how often that quiet move proved
// good when it was searched, and HistoryCertain for every other move. Read it before the move
// is searched: its search updates the history.
inline int sort_history_value(const sort_t* sort) {
    if (sort->quiet_slot < 0) return HistoryCertain;
    const sort_memory_t* memory = sort->memory;
    return int(unsigned(memory->history_good[sort->quiet_slot]) * unsigned(HistoryCertain) /
               unsigned(memory->history_play[sort->quiet_slot]));
}
// sort_history_value(sort) < limit, without the division: the value is the floor of
// good * 16384 / played, and for a whole limit floor(x) < limit exactly when x < limit.
inline bool sort_history_below(const sort_t* sort, int limit) {
    if (sort->quiet_slot < 0) return HistoryCertain < limit;
    const sort_memory_t* memory = sort->memory;
    return std::int64_t{memory->history_good[sort->quiet_slot]} * HistoryCertain <
           std::int64_t{limit} * memory->history_play[sort->quiet_slot];
}

// Quiescence iterator: the evasions when in check; otherwise the captures that do not lose
// material, followed, when checks is true, by the quiet checks that do not lose material.
void sort_init_qs(sort_t* sort, board_t* board, const attack_t* attack, bool checks);
int sort_next_qs(sort_t* sort);
// sort_next_qs in two steps, for a caller with a cheaper test of its own that may drop a move
// before the iterator's: the next move of the sequence as it stands, or NoMove at the end, and
// whether it passes the test sort_next_qs would have put it to (call it before the next move).
int sort_next_qs_candidate(sort_t* sort);
bool sort_qs_passes(const sort_t* sort, int move);

// Writes an ordering score into every entry of a ready list (root moves, evasions), to be sorted
// with list_sort. A list of fewer than two moves is left alone.
void note_moves(const sort_memory_t* memory, list_t* list, const board_t* board, int height,
                int hash_move);

// The history updates read the moving man from the origin square: call them while the move is
// not made. Tactical moves are ignored.
//
// The move was best (or refuted the node) at this depth and height: a killer and more history.
void good_move(sort_memory_t* memory, int move, const board_t* board, int depth_left, int height);
// The quiet move was searched and was, or was not, good enough.
void history_good(sort_memory_t* memory, int move, const board_t* board);
void history_bad(sort_memory_t* memory, int move, const board_t* board);

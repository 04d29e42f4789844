#include "search/sort.h"

#include <initializer_list>

#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_check.h"
#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/see.h"

// clang-format off
const int StageSequence[15] = {
    StageEvasions, StageDone,                                      // StartEvasions
    StageHashMove, StageCaptures, StageKillers, StageQuiets, StageLosingCaptures,
    StageDone,                                                     // StartMain
    StageQsEvasions, StageDone,                                    // StartQsEvasions
    StageQsCaptures, StageQsChecks, StageDone,                     // StartQsChecks
    StageQsCaptures, StageDone,                                    // StartQsCaptures
};
// clang-format on

namespace {

// Ordering scores. Everything fits the 16-bit score slot of a list: good captures sit above the
// killers, the killers above every quiet move, and the losing captures below everything.
constexpr int ScoreHashMove = 32766;
constexpr int ScoreGoodCapture = 4000;
constexpr int ScoreLosingCapture = -28000;
constexpr int ScoreQuiet = -24000;
constexpr int ScoreKillerA = 4;
constexpr int ScoreKillerB = 2;
constexpr int ScoreKillerC = 3;
constexpr int ScoreKillerD = 1;

// Index of a move in the history tables, or -1 when the origin holds no man (a move word that
// does not belong to this position).
int history_slot(int move, const board_t* board) {
    int piece12 = PieceTo12[board->contents[move_from(move)]];
    if (piece12 < 0) return -1;
    return piece12 * 4096 + move_from64(move) * 64 + move_to64(move);
}

bool height_in_rows(int height) {
    return height >= 0 && height < HeightLimit;
}

// Most valuable victim first, then least valuable attacker; promotions without a capture come
// after every capture, queen first.
inline int capture_order(int move, const board_t* board) {
    if (move_is_en_passant(move)) return 5;
    int victim = board->contents[move_to(move)];
    if (victim != Vacant) {
        return 6 * PieceOrder[victim] + 5 - PieceOrder[board->contents[move_from(move)]];
    }
    return PieceOrder[move_promote(move)] - 5;
}

// A capture that cannot lose material whatever the reply: the victim is worth at least the man
// that takes it (or the capturing pawn becomes a queen). Only the others need an exchange test.
bool capture_is_safe(int move, const board_t* board) {
    int victim = board->contents[move_to(move)];
    if (victim == Vacant) return false;      // a promotion without a capture
    if (move_is_promote(move)) return true;  // a capture that promotes to a queen
    return ValuePiece[victim] >= ValuePiece[board->contents[move_from(move)]];
}

// A tactical move that belongs with the losing captures: an under-promotion, or a capture or
// queen promotion that the exchange evaluation finds losing.
inline bool tactical_is_bad(int move, const board_t* board) {
    if (move_is_en_passant(move)) return false;
    if (move_is_under_promote(move)) return true;
    if (capture_is_safe(move, board)) return false;
    return see_is_losing(move, board);
}

void score_captures(list_t* list, const board_t* board) {
    if (list->length < 2) return;
    for (int i = 0; i < list->length; i++) {
        list->scores[i] = static_cast<std::int16_t>(capture_order(list->moves[i], board));
    }
}

int quiet_score(const sort_memory_t* memory, int move, const board_t* board) {
    int slot = history_slot(move, board);
    return (slot < 0 ? 0 : int(memory->history_score[slot])) + ScoreQuiet;
}

// The quiet moves in the order list_sort gives them (highest score first, equal scores in
// generation order), with less work: a move the history knows nothing about has the lowest score
// a quiet move can have, and most moves are such, so they keep their order at the back and only
// the others are sorted.
void sort_quiets(list_t* list) {
    const int length = list->length;
    std::uint16_t unknown[MoveListCapacity];
    int unknown_count = 0;
    int known = 0;
    for (int i = 0; i < length; i++) {
        if (list->scores[i] == ScoreQuiet) {
            unknown[unknown_count++] = list->moves[i];
            continue;
        }
        const std::uint16_t move = list->moves[i];
        const std::int16_t score = list->scores[i];
        // Insertion after every move scored at least as high.
        int j = known++;
        while (j > 0 && list->scores[j - 1] < score) {
            list->moves[j] = list->moves[j - 1];
            list->scores[j] = list->scores[j - 1];
            j--;
        }
        list->moves[j] = move;
        list->scores[j] = score;
    }
    for (int i = 0; i < unknown_count; i++) {
        list->moves[known + i] = unknown[i];
        list->scores[known + i] = static_cast<std::int16_t>(ScoreQuiet);
    }
}

// Fills the current list for the next stage of the full-width sequence; false when the sequence
// has ended (the iterator then stays at its end and keeps answering NoMove).
bool sort_stage(sort_t* sort) {
    list_t* list = &sort->current;
    const board_t* board = sort->position;
    switch (StageSequence[sort->next_stage]) {
        case StageHashMove:
            list->length = 0;
            if (sort->hash_move != NoMove) list_add_score(list, sort->hash_move, 0);
            sort->screen = ScreenHashMove;
            break;
        case StageCaptures:
            gen_captures(list, board);
            score_captures(list, board);
            list_sort(list);
            sort->set_aside.length = 0;
            sort->screen = ScreenCapture;
            break;
        case StageLosingCaptures:
            list_copy(list, &sort->set_aside);
            sort->screen = ScreenLosingCapture;
            break;
        case StageKillers:
            list->length = 0;
            for (int killer : {sort->killer_a, sort->killer_b, sort->killer_c, sort->killer_d}) {
                if (killer != NoMove) list_add_score(list, killer, 0);
            }
            sort->screen = ScreenKiller;
            break;
        case StageQuiets:
            gen_quiet_moves(list, board);
            if (list->length >= 2) {
                for (int i = 0; i < list->length; i++) {
                    list->scores[i] =
                        static_cast<std::int16_t>(quiet_score(sort->memory, list->moves[i], board));
                }
                sort_quiets(list);
            }
            sort->screen = ScreenQuiet;
            break;
        default:  // StageDone
            return false;
    }
    sort->next_stage++;
    sort->next_index = 0;
    return true;
}

// Fills the current list for the stage of the quiescence sequence; false when it has ended.
bool sort_stage_qs(sort_t* sort) {
    int stage = StageSequence[sort->next_stage];
    list_t* list = &sort->current;
    board_t* board = sort->position;
    switch (stage) {
        case StageQsEvasions:
            gen_pseudo_evasions(list, board, sort->checkers);
            if (list->length >= 2) {
                for (int i = 0; i < list->length; i++) {
                    int move = list->moves[i];
                    int score =
                        move_is_tactical(move, board) ? capture_order(move, board) : ScoreQuiet;
                    list->scores[i] = static_cast<std::int16_t>(score);
                }
            }
            list_sort(list);
            sort->screen = ScreenQsEvasion;
            break;
        case StageQsCaptures:
            gen_captures(list, board);
            score_captures(list, board);
            list_sort(list);
            sort->screen = ScreenQsCapture;
            break;
        case StageQsChecks:
            gen_quiet_checks(list, board);
            sort->screen = ScreenQsCheck;
            break;
        default:  // StageDone: the iterator stays at its end
            return false;
    }
    sort->next_stage++;
    sort->next_index = 0;
    return true;
}

bool is_killer(const sort_t* sort, int move) {
    return move == sort->killer_a || move == sort->killer_b || move == sort->killer_c ||
           move == sort->killer_d;
}

}  // namespace

void sort_clear(sort_memory_t* memory) {
    for (int height = 0; height < HeightLimit; height++) {
        memory->killers[height][0] = NoMove;
        memory->killers[height][1] = NoMove;
    }
    for (int i = 0; i < HistoryIndexCount; i++) {
        memory->history_score[i] = 0;
        memory->history_good[i] = 1;  // every ratio starts at 1/1
        memory->history_play[i] = 1;
    }
}

void sort_init(sort_t* sort, sort_memory_t* memory, board_t* board, const attack_t* attack,
               int depth_left, int height, int hash_move) {
    (void)depth_left;
    sort->memory = memory;
    sort->height = height;
    sort->hash_move = hash_move;
    sort->position = board;
    sort->checkers = attack;
    // A height outside the killer rows (which the search's height limit rules out) has no killers.
    bool rows = height_in_rows(height);
    sort->killer_a = rows ? memory->killers[height][0] : NoMove;
    sort->killer_b = rows ? memory->killers[height][1] : NoMove;
    sort->killer_c = rows && height >= 3 ? memory->killers[height - 2][0] : NoMove;
    sort->killer_d = rows && height >= 3 ? memory->killers[height - 2][1] : NoMove;
    sort->quiet_slot = -1;
    sort->quiets_unchecked = false;
    sort->set_aside.length = 0;
    if (attack->checker_count > 0) {
        gen_legal_evasions(&sort->current, board, attack);
        note_moves(memory, &sort->current, board, height, hash_move);
        list_sort(&sort->current);
        sort->next_stage = StartEvasions + 1;
        sort->screen = ScreenAsIs;
    } else {
        sort->current.length = 0;
        sort->next_stage = StartMain;
        sort->screen = ScreenAsIs;
    }
    sort->next_index = 0;
}

int sort_next(sort_t* sort) {
    board_t* board = sort->position;
    for (;;) {
        while (sort->next_index < sort->current.length) {
            int move = sort->current.moves[sort->next_index++];
            sort->quiet_slot = -1;
            switch (sort->screen) {
                case ScreenAsIs:
                    return move;
                case ScreenHashMove:
                    if (!move_is_pseudo(move, board)) continue;
                    break;
                case ScreenCapture:
                    if (move == sort->hash_move) continue;
                    if (tactical_is_bad(move, board)) {
                        list_add_score(&sort->set_aside, move, 0);
                        continue;
                    }
                    break;
                case ScreenKiller: {
                    if (move == sort->hash_move) continue;
                    bool repeated = false;
                    for (int i = 0; i < sort->next_index - 1; i++) {
                        if (sort->current.moves[i] == move) repeated = true;
                    }
                    if (repeated || !quiet_is_pseudo(move, board)) continue;
                    break;
                }
                case ScreenQuiet:
                    if (move == sort->hash_move || is_killer(sort, move)) continue;
                    if (!sort->quiets_unchecked && !pseudo_is_legal(move, board)) continue;
                    sort->quiet_slot = history_slot(move, board);
                    return move;
                default:  // ScreenLosingCapture, and any screen that only asks for legality
                    break;
            }
            if (pseudo_is_legal(move, board)) return move;
        }
        if (!sort_stage(sort)) return NoMove;
    }
}

void sort_init_qs(sort_t* sort, board_t* board, const attack_t* attack, bool checks) {
    sort->memory = nullptr;
    sort->height = 0;
    sort->hash_move = NoMove;
    sort->killer_a = sort->killer_b = sort->killer_c = sort->killer_d = NoMove;
    sort->quiet_slot = -1;
    sort->quiets_unchecked = false;
    sort->position = board;
    sort->checkers = attack;
    if (attack->checker_count > 0) {
        sort->next_stage = StartQsEvasions;
    } else {
        sort->next_stage = checks ? StartQsChecks : StartQsCaptures;
    }
    sort->screen = ScreenQsEvasion;
    sort->current.length = 0;
    sort->set_aside.length = 0;
    sort->next_index = 0;
}

int sort_next_qs_candidate(sort_t* sort) {
    for (;;) {
        if (sort->next_index < sort->current.length) return sort->current.moves[sort->next_index++];
        if (!sort_stage_qs(sort)) return NoMove;
    }
}

bool sort_qs_passes(const sort_t* sort, int move) {
    board_t* board = sort->position;
    switch (sort->screen) {
        case ScreenQsCapture:
            if (tactical_is_bad(move, board)) return false;
            break;
        case ScreenQsCheck:
            if (see_is_losing(move, board)) return false;
            break;
        default:  // ScreenQsEvasion
            break;
    }
    return pseudo_is_legal(move, board);
}

int sort_next_qs(sort_t* sort) {
    for (;;) {
        const int move = sort_next_qs_candidate(sort);
        if (move == NoMove || sort_qs_passes(sort, move)) return move;
    }
}

void note_moves(const sort_memory_t* memory, list_t* list, const board_t* board, int height,
                int hash_move) {
    if (list->length < 2) return;
    bool rows = height_in_rows(height);
    for (int i = 0; i < list->length; i++) {
        int move = list->moves[i];
        int score;
        if (move == hash_move) {
            score = ScoreHashMove;
        } else if (move_is_tactical(move, board)) {
            if (move_is_en_passant(move)) {
                score = ScoreGoodCapture + 5;
            } else if (tactical_is_bad(move, board)) {
                score = capture_order(move, board) + ScoreLosingCapture;
            } else {
                score = capture_order(move, board) + ScoreGoodCapture;
            }
        } else if (rows && move == memory->killers[height][0]) {
            score = ScoreKillerA;
        } else if (rows && move == memory->killers[height][1]) {
            score = ScoreKillerB;
        } else if (rows && height >= 3 && move == memory->killers[height - 2][0]) {
            score = ScoreKillerC;
        } else if (rows && height >= 3 && move == memory->killers[height - 2][1]) {
            score = ScoreKillerD;
        } else {
            score = quiet_score(memory, move, board);
        }
        list->scores[i] = static_cast<std::int16_t>(score);
    }
}

void good_move(sort_memory_t* memory, int move, const board_t* board, int depth_left, int height) {
    if (move_is_tactical(move, board)) return;
    if (height_in_rows(height) && memory->killers[height][0] != move) {
        memory->killers[height][1] = memory->killers[height][0];
        memory->killers[height][0] = static_cast<std::uint16_t>(move);
    }
    int slot = history_slot(move, board);
    if (slot < 0) return;
    std::uint16_t* score = memory->history_score;
    score[slot] = static_cast<std::uint16_t>(score[slot] + depth_left * depth_left);
    // Halve the whole table, rounding up, so that old successes fade but never vanish.
    while (score[slot] >= HistoryHalveAt) {
        for (int i = 0; i < HistoryIndexCount; i++) {
            score[i] = static_cast<std::uint16_t>((score[i] + 1) / 2);
        }
    }
}

namespace {

void history_count(sort_memory_t* memory, int move, const board_t* board, bool good) {
    if (move_is_tactical(move, board)) return;
    int slot = history_slot(move, board);
    if (slot < 0) return;
    std::uint16_t* good_count = memory->history_good;
    std::uint16_t* play_count = memory->history_play;
    if (good) good_count[slot]++;
    play_count[slot]++;
    if (play_count[slot] >= HistoryHalveAt) {
        good_count[slot] = static_cast<std::uint16_t>((good_count[slot] + 1) / 2);
        play_count[slot] = static_cast<std::uint16_t>((play_count[slot] + 1) / 2);
    }
}

}  // namespace

void history_good(sort_memory_t* memory, int move, const board_t* board) {
    history_count(memory, move, board, true);
}

void history_bad(sort_memory_t* memory, int move, const board_t* board) {
    history_count(memory, move, board, false);
}

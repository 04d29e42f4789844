#include "search/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"

namespace {

// White to move with a bit of everything: bxa8 with all four promotions (the queen one safe,
// the others under-promotions), exd5 (pawn takes pawn), Qxd5 (the queen lost to c6), b8 with
// all four promotions (the queen one unattacked), a knight with a safe check (Ng7+) and a
// losing one (Nf6+, taken by e7), and plenty of quiet moves.
const char* const Mixed = "n3k3/1P2p3/2p5/3p3N/4P3/8/8/3QK3 w - - 0 1";
// White in check from Bb4: axb4 wins the bishop, Qxb4 loses the queen to a5, the knight
// interposes on c3 or d2, the king steps aside.
const char* const Checked = "4k3/8/8/p7/1b5Q/P7/8/1N2K3 w - - 0 1";

struct position {
    board_t board;
    attack_t attack;
    explicit position(const char* fen) {
        board_from_fen(&board, fen);
        attack_set(&attack, &board);
    }
    int move(const char* text) const { return move_from_string(text, &board); }
    std::string text(int move) const {
        char buffer[16];
        move_to_string(move, buffer, sizeof buffer);
        return buffer;
    }
    std::vector<std::string> texts(const std::vector<int>& moves) const {
        std::vector<std::string> out;
        for (int m : moves) out.push_back(text(m));
        return out;
    }
    std::vector<std::string> legal() {
        list_t list;
        gen_legal_moves(&list, &board);
        std::vector<std::string> out;
        for (int i = 0; i < list.length; i++) out.push_back(text(list.moves[i]));
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct drawn {
    std::vector<int> moves;
    std::vector<int> history_values;
};

drawn draw_all(sort_t* sort) {
    drawn d;
    for (int move; (move = sort_next(sort)) != NoMove;) {
        d.moves.push_back(move);
        d.history_values.push_back(sort_history_value(sort));
    }
    return d;
}

std::vector<int> draw_all_qs(sort_t* sort) {
    std::vector<int> moves;
    for (int move; (move = sort_next_qs(sort)) != NoMove;) moves.push_back(move);
    return moves;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> slice(const std::vector<std::string>& v, std::size_t from, std::size_t n) {
    return std::vector<std::string>(v.begin() + from, v.begin() + from + n);
}

// The ordering memory the tests fill and read, as a search thread's would be.
sort_memory_t Memory;

class SortTest : public ::testing::Test {
   protected:
    void SetUp() override { sort_clear(&Memory); }
    static void set_killers(int ply, int a, int b) {
        Memory.killers[ply][0] = static_cast<std::uint16_t>(a);
        Memory.killers[ply][1] = static_cast<std::uint16_t>(b);
    }
};

// Hash move, good captures by victim and attacker, killers, quiet moves by history, then the
// set-aside captures and under-promotions in their capture order; every legal move once.
TEST_F(SortTest, FullWidthStagesInOrder) {
    position p(Mixed);
    const int ply = 4;
    set_killers(ply, p.move("h5g7"), p.move("d1d5"));      // the second is a capture here
    set_killers(ply - 2, p.move("h5g7"), p.move("e1f2"));  // the first repeats killer_a
    Memory.history_score[PieceTo12[WhiteKing] * 4096 + 4 * 64 + 11] = 300;   // e1d2
    Memory.history_score[PieceTo12[WhiteQueen] * 4096 + 3 * 64 + 19] = 200;  // d1d3

    struct scenario {
        const char* hash;
        std::vector<std::string> head;  // everything up to the first quiet move
    } scenarios[] = {
        {nullptr, {"b7a8q", "e4d5", "b7b8q", "h5g7", "e1f2"}},
        // a capture as hash move comes first and is not repeated among the captures
        {"e4d5", {"e4d5", "b7a8q", "b7b8q", "h5g7", "e1f2"}},
        // a quiet hash move that is also a killer comes once
        {"e1f2", {"e1f2", "b7a8q", "e4d5", "b7b8q", "h5g7"}},
        // a hash move that does not fit the position (an empty origin) is dropped
        {"a1a2", {"b7a8q", "e4d5", "b7b8q", "h5g7", "e1f2"}},
    };
    const std::vector<std::string> tail = {"b7a8n", "b7a8r", "b7a8b", "d1d5",
                                           "b7b8r", "b7b8b", "b7b8n"};
    for (const scenario& s : scenarios) {
        SCOPED_TRACE(s.hash ? s.hash : "no hash move");
        int hash = s.hash ? p.move(s.hash) : NoMove;
        sort_t sort;
        sort_init(&sort, &Memory, &p.board, &p.attack, 5, ply, hash);
        drawn d = draw_all(&sort);
        std::vector<std::string> got = p.texts(d.moves);
        ASSERT_EQ(sorted(got), p.legal());
        EXPECT_EQ(slice(got, 0, s.head.size()), s.head);
        // the two quiet moves with history come first among the quiet ones
        EXPECT_EQ(slice(got, s.head.size(), 2), (std::vector<std::string>{"e1d2", "d1d3"}));
        EXPECT_EQ(slice(got, got.size() - tail.size(), tail.size()), tail);
        for (int hv : d.history_values) EXPECT_EQ(hv, HistoryCertain);  // nothing learnt yet
        EXPECT_EQ(sort_next(&sort), NoMove);  // an ended iterator stays ended
    }
}

// With the quiet moves' legality left to the caller, the moves that pass sort_quiet_is_legal
// are the usual sequence, in its order; the ones that fail are quiet moves that leave the king
// attacked (the pinned rook's, the king's onto attacked squares).
TEST_F(SortTest, QuietsUncheckedLeaveTheLegalityToTheCaller) {
    struct row {
        const char* fen;
        bool some_illegal;
    };
    const row rows[] = {
        {Mixed, false},
        // The rook d2 is pinned by the bishop b4, and the rook f8 guards f1 and f2.
        {"4kr2/8/8/8/1b6/8/3R4/4K2R w K - 0 1", true},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        position p(r.fen);
        sort_t sort;
        sort_init(&sort, &Memory, &p.board, &p.attack, 5, 4, NoMove);
        const std::vector<int> usual = draw_all(&sort).moves;
        sort_init(&sort, &Memory, &p.board, &p.attack, 5, 4, NoMove);
        sort.quiets_unchecked = true;
        std::vector<int> passed;
        int failed = 0;
        for (int move; (move = sort_next(&sort)) != NoMove;) {
            if (sort_quiet_is_legal(&sort, move)) {
                passed.push_back(move);
                continue;
            }
            failed++;
            EXPECT_FALSE(move_is_tactical(move, &p.board)) << p.text(move);
            EXPECT_FALSE(pseudo_is_legal(move, &p.board)) << p.text(move);
        }
        EXPECT_EQ(p.texts(passed), p.texts(usual));
        EXPECT_EQ(failed > 0, r.some_illegal);
    }
}

TEST_F(SortTest, NoKillersFromTwoPliesBackNearTheRoot) {
    position p(Mixed);
    set_killers(0, p.move("e1f2"), NoMove);
    set_killers(1, p.move("e1f1"), NoMove);
    for (int ply : {1, 2}) {
        sort_t sort;
        sort_init(&sort, &Memory, &p.board, &p.attack, 3, ply, NoMove);
        EXPECT_EQ(sort.killer_c, NoMove);
        EXPECT_EQ(sort.killer_d, NoMove);
    }
    sort_t sort;
    sort_init(&sort, &Memory, &p.board, &p.attack, 3, 3, NoMove);
    EXPECT_EQ(sort.killer_c, p.move("e1f1"));
    // the fourth move: after the three good captures, the killer
    std::vector<std::string> got = p.texts(draw_all(&sort).moves);
    EXPECT_EQ(got[3], "e1f1");
}

TEST_F(SortTest, QuietMovesCarryTheirHistoryRatio) {
    position p(Mixed);
    int e1d2 = p.move("e1d2");
    history_good(&Memory, e1d2, &p.board);  // 2 good out of 2 played
    history_bad(&Memory, e1d2, &p.board);   // 2 / 3
    history_bad(&Memory, e1d2, &p.board);   // 2 / 4
    sort_t sort;
    sort_init(&sort, &Memory, &p.board, &p.attack, 3, 5, NoMove);
    drawn d = draw_all(&sort);
    for (std::size_t i = 0; i < d.moves.size(); i++) {
        int expected = d.moves[i] == e1d2 ? 16384 * 2 / 4 : HistoryCertain;
        EXPECT_EQ(d.history_values[i], expected) << p.text(d.moves[i]);
    }
}

// The search's history tests compare without dividing; they must agree with the value itself at
// every limit around it, for ratios that divide evenly (2/4 = 8192) and ones that do not (2/3),
// and for the moves the history does not judge (HistoryCertain).
TEST_F(SortTest, HistoryBelowAgreesWithTheValue) {
    position p(Mixed);
    const int e1d2 = p.move("e1d2");
    const int e1f2 = p.move("e1f2");
    history_good(&Memory, e1d2, &p.board);  // 2 / 2
    history_bad(&Memory, e1d2, &p.board);   // 2 / 3
    history_bad(&Memory, e1f2, &p.board);   // 1 / 2
    history_good(&Memory, e1f2, &p.board);  // 2 / 3
    history_bad(&Memory, e1f2, &p.board);   // 2 / 4
    sort_t sort;
    sort_init(&sort, &Memory, &p.board, &p.attack, 3, 5, NoMove);
    int seen = 0;
    for (int move; (move = sort_next(&sort)) != NoMove;) {
        const int value = sort_history_value(&sort);
        if (move == e1d2) {
            EXPECT_EQ(value, 16384 * 2 / 3);
        }
        if (move == e1f2) {
            EXPECT_EQ(value, 16384 * 2 / 4);
        }
        seen += move == e1d2 || move == e1f2;
        for (int limit : {0, 1, value - 1, value, value + 1, 8192, 16384, 16385}) {
            EXPECT_EQ(sort_history_below(&sort, limit), value < limit)
                << p.text(move) << " value " << value << " limit " << limit;
        }
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(SortTest, EvasionsInNoteOrder) {
    position p(Checked);
    const int ply = 6;
    set_killers(ply, p.move("b1c3"), NoMove);
    Memory.history_score[PieceTo12[WhiteKnight] * 4096 + 1 * 64 + 11] = 500;  // b1d2
    sort_t sort;
    sort_init(&sort, &Memory, &p.board, &p.attack, 4, ply, p.move("e1d1"));
    std::vector<std::string> got = p.texts(draw_all(&sort).moves);
    ASSERT_EQ(sorted(got), p.legal());
    EXPECT_EQ(slice(got, 0, 4), (std::vector<std::string>{"e1d1", "a3b4", "b1c3", "b1d2"}));
    EXPECT_EQ(got.back(), "h4b4");
}

// The quiet stage hands out its moves in the order of a stable sort by history score: highest
// first, equal scores (most of them 0) in generation order. Random histories with many ties and
// zeros, compared with list_sort over the generated quiet moves.
TEST_F(SortTest, QuietMovesInStableHistoryOrder) {
    position p("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    unsigned seed = 7;
    for (int trial = 0; trial < 40; trial++) {
        SCOPED_TRACE(trial);
        sort_clear(&Memory);
        list_t quiets;
        gen_quiet_moves(&quiets, &p.board);
        for (int i = 0; i < quiets.length; i++) {
            const int move = quiets.moves[i];
            seed = seed * 1103515245u + 12345u;
            // About half the moves unknown to the history, the rest on a few shared values.
            const int value = (seed >> 16) % 2 == 0 ? 0 : int((seed >> 20) % (1 + trial % 6)) * 50;
            const int slot = PieceTo12[p.board.contents[move_from(move)]] * 4096 +
                             move_from64(move) * 64 + move_to64(move);
            Memory.history_score[slot] = static_cast<std::uint16_t>(value);
            quiets.scores[i] = static_cast<std::int16_t>(value);
        }
        list_sort(&quiets);
        std::vector<int> expected;
        for (int i = 0; i < quiets.length; i++) {
            if (pseudo_is_legal(quiets.moves[i], &p.board)) expected.push_back(quiets.moves[i]);
        }
        sort_t sort;
        sort_init(&sort, &Memory, &p.board, &p.attack, 3, 5, NoMove);
        std::vector<int> got;
        for (int move : draw_all(&sort).moves) {
            if (!move_is_tactical(move, &p.board)) got.push_back(move);
        }
        EXPECT_EQ(p.texts(got), p.texts(expected));
    }
}

TEST_F(SortTest, NoteMovesScores) {
    position p(Mixed);
    set_killers(7, p.move("e1f1"), p.move("e1f2"));
    set_killers(5, p.move("h5g3"), p.move("h5f4"));
    struct row {
        const char* move;
        int score;
    } rows[] = {
        {"d1d2", 32766},        // the hash move
        {"b7a8q", 4000 + 11},   // capture and queen promotion
        {"b7a8n", 11 - 28000},  // under-promotion
        {"e4d5", 4000 + 5},     // victim worth the attacker
        {"d1d5", 1 - 28000},    // losing capture
        {"b7b8q", 4000 - 1},    // safe queen promotion
        {"b7b8r", -2 - 28000},  // under-promotion without capture
        {"e1f1", 4},           {"e1f2", 2}, {"h5g3", 3}, {"h5f4", 1}, {"e1e2", 0 - 24000},
    };
    list_t list;
    list.length = 0;
    for (const row& r : rows) list_add_score(&list, p.move(r.move), 12345);
    note_moves(&Memory, &list, &p.board, 7, p.move("d1d2"));
    for (int i = 0; i < list.length; i++) EXPECT_EQ(list.scores[i], rows[i].score) << rows[i].move;

    Memory.history_score[PieceTo12[WhiteKing] * 4096 + 4 * 64 + 12] = 77;  // e1e2
    note_moves(&Memory, &list, &p.board, 7, NoMove);
    EXPECT_EQ(list.scores[0], 0 - 24000);
    EXPECT_EQ(list.scores[list.length - 1], 77 - 24000);

    // An en-passant capture, and a single move that is left unscored.
    position ep("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    list.length = 0;
    list_add_score(&list, ep.move("e5d6"), 99);
    note_moves(&Memory, &list, &ep.board, 0, NoMove);
    EXPECT_EQ(list.scores[0], 99);
    list_add_score(&list, ep.move("e1e2"), 99);
    note_moves(&Memory, &list, &ep.board, 0, NoMove);
    EXPECT_EQ(list.scores[0], 4005);
}

TEST_F(SortTest, QuiescenceStages) {
    position p(Mixed);
    sort_t sort;
    sort_init_qs(&sort, &p.board, &p.attack, false);
    EXPECT_EQ(p.texts(draw_all_qs(&sort)), (std::vector<std::string>{"b7a8q", "e4d5", "b7b8q"}));
    EXPECT_EQ(sort_next_qs(&sort), NoMove);
    // With checks: Ng7+ is safe, Nf6+ loses the knight to e7.
    sort_init_qs(&sort, &p.board, &p.attack, true);
    EXPECT_EQ(p.texts(draw_all_qs(&sort)),
              (std::vector<std::string>{"b7a8q", "e4d5", "b7b8q", "h5g7"}));
}

TEST_F(SortTest, QuiescenceEvasionsCapturesFirst) {
    position p(Checked);
    sort_t sort;
    sort_init_qs(&sort, &p.board, &p.attack, false);
    std::vector<std::string> got = p.texts(draw_all_qs(&sort));
    ASSERT_EQ(sorted(got), p.legal());
    // Captures by victim then attacker (axb4 before Qxb4, whatever the exchange says), then
    // the quiet evasions.
    EXPECT_EQ(slice(got, 0, 2), (std::vector<std::string>{"a3b4", "h4b4"}));
}

TEST_F(SortTest, GoodMoveKillersAndHistory) {
    position p(Mixed);
    int a = p.move("e1f2"), b = p.move("h5g3");
    good_move(&Memory, a, &p.board, 3, 9);
    good_move(&Memory, b, &p.board, 2, 9);
    EXPECT_EQ(Memory.killers[9][0], b);
    EXPECT_EQ(Memory.killers[9][1], a);
    good_move(&Memory, b, &p.board, 2, 9);  // already first: the row stays
    EXPECT_EQ(Memory.killers[9][0], b);
    EXPECT_EQ(Memory.killers[9][1], a);
    const int slot_b = PieceTo12[WhiteKnight] * 4096 + 39 * 64 + 22;  // h5g3
    EXPECT_EQ(Memory.history_score[slot_b], 8);
    EXPECT_EQ(Memory.history_score[PieceTo12[WhiteKing] * 4096 + 4 * 64 + 13], 9);  // e1f2

    good_move(&Memory, p.move("e4d5"), &p.board, 5, 9);  // tactical: nothing learnt
    history_good(&Memory, p.move("e4d5"), &p.board);
    EXPECT_EQ(Memory.killers[9][0], b);
    const int slot_exd5 = PieceTo12[WhitePawn] * 4096 + 28 * 64 + 35;
    EXPECT_EQ(Memory.history_score[slot_exd5], 0);
    EXPECT_EQ(Memory.history_good[slot_exd5], 1);
    EXPECT_EQ(Memory.history_play[slot_exd5], 1);
}

TEST_F(SortTest, HistoryHalvesRoundingUp) {
    position p(Mixed);
    int move = p.move("h5g3");
    const int slot = PieceTo12[WhiteKnight] * 4096 + 39 * 64 + 22;
    Memory.history_score[0] = 1;
    Memory.history_score[1] = 2;
    Memory.history_score[2] = 3;
    Memory.history_score[slot] = 16383;
    good_move(&Memory, move, &p.board, 1, 0);  // reaches 16384: the whole table halves
    EXPECT_EQ(Memory.history_score[0], 1);
    EXPECT_EQ(Memory.history_score[1], 1);
    EXPECT_EQ(Memory.history_score[2], 2);
    EXPECT_EQ(Memory.history_score[slot], 8192);

    // The good and played counts halve per slot when the play count reaches 16384.
    Memory.history_good[slot] = 16000;
    Memory.history_play[slot] = 16382;
    Memory.history_play[0] = 9000;
    history_bad(&Memory, move, &p.board);
    EXPECT_EQ(Memory.history_play[slot], 16383);
    history_good(&Memory, move, &p.board);
    EXPECT_EQ(Memory.history_good[slot], 8001);
    EXPECT_EQ(Memory.history_play[slot], 8192);
    EXPECT_EQ(Memory.history_play[0], 9000);
}

TEST_F(SortTest, SearchStartForgetsEverything) {
    position p(Mixed);
    good_move(&Memory, p.move("e1f2"), &p.board, 4, 3);
    history_bad(&Memory, p.move("e1f2"), &p.board);
    sort_clear(&Memory);
    EXPECT_EQ(Memory.killers[3][0], NoMove);
    const int slot = PieceTo12[WhiteKing] * 4096 + 4 * 64 + 13;
    EXPECT_EQ(Memory.history_score[slot], 0);
    EXPECT_EQ(Memory.history_good[slot], 1);
    EXPECT_EQ(Memory.history_play[slot], 1);
}

// Whatever the hash move and the killers hold (moves of other positions, captures, castlings
// whose rights are gone, promotions), the full-width iterator hands out every legal move exactly
// once, and in check the quiescence iterator does too. Walked over every node three plies deep
// from the standard move-generation test positions.
class SortWalk : public SortTest {
   protected:
    std::vector<int> pool;  // moves met anywhere in the walk: hash and killer candidates
    unsigned seed = 12345;
    int nodes = 0;

    int pick() {
        seed = seed * 1103515245u + 12345u;
        return pool.empty() ? NoMove : pool[(seed >> 8) % pool.size()];
    }

    static std::vector<int> sorted_moves(std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    void consistency_check_node(board_t* board) {
        list_t legal;
        gen_legal_moves(&legal, board);
        std::vector<int> expected(legal.moves, legal.moves + legal.length);
        for (int m : expected) {
            if (pool.size() < 4096) {
                pool.push_back(m);
            } else {
                pool[seed % pool.size()] = m;
            }
        }
        attack_t attack;
        attack_set(&attack, board);
        const int ply = 5;
        for (int trial = 0; trial < 3; trial++) {
            set_killers(ply, pick(), pick());
            set_killers(ply - 2, pick(), pick());
            // Every third trial the hash move is a legal move of this very position.
            int hash = trial == 0 && !expected.empty() ? expected[seed % expected.size()] : pick();
            sort_t sort;
            sort_init(&sort, &Memory, board, &attack, 3, ply, hash);
            drawn d = draw_all(&sort);
            ASSERT_EQ(sorted_moves(d.moves), sorted_moves(expected)) << "trial " << trial;
            if (!d.moves.empty() && trial == 0) {
                EXPECT_EQ(d.moves[0], hash);
            }
        }
        if (attack.checker_count > 0) {
            sort_t sort;
            sort_init_qs(&sort, board, &attack, true);
            ASSERT_EQ(sorted_moves(draw_all_qs(&sort)), sorted_moves(expected));
        }
        nodes++;
    }

    void walk(board_t* board, int depth) {
        consistency_check_node(board);
        if (HasFatalFailure() || depth == 0) return;
        list_t list;
        gen_legal_moves(&list, board);
        for (int i = 0; i < list.length && !HasFatalFailure(); i++) {
            undo_t undo;
            move_do(board, list.moves[i], &undo);
            walk(board, depth - 1);
            move_undo(board, list.moves[i], &undo);
        }
    }
};

TEST_F(SortWalk, EveryLegalMoveExactlyOnce) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        position p(fen);
        walk(&p.board, 3);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(nodes, 100000);
}

}  // namespace

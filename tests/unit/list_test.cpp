// Move lists: the stable sort, the root order by list_note, removal, filtering and the bound on
// the number of moves a list takes.
#include "board/list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/move.h"
#include "board/square.h"

namespace {

void fill(list_t* list, const std::vector<int>& moves, const std::vector<int>& scores) {
    list_clear(list);
    for (std::size_t i = 0; i < moves.size(); i++) list_add_score(list, moves[i], scores[i]);
}

std::vector<int> moves_of(const list_t* list) {
    std::vector<int> result;
    for (int i = 0; i < list->length; i++) result.push_back(list->moves[i]);
    return result;
}

std::vector<int> scores_of(const list_t* list) {
    std::vector<int> result;
    for (int i = 0; i < list->length; i++) result.push_back(list->scores[i]);
    return result;
}

// Move words from 0..63 square numbers (a1 = 0, h8 = 63); the square tables are not filled yet
// when these constants are.
constexpr int word(int from, int to) {
    return from * 64 + to;
}
constexpr int M1 = word(12, 28);  // e2e4
constexpr int M2 = word(11, 27);  // d2d4
constexpr int M3 = word(6, 21);   // g1f3
constexpr int M4 = word(1, 18);   // b1c3
constexpr int M5 = word(10, 26);  // c2c4

TEST(List, SortIsStableHighestFirst) {
    struct Case {
        std::vector<int> scores;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{5, 7, 5, 7}, {M2, M4, M1, M3}},
        {{-32768, 0, -32768, 32767}, {M4, M2, M1, M3}},  // the lowest score ties the sentinel
        {{1, 2, 3, 4}, {M4, M3, M2, M1}},
        {{4, 3, 2, 1}, {M1, M2, M3, M4}},
        {{0, 0, 0, 0}, {M1, M2, M3, M4}},
    };
    list_t list;
    for (const Case& c : cases) {
        fill(&list, {M1, M2, M3, M4}, c.scores);
        list_sort(&list);
        EXPECT_EQ(moves_of(&list), c.order);
    }
    fill(&list, {M1}, {3});
    list_sort(&list);
    EXPECT_EQ(moves_of(&list), std::vector<int>{M1});
    list_clear(&list);
    list_sort(&list);
    EXPECT_EQ(list.length, 0);
}

TEST(List, NoteOrdersByOriginDestinationPromotion) {
    const int q = move_make_flags(B7, B8, MovePromoteQueen);
    const int n = move_make_flags(B7, B8, MovePromoteKnight);
    const int r = move_make_flags(B7, A8, MovePromoteRook);
    list_t list;
    fill(&list, {q, M3, M1, n, M4, r, M2}, {9, 9, 9, 9, 9, 9, 9});
    list_note(&list);
    list_sort(&list);
    // b1 < g1 < d2 < e2 (origins), then b7a8 before b7b8, and knight before queen.
    EXPECT_EQ(moves_of(&list), (std::vector<int>{M4, M3, M2, M1, r, n, q}));
}

TEST(List, RemoveContainCopyFilter) {
    list_t list;
    fill(&list, {M1, M2, M3, M4, M5}, {10, 20, 30, 40, 50});
    list_remove(&list, 1);
    EXPECT_EQ(moves_of(&list), (std::vector<int>{M1, M3, M4, M5}));
    EXPECT_EQ(scores_of(&list), (std::vector<int>{10, 30, 40, 50}));
    EXPECT_FALSE(list_contain(&list, M2));
    EXPECT_TRUE(list_contain(&list, M5));
    list_remove(&list, 3);
    EXPECT_EQ(moves_of(&list), (std::vector<int>{M1, M3, M4}));

    list_t copy;
    list_copy(&copy, &list);
    EXPECT_EQ(moves_of(&copy), moves_of(&list));
    EXPECT_EQ(scores_of(&copy), scores_of(&list));

    // Keep (or drop) the moves whose destination is on the fourth rank.
    auto to_fourth = [](int move, board_t*) { return square_rank(move_to(move)) == Rank4; };
    fill(&list, {M1, M2, M3, M4, M5}, {10, 20, 30, 40, 50});
    list_filter(&list, nullptr, to_fourth, true);
    EXPECT_EQ(moves_of(&list), (std::vector<int>{M1, M2, M5}));
    EXPECT_EQ(scores_of(&list), (std::vector<int>{10, 20, 50}));
    fill(&list, {M1, M2, M3, M4, M5}, {10, 20, 30, 40, 50});
    list_filter(&list, nullptr, to_fourth, false);
    EXPECT_EQ(moves_of(&list), (std::vector<int>{M3, M4}));
    EXPECT_EQ(scores_of(&list), (std::vector<int>{30, 40}));
}

TEST(List, NeverTakesMoreThanItHolds) {
    struct Guarded {
        list_t list;
        int guard[16];
    };
    Guarded g;
    std::memset(&g, 0x5A, sizeof(g));
    list_clear(&g.list);
    for (int i = 0; i < 300; i++) list_add(&g.list, M1);
    EXPECT_EQ(g.list.length, MoveListMax);
    EXPECT_TRUE(list_is_ok(&g.list));
    for (int i = 0; i < 300; i++) list_add_score(&g.list, M2, i);
    EXPECT_EQ(g.list.length, MoveListMax);
    list_sort(&g.list);  // a full list still has its sentinel slot
    for (int i = 0; i < 16; i++) EXPECT_EQ(g.guard[i], 0x5A5A5A5A);
}

}  // namespace

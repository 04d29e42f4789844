// Principal variations: building them move by move and writing them out, also when the text
// would be longer than the buffer.
#include "board/pv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board/square.h"

namespace {

TEST(Pv, CatCopyAndText) {
    std::uint16_t a[PvCapacity];
    std::uint16_t b[PvCapacity];
    char text[PvStringMin];

    pv_clear(a);
    EXPECT_TRUE(pv_is_ok(a));
    EXPECT_TRUE(pv_to_string(a, text, sizeof(text)));
    EXPECT_STREQ(text, "");

    pv_cat(b, a, move_make(E7, E5));
    pv_cat(a, b, move_make(E2, E4));
    EXPECT_TRUE(pv_to_string(a, text, sizeof(text)));
    EXPECT_STREQ(text, "e2e4 e7e5");

    // The variation may be extended in place.
    pv_cat(a, a, move_make_flags(E1, G1, KindCastle));
    EXPECT_TRUE(pv_to_string(a, text, sizeof(text)));
    EXPECT_STREQ(text, "e1g1 e2e4 e7e5");

    pv_copy(b, a);
    EXPECT_TRUE(pv_to_string(b, text, sizeof(text)));
    EXPECT_STREQ(text, "e1g1 e2e4 e7e5");
    EXPECT_TRUE(pv_is_ok(b));

    EXPECT_FALSE(pv_to_string(b, text, PvStringMin - 1));

    b[1] = NullMoveCode;
    EXPECT_FALSE(pv_is_ok(b));
}

TEST(Pv, FullVariationIsCutAtAWholeMove) {
    // 255 promotions, five characters each: far more text than the smallest buffer holds.
    std::uint16_t pv[PvCapacity];
    std::uint16_t empty[PvCapacity];
    pv_clear(empty);
    pv_copy(pv, empty);
    for (int i = 0; i < 300; i++) pv_cat(pv, pv, move_make_flags(B7, B8, MovePromoteQueen));
    EXPECT_TRUE(pv_is_ok(pv));
    int length = 0;
    while (pv[length] != NoMove) length++;
    EXPECT_EQ(length, PvCapacity - 1);

    struct Guarded {
        char text[PvStringMin];
        char guard[16];
    };
    Guarded g;
    std::memset(&g, 'X', sizeof(g));
    EXPECT_TRUE(pv_to_string(pv, g.text, PvStringMin));
    for (char c : g.guard) EXPECT_EQ(c, 'X');

    std::string text(g.text);
    ASSERT_LT(text.size(), static_cast<std::size_t>(PvStringMin));
    // 85 moves of five characters and 84 spaces fit in 512 bytes with the terminator; the 86th
    // does not.
    std::string expected;
    for (int i = 0; i < 85; i++) expected += i == 0 ? "b7b8q" : " b7b8q";
    EXPECT_EQ(text, expected);
}

}  // namespace

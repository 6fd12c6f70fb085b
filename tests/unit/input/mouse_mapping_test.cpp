// The pure part of the mouse bindings: the word under an overview pixel.
#include "input/mouse_input.h"

#include <gtest/gtest.h>

namespace {

TEST(OverviewWordAt, PositionsPastAnEdgeAreTheEdgesWord) {
    struct Case {
        int x, y, wordX, wordY;
    };
    const Case cases[] = {{0, 0, 0, 0},         {1023, 511, 1023, 511}, {1024, 512, 1023, 511},
                          {-1, -1, 0, 0},       {-100000, 300, 0, 300}, {500, 100000, 500, 511},
                          {INT32_MIN, INT32_MAX, 0, 511}, {517, 33, 517, 33}};
    for (const Case& c : cases) {
        const WordPoint word = overviewWordAt(c.x, c.y);
        EXPECT_EQ(word.x, c.wordX) << c.x << ", " << c.y;
        EXPECT_EQ(word.y, c.wordY) << c.x << ", " << c.y;
    }
}

}  // namespace

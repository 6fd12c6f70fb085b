// The pure part of the mouse bindings: the word under an overview pixel, and the selection a
// corner drag gives.
#include "input/mouse_input.h"

#include <gtest/gtest.h>

namespace {

// Each axis is bounded on its own, x to 0..1023 and y to 0..511, so (-100000, 300) keeps its row
// and gives word (0, 300), and even the extreme ints land on an edge.
TEST(OverviewWordAt, PositionsPastAnEdgeAreTheEdgesWord) {
    struct Case {
        int x, y, wordX, wordY;
    };
    const Case cases[] = {{0, 0, 0, 0},         {1023, 511, 1023, 511}, {1024, 512, 1023, 511},
                          {-1, -1, 0, 0},       {-100000, 300, 0, 300}, {500, 100000, 500, 511},
                          {INT32_MIN, INT32_MAX, 0, 511}, {517, 33, 517, 33}};
    for (const Case& c : cases) {
        const SDL_Point word = overviewWordAt(c.x, c.y);
        EXPECT_EQ(word.x, c.wordX) << c.x << ", " << c.y;
        EXPECT_EQ(word.y, c.wordY) << c.x << ", " << c.y;
    }
}

// The corner's own word counts, so a side is corner - anchor + 1, rounded to the nearest 8 with a
// half going up, then held to 64..384 wide and 64..504 high.
TEST(SelectionWithCornerAt, SizesInEightsBoundedAsTheSizeKeysBoundThem) {
    struct Case {
        const char* name;
        SDL_Point anchor, corner;
        SDL_Rect selection;
    };
    // From x 384, corner 642 spans 259 and gives 256, while 643 spans 260 and gives 264. The size
    // is settled before the position: from x 644 to 1023 is 380, rounded to 384, which would end
    // at 1028, so x moves back to 640.
    const Case cases[] = {
        {"corner on the 8s", {384, 192}, {639, 319}, {384, 192, 256, 128}},
        {"three past rounds down", {384, 192}, {642, 322}, {384, 192, 256, 128}},
        {"four past rounds up", {384, 192}, {643, 323}, {384, 192, 264, 136}},
        {"narrowest and shortest", {384, 192}, {384, 192}, {384, 192, 64, 64}},
        {"corner above and left of the anchor", {384, 192}, {0, 0}, {384, 192, 64, 64}},
        {"widest", {0, 0}, {1023, 100}, {0, 0, 384, 104}},
        {"tallest at the size keys' step", {0, 0}, {100, 511}, {0, 0, 104, 504}},
        {"rounding up past the right edge pushes it back", {644, 0}, {1023, 200}, {640, 0, 384, 200}},
        {"rounding down stays inside", {645, 0}, {1023, 200}, {645, 0, 376, 200}},
        {"bottom edge", {10, 450}, {200, 511}, {10, 448, 192, 64}},
    };
    for (const Case& c : cases) {
        const SDL_Rect got = selectionWithCornerAt(c.anchor, c.corner);
        EXPECT_EQ(got.x, c.selection.x) << c.name;
        EXPECT_EQ(got.y, c.selection.y) << c.name;
        EXPECT_EQ(got.w, c.selection.w) << c.name;
        EXPECT_EQ(got.h, c.selection.h) << c.name;
    }
}

}  // namespace

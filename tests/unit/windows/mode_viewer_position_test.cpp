// Where the Mode viewer's client area goes below the overview, for frames of every shape.
#include "windows/screen_layout.h"
#include "pixels/vram_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeViewerPosition, DirectlyBelowTheOverviewsFrame) {
    struct Case {
        const char* name;
        SDL_Point overview;
        FrameBorders overviewBorders;  // top, left, bottom, right
        FrameBorders modeBorders;
        SDL_Point expected;
    };
    const Case cases[] = {
        {"no window manager: 512 below, same x", {512, 32}, {0, 0, 0, 0}, {0, 0, 0, 0},
         {512, 544}},
        {"title bars only", {512, 69}, {37, 0, 0, 0}, {37, 0, 0, 0}, {512, 618}},
        {"thin borders all round", {513, 52}, {20, 1, 1, 1}, {20, 1, 1, 1}, {513, 585}},
        // The overview's bottom and the Mode viewer's top count; not the other way round.
        {"each window's own edge", {514, 50}, {18, 2, 2, 2}, {30, 2, 5, 2}, {514, 594}},
        {"a bottom border alone", {0, 0}, {0, 4, 7, 4}, {0, 4, 7, 4}, {0, 519}},
        // Side borders leave x alone: equal frames line up when the client areas do.
        {"wide side borders", {100, 40}, {10, 30, 3, 40}, {10, 30, 3, 40}, {100, 565}},
        {"an overview left of and above the primary screen", {-1500, -300}, {25, 1, 1, 1},
         {25, 1, 1, 1}, {-1500, 238}},
    };
    for (const Case& c : cases) {
        const SDL_Point got = modeViewerPosition(c.overview, {kVramWidth, kVramHeight},
                                                 c.overviewBorders, c.modeBorders);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
}

// The rows below are the overview's own, whatever its height.
TEST(ModeViewerPosition, FollowsTheOverviewsHeight) {
    const SDL_Point got = modeViewerPosition({100, 40}, {640, 300}, {20, 1, 1, 1}, {20, 1, 1, 1});
    EXPECT_EQ(got.x, 100);
    EXPECT_EQ(got.y, 40 + 300 + 1 + 20);
}

}  // namespace

// Both pictures in one window: where the Mode viewer's picture goes for each display and view,
// and which picture a window pixel is over.
#include "windows/joined_frame.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinedFrame, TheModeViewerWhereTheLayoutPutsItsWindow) {
    struct Case {
        const char* name;
        SDL_Rect usable;
        SDL_Point mode;
        SDL_Point modeAt;
        SDL_Point size;
    };
    const Case cases[] = {
        {"1920x1080, 15 BPP: the stack fits", {0, 0, 1920, 1080}, {1024, 512}, {0, 512},
         {1024, 1024}},
        {"1920x1080, widest 4 BPP view", {0, 0, 1920, 1080}, {1536, 504}, {0, 512},
         {1536, 1016}},
        {"1920x1080 below a 32 px panel, 24 BPP", {0, 32, 1920, 1048}, {682, 512}, {0, 512},
         {1024, 1024}},
        // Too low for the stack, wide enough for two side by side.
        {"2560x720, 15 BPP: beside", {0, 0, 2560, 720}, {1024, 512}, {1024, 0}, {2048, 512}},
        // Neither fits: beside shows 342 x 512 of the Mode viewer, below 682 x 256, less.
        {"1366x768, 24 BPP: most of it beside", {0, 0, 1366, 768}, {682, 512}, {1024, 0},
         {1706, 512}},
        {"1366x768, 8 BPP at 256 x 128: the stack fits", {0, 0, 1366, 768}, {512, 128},
         {0, 512}, {1024, 640}},
        // Neither fits: below shows 1024 x 256 of the Mode viewer, beside 342 x 512.
        {"1366x768, 15 BPP: most of it below", {0, 0, 1366, 768}, {1024, 512}, {0, 512},
         {1024, 1024}},
        {"a second monitor's area", {1920, 0, 2560, 720}, {1024, 512}, {1024, 0},
         {2048, 512}},
    };
    for (const Case& c : cases) {
        const JoinedFrame frame = joinPictures(c.usable, c.mode);
        EXPECT_EQ(frame.modeAt.x, c.modeAt.x) << c.name;
        EXPECT_EQ(frame.modeAt.y, c.modeAt.y) << c.name;
        EXPECT_EQ(frame.size.x, c.size.x) << c.name;
        EXPECT_EQ(frame.size.y, c.size.y) << c.name;
    }
}

TEST(JoinedFrame, EachPixelOverOnePictureOrNeither) {
    const JoinedFrame below = {{1024, 640}, {0, 512}};
    const JoinedFrame beside = {{2048, 512}, {1024, 0}};
    const SDL_Point mode = {512, 128};
    struct Case {
        const char* name;
        const JoinedFrame& frame;
        int x, y;
        FramePart part;
        SDL_Point at;
    };
    const Case cases[] = {
        {"the overview's first pixel", below, 0, 0, FramePart::Overview, {0, 0}},
        {"the overview's last pixel", below, 1023, 511, FramePart::Overview, {1023, 511}},
        {"the Mode viewer's first pixel below", below, 0, 512, FramePart::Mode, {0, 0}},
        {"the Mode viewer's last pixel below", below, 511, 639, FramePart::Mode, {511, 127}},
        {"black right of a narrower Mode viewer", below, 512, 600, FramePart::None, {0, 0}},
        {"the Mode viewer's first pixel beside", beside, 1024, 0, FramePart::Mode, {0, 0}},
        {"black below a shorter Mode viewer", beside, 1100, 200, FramePart::None, {0, 0}},
        {"left of the window", below, -1, 10, FramePart::None, {0, 0}},
        {"past the window's bottom", below, 10, 640, FramePart::None, {0, 0}},
    };
    for (const Case& c : cases) {
        SDL_Point at = {0, 0};
        EXPECT_EQ(framePartAt(c.frame, mode, c.x, c.y, at), c.part) << c.name;
        if (c.part != FramePart::None) {
            EXPECT_EQ(at.x, c.at.x) << c.name;
            EXPECT_EQ(at.y, c.at.y) << c.name;
        }
    }
}

}  // namespace

// The rules of the settings, without SDL: the clamps of the selection and the CLUT marker, the
// CLUT step of each view, the view of a digit and the selection a corner drag gives.
#include "settings/view_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string rectText(const WordRect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + "}";
}

// Each row is a state a key press can leave before the clamp: a legal selection (64 to 384 words
// wide, 64 to 504 rows tall, multiples of 8, inside VRAM) changed by one key, with the press's
// step (1 with Ctrl alone, 8 otherwise, 0 only for the load before any key).
TEST(ClampSelection, WorkedCases) {
    struct Case {
        const char* name;
        WordRect before;
        int moveStep;
        WordRect after;
    };
    const Case cases[] = {
        {"first drawing, no key pressed yet", {384, 192, 256, 128}, 0, {384, 192, 256, 128}},
        {"Ctrl+W at the top edge with 64 rows", {100, -1, 64, 64}, 1, {100, 0, 64, 64}},
        {"Ctrl+S under 504 rows stops at the bottom", {0, 9, 64, 504}, 1, {0, 8, 64, 504}},
        {"Ctrl+Shift+S at 504 is cut back: with Shift the step is 8", {0, 8, 64, 512}, 8,
         {0, 8, 64, 504}},
        {"Shift+D at 384 is cut back", {100, 100, 392, 128}, 8, {100, 100, 384, 128}},
        {"Shift+A at 64 comes back to 64", {100, 100, 56, 128}, 8, {100, 100, 64, 128}},
        {"Ctrl+A keeps 64 words: no minimum applies", {99, 100, 64, 128}, 1, {99, 100, 64, 128}},
        {"Shift+S at 504 is cut back", {0, 0, 256, 512}, 8, {0, 0, 256, 504}},
        {"Ctrl+D at the corner with the largest selection", {641, 8, 384, 504}, 1,
         {640, 8, 384, 504}},
        {"Ctrl+S keeps 504 rows and stops at the bottom", {0, 9, 256, 504}, 1, {0, 8, 256, 504}},
        {"Shift+W at 64 comes back to 64", {0, 0, 256, 56}, 8, {0, 0, 256, 64}},
        {"D at the right edge", {776, 100, 256, 128}, 8, {768, 100, 256, 128}},
        {"Ctrl+D at the right edge", {769, 100, 256, 128}, 1, {768, 100, 256, 128}},
        {"A at the left edge", {-8, 100, 256, 128}, 8, {0, 100, 256, 128}},
        {"S at the bottom edge", {100, 392, 256, 128}, 8, {100, 384, 256, 128}},
        {"W at the top edge", {100, -1, 256, 128}, 1, {100, 0, 256, 128}},
        {"widening at the right edge moves left", {648, 100, 384, 128}, 8, {640, 100, 384, 128}},
        {"growing at the bottom edge moves up", {0, 384, 256, 136}, 8, {0, 376, 256, 136}},
        {"position follows the new height", {0, 16, 256, 504}, 8, {0, 8, 256, 504}},
    };
    for (const Case& c : cases) {
        WordRect selection = c.before;
        clampSelection(selection, c.moveStep);
        EXPECT_TRUE(sameWordRect(selection, c.after))
            << c.name << ": got " << rectText(selection) << ", expected " << rectText(c.after);
    }
}

// Each row is a marker a key can leave before the clamp: on a multiple of 16 (of 256 after the
// 8 BPP view), moved by one key, with the CLUT width and the palette size (0 before any
// palette, 16 or 256 after one, kept when a whole-image view follows).
TEST(AlignClutMarker, WorkedCases) {
    struct Case {
        const char* name;
        ClutMarker before;
        int step, entries;
        int x, y;
    };
    const Case cases[] = {
        {"no palette yet: x may reach 1024", {1024, 192, 0}, 16, 0, 1024, 192},
        {"no palette yet, initial marker", {384, 192, 0}, 16, 0, 384, 192},
        {"a multiple of 16 is kept", {400, 10, 16}, 16, 16, 400, 10},
        {"right from 1008 comes back to 1008", {1024, 10, 16}, 16, 16, 1008, 10},
        {"left from 0 comes back to 0", {-16, 10, 16}, 16, 16, 0, 10},
        {"Left by the 8 BPP width out of that view comes back to 0", {-256, 10, 256}, 16, 256, 0, 10},
        {"8 BPP: 384 becomes 256", {384, 192, 256}, 256, 256, 256, 192},
        {"8 BPP: 1000 becomes 768", {1000, 192, 256}, 256, 256, 768, 192},
        {"8 BPP: right from 768 comes back to 768", {1024, 192, 256}, 256, 256, 768, 192},
        {"8 BPP: left from 0 comes back to 0", {-256, 192, 256}, 256, 256, 0, 192},
        {"out of the 8 BPP view the 256-word palette stops it at 768", {1024, 192, 256}, 16, 256,
         768, 192},
        {"down from 511 stays 511", {16, 519, 16}, 16, 16, 16, 511},
        {"up from 0 stays 0", {16, -8, 16}, 16, 16, 16, 0},
        {"row 511 is allowed", {16, 511, 256}, 256, 256, 0, 511},
    };
    for (const Case& c : cases) {
        ClutMarker marker = c.before;
        alignClutMarker(marker, c.step, c.entries);
        EXPECT_EQ(marker.x, c.x) << c.name;
        EXPECT_EQ(marker.y, c.y) << c.name;
        EXPECT_EQ(marker.count, c.before.count) << c.name << ": the count is only read";
    }
}

TEST(ClutStepOf, FollowsTheView) {
    const struct {
        ViewMode mode;
        int clutStep;
    } cases[] = {{ViewMode::Bpp4, 16}, {ViewMode::Bpp8, 256}, {ViewMode::Bpp15, 16}, {ViewMode::Bpp24, 16}};
    ViewSettings view;
    for (const auto& c : cases) {
        view.viewMode = c.mode;
        EXPECT_EQ(clutStepOf(view), c.clutStep) << static_cast<int>(c.mode);
    }
}

TEST(SelectionWithCornerAt, SizesInEightsBoundedAsTheSizeKeysBoundThem) {
    struct Case {
        const char* name;
        WordPoint anchor, corner;
        WordRect selection;
    };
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
        const WordRect got = selectionWithCornerAt(c.anchor, c.corner);
        EXPECT_EQ(got.x, c.selection.x) << c.name;
        EXPECT_EQ(got.y, c.selection.y) << c.name;
        EXPECT_EQ(got.w, c.selection.w) << c.name;
        EXPECT_EQ(got.h, c.selection.h) << c.name;
    }
}

}  // namespace

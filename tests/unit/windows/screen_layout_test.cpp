// Where both windows go for the screens people have, with panels on each edge, the frames of
// real window managers and every size the Mode viewer can take.
#include "windows/screen_layout.h"
#include "pixels/vram_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

const SDL_Point kOverviewSize = {kVramWidth, kVramHeight};

struct Frames {
    const char* name;
    FrameBorders borders;  // top, left, bottom, right
};
// As measured on Xvfb: none, openbox, i3 and mutter with their defaults, and a Windows frame.
const Frames kFrames[] = {{"no frame", {0, 0, 0, 0}},
                          {"openbox", {20, 1, 1, 1}},
                          {"i3", {18, 2, 2, 2}},
                          {"mutter", {37, 0, 0, 0}},
                          {"Windows", {31, 8, 8, 8}}};

struct Screen {
    std::string name;
    SDL_Rect display;
    SDL_Rect usable;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// Each screen bare and with a panel on each edge; one screen as the second monitor, right of a
// first one, where every coordinate is offset. Desktops and laptops, netbooks and virtual
// machines smaller than the overview, portrait monitors, 4K, and the smallest screen SDL's
// drivers still open a desktop on.
std::vector<Screen> screens() {
    const SDL_Point sizes[] = {{1920, 1080}, {1366, 768}, {1280, 800}, {1536, 864},
                               {2560, 1440}, {1024, 600}, {800, 600},   {768, 600},
                               {736, 600},   {640, 480},  {320, 240},   {768, 1024},
                               {600, 800},   {1080, 1920}, {3840, 2160}};
    std::vector<Screen> out;
    for (SDL_Point s : sizes) {
        const std::string name = std::to_string(s.x) + "x" + std::to_string(s.y);
        const SDL_Rect display = {0, 0, s.x, s.y};
        out.push_back({name, display, display});
        out.push_back({name + ", 32 px top panel", display, {0, 32, s.x, s.y - 32}});
        out.push_back({name + ", 48 px bottom panel", display, {0, 0, s.x, s.y - 48}});
        out.push_back({name + ", 64 px left panel", display, {64, 0, s.x - 64, s.y}});
        out.push_back({name + ", 64 px right panel", display, {0, 0, s.x - 64, s.y}});
    }
    out.push_back({"second 1920x1080 monitor, 40 px taskbar", {1920, 0, 1920, 1080},
                   {1920, 0, 1920, 1040}});
    return out;
}

// Where SDL puts the overview at start-up: centred on the display, y 32, then framed.
SDL_Point startingOverview(const SDL_Rect& display, const FrameBorders& b) {
    return {display.x + (display.w - kVramWidth) / 2 + b.left, 32 + b.top};
}

SDL_Rect frameOf(SDL_Point client, SDL_Point size, const FrameBorders& b) {
    return {client.x - b.left, client.y - b.top, size.x + b.left + b.right,
            size.y + b.top + b.bottom};
}

bool contains(const SDL_Rect& area, const SDL_Rect& r) {
    return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
           r.y + r.h <= area.y + area.h;
}

long long shown(const SDL_Rect& area, SDL_Point at, SDL_Point size) {
    SDL_Rect client = {at.x, at.y, size.x, size.y}, both;
    return SDL_IntersectRect(&area, &client, &both) ? 1LL * both.w * both.h : 0;
}

// Every client size a view gives the Mode viewer: the whole-image views, and the indexed views
// for every selection width (8 to 384 words) and height (8 to 511 rows).
std::vector<SDL_Point> modeSizes() {
    std::vector<SDL_Point> out = {{1024, 512}, {682, 512}};
    for (int w = 8; w <= 384; ++w) {
        for (int h = 8; h <= 511; ++h) {
            out.push_back({4 * w, h});
            if (w % 2 == 0) out.push_back({2 * w, h});  // 8 BPP widths are the even 4 BPP ones
        }
    }
    std::sort(out.begin(), out.end(),
              [](SDL_Point a, SDL_Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; }),
              out.end());
    return out;
}

// What must hold on every screen, for every frame and every size: a layout at all; the frames
// never overlap; the overview's frame is inside the area, or from its top left corner as much of
// the overview as the area holds; the Mode viewer's title bar inside wherever any of it shows,
// and its middle above the area's columns unless it is wider than them and starts at their left
// edge; the Mode viewer whole wherever the area holds both frames stacked or side by side, and as
// much of it as the layout claims everywhere; the first layout's place kept wherever it lies
// inside.
// One case per screen, so the cases run side by side.
class ScreenLayoutOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenLayoutOnScreen, HoldsForEveryFrameAndSize) {
    static const std::vector<SDL_Point> sizes = modeSizes();
    {
        const Screen& screen = GetParam();
        const SDL_Rect& area = screen.usable;
        const SDL_Rect& display = screen.display;
        for (const Frames& frames : kFrames) {
            const FrameBorders& b = frames.borders;
            const SDL_Point start = startingOverview(display, b);
            const SDL_Rect overviewFrame = frameOf(start, kOverviewSize, b);
            int failures = 0;
            for (SDL_Point size : sizes) {
                const ScreenLayout got = layOutWindows(area, start, b, kOverviewSize, b, size);
                const SDL_Rect of = frameOf(got.overview, kOverviewSize, b);
                const SDL_Rect mf = frameOf(got.mode, size, b);
                const bool stacked = std::max(of.w, mf.w) <= area.w && of.h + mf.h <= area.h;
                // Side by side a title bar's height apart, for the compositor's shadow.
                const bool beside =
                    of.w + b.top + mf.w <= area.w && std::max(of.h, mf.h) <= area.h;
                const long long whole = 1LL * size.x * size.y;
                SDL_Rect spare;
                const SDL_Rect firstLayoutMode = frameOf({start.x, overviewFrame.y + overviewFrame.h +
                                                               b.top},
                                                  size, b);
                const bool firstLayoutFits = contains(area, overviewFrame) && contains(area, firstLayoutMode);
                const bool overviewFits = of.w <= area.w && of.h <= area.h;
                // With its frame inside the area, or from the area's top left corner where
                // the area cannot hold it.
                const long long overviewShowable =
                    1LL * std::min(kOverviewSize.x, area.w - b.left) *
                    std::min(kOverviewSize.y, area.h - b.top);
                const char* wrong = nullptr;
                if (SDL_IntersectRect(&of, &mf, &spare)) wrong = "the frames overlap";
                else if (overviewFits && !contains(area, of))
                    wrong = "the overview's frame leaves the area";
                else if (!overviewFits && (of.x != area.x || of.y != area.y))
                    wrong = "an overview larger than the area is not at its top left corner";
                else if (shown(area, got.overview, kOverviewSize) != overviewShowable)
                    wrong = "the overview shows less of itself than the area holds";
                else if (got.modeVisible > 0 && (mf.y < area.y || mf.y >= area.y + area.h))
                    wrong = "the Mode viewer's title bar leaves the area";
                else if ((mf.w <= area.w || mf.x != area.x) &&
                         (mf.x + mf.w / 2 < area.x || mf.x + mf.w / 2 >= area.x + area.w))
                    wrong = "the Mode viewer's middle is off the area's display";
                else if (got.modeVisible != shown(area, got.mode, size) ||
                         got.modeVisible != modeViewerShownAt(area, got.overview, b,
                                                              kOverviewSize, got.mode, size))
                    wrong = "the claimed visible part is not what the area shows";
                else if ((stacked || beside) && got.modeVisible != whole)
                    wrong = "both frames fit, yet the Mode viewer is not whole";
                else if (!(stacked || beside) && got.rule != LayoutRule::LargestPart)
                    wrong = "nothing holds both frames, yet an earlier rule claims to";
                // Some of it shows wherever a row below or a column beside the overview's frame
                // is left for it.
                else if (got.modeVisible <= 0 &&
                         (area.h - of.h > b.top || area.w - of.w > b.left))
                    wrong = "none of the Mode viewer shows";
                else if (firstLayoutFits && (got.rule != LayoutRule::Kept || got.overview.x != start.x ||
                                      got.overview.y != start.y || got.mode.x != start.x ||
                                      got.mode.y != firstLayoutMode.y + b.top))
                    wrong = "the first layout's place fits but was not kept";
                if (wrong && ++failures <= 3) {
                    ADD_FAILURE() << screen.name << ", " << frames.name << ", Mode viewer "
                                  << size.x << "x" << size.y << ": " << wrong << " (overview at "
                                  << got.overview.x << "," << got.overview.y << ", Mode viewer at "
                                  << got.mode.x << "," << got.mode.y << ")";
                }
            }
            EXPECT_EQ(failures, 0) << screen.name << ", " << frames.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutOnScreen, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string name;
                             for (char c : info.param.name) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

// The places themselves on the screens of the end-to-end table, one case per rule and edge.
TEST(ScreenLayout, PlacesOfEachRule) {
    const FrameBorders none = {0, 0, 0, 0}, openbox = {20, 1, 1, 1};
    struct Case {
        const char* name;
        SDL_Rect usable;
        FrameBorders borders;
        SDL_Point overviewAt;
        SDL_Point modeSize;
        LayoutRule rule;
        SDL_Point overview;
        SDL_Point mode;
        long long visible;
    };
    const Case cases[] = {
        {"1920x1080, no manager: the first layout's place", {0, 0, 1920, 1080}, none, {448, 32},
         {1024, 512}, LayoutRule::Kept, {448, 32}, {448, 544}, 524288},
        {"2560x1440 under openbox: the first layout's place", {0, 0, 2560, 1440}, openbox, {769, 52},
         {1024, 512}, LayoutRule::Kept, {769, 52}, {769, 585}, 524288},
        {"1920x1080 under openbox: the stack moves up to the top", {0, 0, 1920, 1080}, openbox,
         {449, 52}, {1024, 512}, LayoutRule::StackAtTop, {449, 20}, {449, 553}, 524288},
        {"under a top panel the stack's top is the panel's edge", {0, 32, 1920, 1048}, openbox,
         {449, 200}, {1024, 400}, LayoutRule::StackAtTop, {449, 52}, {449, 585}, 409600},
        {"a stack sticking out at the right moves left", {0, 0, 1366, 1080}, openbox,
         {1000, 52}, {1024, 512}, LayoutRule::StackAtTop, {341, 20}, {341, 553}, 524288},
        // 1920 - 1026 - 20 - 684 = 190 columns to spare: the overview moves left to x 190.
        {"24 BPP beside, right of the overview", {0, 0, 1920, 1032}, openbox, {401, 52},
         {682, 512}, LayoutRule::Beside, {191, 52}, {1237, 52}, 349184},
        // The side where the overview moves less: here 985 columns, not 1689.
        {"beside, on the left of an overview far right", {0, 0, 1920, 1032}, openbox, {1880, 52},
         {682, 512}, LayoutRule::Beside, {895, 52}, {191, 52}, 349184},
        {"beside, at the top when the overview is too low", {0, 0, 1920, 1032}, openbox,
         {401, 600}, {682, 512}, LayoutRule::Beside, {191, 20}, {1237, 20}, 349184},
        // 1032 - 1066 leaves 34 rows of the 15 BPP view out below.
        {"1920x1032: the 15 BPP view below, 34 rows short", {0, 0, 1920, 1032}, openbox,
         {449, 52}, {1024, 512}, LayoutRule::LargestPart, {449, 20}, {449, 553}, 1024 * 479},
        {"1366x768: the 15 BPP view below the overview at the top", {0, 0, 1366, 768}, none,
         {171, 32}, {1024, 512}, LayoutRule::LargestPart, {171, 0}, {171, 512}, 1024 * 256},
        // Right of the overview 1366 - 1024 = 342 of the 512 columns show, below it 28 rows (no
        // frames: no title bar, no gap).
        {"1366x540: an 8 BPP view beside shows more than below", {0, 0, 1366, 540}, none,
         {171, 32}, {512, 128}, LayoutRule::LargestPart, {0, 0}, {1024, 0}, 342 * 128},
        // Right of it 342 of 1024 columns would show, but the window's middle would be off the
        // display: below, 28 rows.
        {"1366x540: the 15 BPP view stays on the display", {0, 0, 1366, 540}, none, {171, 32},
         {1024, 512}, LayoutRule::LargestPart, {171, 0}, {171, 512}, 1024 * 28},
        {"a 1536 px wide view below starts at the area's left edge", {0, 0, 1366, 768}, none,
         {171, 32}, {1536, 504}, LayoutRule::LargestPart, {171, 0}, {0, 512}, 1366 * 256},
        {"a screen smaller than the overview: its top left corner", {0, 0, 800, 600}, openbox,
         {-111, 52}, {256, 64}, LayoutRule::LargestPart, {1, 20}, {1, 553}, 256 * 47},
        // Screens narrower than the widest view: once no place kept its middle above the area,
        // and no layout came back at all.
        {"768x600: a 1536 px view below, from the area's left edge", {0, 0, 768, 600}, none,
         {-128, 32}, {1536, 504}, LayoutRule::LargestPart, {0, 0}, {0, 512}, 768 * 88},
        {"768x1024 portrait under openbox: the widest view below", {0, 0, 768, 1024}, openbox,
         {-127, 52}, {1536, 504}, LayoutRule::LargestPart, {1, 20}, {1, 553}, 767 * 471},
        {"640x480 under openbox: no row is left for the widest view", {0, 0, 640, 480}, openbox,
         {-191, 52}, {1536, 504}, LayoutRule::LargestPart, {1, 20}, {1, 553}, 0},
        // y 32 would cost the overview 32 of the 480 rows.
        {"640x480, no manager: the overview from the top row", {0, 0, 640, 480}, none,
         {-192, 32}, {1024, 512}, LayoutRule::LargestPart, {0, 0}, {0, 512}, 0},
        {"the second monitor: everything inside it", {1920, 0, 1920, 1040}, openbox,
         {2369, 52}, {1024, 512}, LayoutRule::LargestPart, {2369, 20}, {2369, 553}, 1024 * 487},
        {"the second monitor: beside inside it", {1920, 0, 1920, 1040}, openbox, {2369, 52},
         {682, 512}, LayoutRule::Beside, {2625, 52}, {1921, 52}, 349184},
    };
    for (const Case& c : cases) {
        const ScreenLayout got =
            layOutWindows(c.usable, c.overviewAt, c.borders, kOverviewSize, c.borders, c.modeSize);
        EXPECT_EQ(static_cast<int>(got.rule), static_cast<int>(c.rule)) << c.name;
        EXPECT_EQ(got.overview.x, c.overview.x) << c.name;
        EXPECT_EQ(got.overview.y, c.overview.y) << c.name;
        EXPECT_EQ(got.mode.x, c.mode.x) << c.name;
        EXPECT_EQ(got.mode.y, c.mode.y) << c.name;
        EXPECT_EQ(got.modeVisible, c.visible) << c.name;
    }
}

// Where nothing holds both, how much of the Mode viewer shows does not depend on where the
// overview was: the end-to-end table relies on it when it compares the screen with the claim.
TEST(ScreenLayout, LargestPartDoesNotDependOnTheOverviewsStart) {
    const FrameBorders b = {20, 1, 1, 1};
    const SDL_Rect areas[] = {{0, 0, 1366, 768}, {0, 32, 1280, 768}, {0, 0, 1536, 816}};
    const SDL_Point sizes[] = {{1024, 512}, {682, 512}, {1536, 504}, {1024, 400}, {768, 300}};
    for (const SDL_Rect& area : areas) {
        for (SDL_Point size : sizes) {
            const long long first =
                layOutWindows(area, {1, 52}, b, kOverviewSize, b, size).modeVisible;
            for (SDL_Point start : {SDL_Point{300, 52}, SDL_Point{900, 300}, SDL_Point{-50, 900}}) {
                const ScreenLayout got = layOutWindows(area, start, b, kOverviewSize, b, size);
                if (got.rule != LayoutRule::LargestPart) continue;
                EXPECT_EQ(got.modeVisible, first)
                    << area.w << "x" << area.h << ", " << size.x << "x" << size.y
                    << ", overview from " << start.x << "," << start.y;
            }
        }
    }
}

// With the windows where a manager put them: what the area shows of the Mode viewer, less what
// lies under the overview's frame there.
TEST(ScreenLayout, ShownAtTheManagersPlaces) {
    const FrameBorders none = {0, 0, 0, 0}, breeze = {29, 0, 0, 0};
    struct Case {
        const char* name;
        SDL_Rect usable;
        FrameBorders borders;
        SDL_Point overview;
        SDL_Point mode;
        SDL_Point modeSize;
        long long shown;
    };
    const Case cases[] = {
        {"apart, both inside", {0, 0, 1920, 1080}, none, {0, 0}, {0, 512}, {1024, 512},
         1024 * 512},
        {"pulled up 112 rows under the overview", {0, 0, 1920, 1032}, none, {0, 0}, {0, 400},
         {1024, 512}, 1024 * (512 - 112)},
        // A 48 px panel below: the client at 520 ends at 1032 exactly; the frame's title bar
        // covers rows 520 to 569 from the overview's frame (its bottom at 41 + 512).
        {"KWin's pull-up above a bottom panel", {0, 0, 1920, 1032}, breeze, {448, 41},
         {448, 520}, {1024, 512}, 1024 * (512 - 33)},
        {"under the overview and off the bottom", {0, 0, 1366, 768}, none, {171, 0}, {171, 400},
         {1024, 512}, 1024 * (768 - 512)},
        // Only the covered part the area shows counts: the frame's columns left of it do not.
        {"the overview's frame partly off the area", {100, 0, 1000, 900}, none, {0, 0},
         {50, 500}, {200, 100}, 150 * 88},
        {"wholly under the overview", {0, 0, 1920, 1080}, none, {0, 0}, {10, 10}, {256, 64}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modeViewerShownAt(c.usable, c.overview, c.borders, kOverviewSize, c.mode,
                                    c.modeSize),
                  c.shown)
            << c.name;
    }
}

}  // namespace

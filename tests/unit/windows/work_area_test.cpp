// The usable area a manager that announces none leaves: what the docks' struts reserve.
#include "windows/work_area.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// left, right, top, bottom, then each edge's span: left and right in rows, top and bottom in
// columns, inclusive.
DockStrut strut(int left, int right, int top, int bottom, int spanStart, int spanEnd) {
    return {left,      right,   top,       bottom,  spanStart, spanEnd,
            spanStart, spanEnd, spanStart, spanEnd, spanStart, spanEnd};
}

TEST(AreaLeftByDocks, TakesWhatTheStrutsOverTheDisplayReserve) {
    const SDL_Rect single = {0, 0, 1920, 1080};
    const SDL_Point singleScreen = {1920, 1080};
    // Two monitors side by side on one X screen: 1920x1080, then 1280x800 to its right.
    const SDL_Rect first = {0, 0, 1920, 1080}, second = {1920, 0, 1280, 800};
    const SDL_Point pairScreen = {3200, 1080};
    struct Case {
        const char* name;
        SDL_Rect display;
        SDL_Point screen;
        std::vector<DockStrut> struts;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {"no dock", single, singleScreen, {}, single},
        {"a 32 px top panel", single, singleScreen, {strut(0, 0, 32, 0, 0, 1919)},
         {0, 32, 1920, 1048}},
        {"a 48 px bottom panel", single, singleScreen, {strut(0, 0, 0, 48, 0, 1919)},
         {0, 0, 1920, 1032}},
        {"docks on the left and the right", single, singleScreen,
         {strut(64, 0, 0, 0, 0, 1079), strut(0, 40, 0, 0, 0, 1079)}, {64, 0, 1816, 1080}},
        {"two top panels: the thicker counts", single, singleScreen,
         {strut(0, 0, 24, 0, 0, 1919), strut(0, 0, 32, 0, 0, 599)}, {0, 32, 1920, 1048}},
        {"a panel on the other monitor takes nothing here", first, pairScreen,
         {strut(0, 0, 0, 48, 1920, 3199)}, first},
        // Counted from the X screen's bottom (1080), the second monitor's 800 rows end 280
        // above it: a 48 px panel along that monitor's bottom reserves 328 from the screen's.
        {"the bottom panel of a shorter monitor", second, pairScreen,
         {strut(0, 0, 0, 328, 1920, 3199)}, {1920, 0, 1280, 752}},
        {"a top strut that ends before the display", second, pairScreen,
         {strut(0, 0, 30, 0, 0, 1919)}, second},
        {"a right dock of the right monitor", second, pairScreen,
         {strut(0, 50, 0, 0, 0, 799)}, {1920, 0, 1230, 800}},
        {"a strut that would leave nothing is not believed", single, singleScreen,
         {strut(0, 0, 600, 600, 0, 1919)}, single},
        {"an empty span reserves nothing", single, singleScreen, {strut(0, 0, 32, 0, 0, -1)},
         single},
    };
    for (const Case& c : cases) {
        const SDL_Rect got = areaLeftByDocks(c.display, c.screen, c.struts);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
        EXPECT_EQ(got.w, c.expected.w) << c.name;
        EXPECT_EQ(got.h, c.expected.h) << c.name;
    }
}

}  // namespace

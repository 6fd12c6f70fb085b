// What the Mode viewer and the overview show in each of the four views, reached through key
// releases, right after the switch and again after a reload of different data.
#include "viewer_harness.h"

#include <algorithm>

namespace {

struct ViewCase {
    const char* name;
    std::vector<KeyStep> steps;
    ViewMode view;
    bool useClut;
    bool grayReversed;
    WordRect selection;
    int clutX, clutY;
    int modeWidth, modeHeight;
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

class ViewRenderingTest : public ViewerTest, public ::testing::WithParamInterface<ViewCase> {
protected:
    // Both windows against the references for the image, the view and the marks.
    void expectWindowsShow(const ViewerState& s, const std::vector<Uint8>& image,
                           const std::string& when) {
        const ViewCase& c = GetParam();
        EXPECT_EQ(s.view.viewMode, c.view) << when;
        EXPECT_EQ(s.view.useClut, c.useClut) << when;
        EXPECT_EQ(s.view.grayReversed, c.grayReversed) << when;
        EXPECT_EQ(s.view.selection.x, c.selection.x) << when;
        EXPECT_EQ(s.view.selection.y, c.selection.y) << when;
        EXPECT_EQ(s.view.selection.w, c.selection.w) << when;
        EXPECT_EQ(s.view.selection.h, c.selection.h) << when;
        EXPECT_EQ(s.view.clutMarker.x, c.clutX) << when;
        EXPECT_EQ(s.view.clutMarker.y, c.clutY) << when;
        SDL_Point size = windowSize(s.screens.modeWindow.get());
        EXPECT_EQ(size.x, c.modeWidth) << when;
        EXPECT_EQ(size.y, c.modeHeight) << when;
        expectWindowsShowReference(s, image, c.view, c.useClut, c.grayReversed, c.selection,
                                   c.clutX, c.clutY, when);
    }
};

TEST_P(ViewRenderingTest, ModeViewerShowsTheViewAfterTheSwitchAndAfterAReload) {
    const std::vector<Uint8> first = makeNoiseVram(71), second = makeNoiseVram(72);
    ASSERT_TRUE(startOnDump(first));
    ViewerState& s = viewer;
    runKeySteps(s, GetParam().steps);
    expectWindowsShow(s, first, "after the keys");

    writeDump("vram.bin", second);
    ASSERT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
    ASSERT_TRUE(reloadDump(s)) << s.failure;
    expectWindowsShow(s, second, "after the reload");
    EXPECT_EQ(passWith(s, windowEvent(2, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    teardownViewer(s);
}

const WordRect kInitial = {384, 192, 256, 128};

INSTANTIATE_TEST_SUITE_P(
    Views, ViewRenderingTest,
    ::testing::Values(
        ViewCase{"four_bpp_grayscale", {Tap(SDLK_1)}, ViewMode::Bpp4, false, false, kInitial,
                 384, 192, 1024, 128},
        ViewCase{"four_bpp_reversed_grayscale", {Tap(SDLK_1), Tap(SDLK_BACKQUOTE)},
                 ViewMode::Bpp4, false, true, kInitial, 384, 192, 1024, 128},
        ViewCase{"four_bpp_clut",
                 {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_DOWN, KMOD_NONE, 3),
                  Tap(SDLK_RIGHT, KMOD_NONE, 2)},
                 ViewMode::Bpp4, true, false, kInitial, 416, 216, 1024, 128},
        // The widest selection against the last word of VRAM, the CLUT at the last one of a row.
        ViewCase{"four_bpp_clut_widest_at_the_bottom_right",
                 {Press(SDLK_d, KMOD_LSHIFT, 16), Press(SDLK_d, KMOD_NONE, 40),
                  Press(SDLK_s, KMOD_NONE, 30), Tap(SDLK_1, KMOD_LSHIFT),
                  Press(SDLK_RIGHT, KMOD_NONE, 50), Press(SDLK_DOWN, KMOD_NONE, 50)},
                 ViewMode::Bpp4, true, false, WordRect{640, 384, 384, 128}, 1008, 511, 1536, 128},
        ViewCase{"eight_bpp_grayscale", {Tap(SDLK_2)}, ViewMode::Bpp8, false, false, kInitial,
                 256, 192, 512, 128},
        ViewCase{"eight_bpp_reversed_grayscale", {Tap(SDLK_2), Tap(SDLK_BACKQUOTE)},
                 ViewMode::Bpp8, false, true, kInitial, 256, 192, 512, 128},
        ViewCase{"eight_bpp_clut",
                 {Tap(SDLK_2, KMOD_RSHIFT), Tap(SDLK_RIGHT), Tap(SDLK_UP, KMOD_NONE, 2)},
                 ViewMode::Bpp8, true, false, kInitial, 512, 176, 512, 128},
        // Shift+S remakes the surface on every press; Ctrl+W then moves by one row.
        ViewCase{"eight_bpp_tallest",
                 {Tap(SDLK_2), Press(SDLK_s, KMOD_LSHIFT, 50), Press(SDLK_w, KMOD_LCTRL, 3)},
                 ViewMode::Bpp8, false, false, WordRect{384, 5, 256, 504}, 256, 192, 512, 504},
        ViewCase{"fifteen_bpp_back_from_a_clut_view", {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_9)},
                 ViewMode::Bpp15, false, false, kInitial, 384, 192, 1024, 512},
        ViewCase{"twenty_four_bpp", {Tap(SDLK_0)}, ViewMode::Bpp24, false, false, kInitial, 384,
                 192, 682, 512},
        ViewCase{"twenty_four_bpp_from_an_8bpp_clut_view", {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_0)},
                 ViewMode::Bpp24, false, false, kInitial, 256, 192, 682, 512},
        ViewCase{"fifteen_bpp_from_24bpp", {Tap(SDLK_0), Tap(SDLK_9)}, ViewMode::Bpp15, false,
                 false, kInitial, 384, 192, 1024, 512}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

// The demonstration dump's walk-through: one Up from the first marker puts it on the sprites'
// CLUT, in a row of its own above the first selection. Both CLUT views then show colour, and the
// line over the CLUT lies off the selection's outline, where it can be seen.
struct DemoCase {
    const char* name;
    std::vector<KeyStep> steps;
    size_t fewestColours;  // distinct colours the Mode viewer must show, none of them gray
};

void PrintTo(const DemoCase& c, std::ostream* out) { *out << c.name; }

class DemoDumpTest : public ViewerTest, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoDumpTest, ClutViewsShowColourWithTheMarkerOneUp) {
    ASSERT_TRUE(startOnDump(makeDemoVram()));
    ViewerState& s = viewer;
    runKeySteps(s, GetParam().steps);
    ASSERT_TRUE(s.view.useClut);
    const Image shown = readWindow(s.screens.modeWindow.get());
    std::vector<Uint32> colours;
    size_t blackPixels = 0;
    for (Uint32 pixel : shown.pixels) {
        if (pixel == 0) ++blackPixels;
        if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
            colours.push_back(pixel);
        }
    }
    size_t gray = 0;
    for (Uint32 c : colours) {
        if (c != 0 && (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF)) ++gray;
    }
    const ClutMarker& marker = s.view.clutMarker;
    EXPECT_GE(colours.size(), GetParam().fewestColours)
        << "at the marker (" << marker.x << ", " << marker.y << ")";
    EXPECT_EQ(gray, 0u) << "gray colours in a CLUT view of the demonstration dump";
    // Transparent texels are black; the sprites cover most of the view.
    EXPECT_LT(blackPixels, shown.pixels.size() / 2);

    const WordRect& sel = s.view.selection;
    EXPECT_TRUE(marker.y < sel.y || marker.y >= sel.y + sel.h)
        << "the CLUT row " << marker.y << " is among the rows the view decodes";
    const Image overview = readWindow(s.screens.overviewWindow.get());
    EXPECT_EQ(overview.at(marker.x, marker.y), 0xFF00FFu);
    for (int x = std::max(marker.x, sel.x); x < std::min(marker.x + marker.count, sel.x + sel.w);
         ++x) {
        ASSERT_EQ(overview.at(x, sel.y), 0x00FFFFu) << "the outline's top edge at x " << x;
    }
    teardownViewer(s);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoDumpTest,
    ::testing::Values(DemoCase{"four_bpp", {Tap(SDLK_UP), Tap(SDLK_1, KMOD_LSHIFT)}, 16},
                      // More than one 16-colour CLUT holds: the row read as 256 colours.
                      DemoCase{"eight_bpp", {Tap(SDLK_UP), Tap(SDLK_2, KMOD_LSHIFT)}, 17},
                      // The 8 BPP view left the marker at its own CLUT's start.
                      DemoCase{"four_bpp_after_eight_bpp",
                               {Tap(SDLK_UP), Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_1, KMOD_LSHIFT)},
                               16}),
    [](const ::testing::TestParamInfo<DemoCase>& info) { return info.param.name; });

}  // namespace

// Window surfaces that SDL invalidates behind the viewer's back (the window changed size and
// back, as a window manager's configure does): the next pass must show the right pixels again,
// in every view and after a reload drawn while the surfaces were invalid; with nothing
// invalidated a pass redraws nothing.
#include "viewer_harness.h"

namespace {

enum class Invalidated { Overview, ModeViewer, Both };

struct InvalidationCase {
    const char* name;
    std::vector<KeyStep> steps;
    ViewMode view;
    bool useClut;
    int clutX, clutY;
    Invalidated which;
};

void PrintTo(const InvalidationCase& c, std::ostream* out) { *out << c.name; }

// Resizes the window and back through SDL, which leaves its surface invalid at its old size.
void invalidateSurface(SDL_Window* window) {
    const SDL_Point size = windowSize(window);
    SDL_SetWindowSize(window, size.x + 8, size.y + 8);
    SDL_SetWindowSize(window, size.x, size.y);
    ASSERT_NE(SDL_UpdateWindowSurface(window), 0) << "the surface was not invalidated";
}

class SurfaceInvalidationTest : public ViewerTest,
                                public ::testing::WithParamInterface<InvalidationCase> {
protected:
    void invalidate(const ViewerState& s) {
        const Invalidated which = GetParam().which;
        if (which != Invalidated::ModeViewer) invalidateSurface(s.screens.overviewWindow.get());
        if (which != Invalidated::Overview) invalidateSurface(s.screens.modeWindow.get());
    }

    // One pass on an event that draws nothing, then both windows against the references.
    void expectWindowsShowAfterAPass(ViewerState& s, const std::vector<Uint8>& image,
                                     const std::string& when) {
        ASSERT_EQ(passWith(s, motionEvent(1, 10, 10)), PassResult::Continue) << s.failure;
        const InvalidationCase& c = GetParam();
        const WordRect sel = {384, 192, 256, 128};
        expectWindowsShowReference(s, image, c.view, c.useClut, false, sel, c.clutX, c.clutY,
                                   when);
    }
};

TEST_P(SurfaceInvalidationTest, NextPassShowsBothWindowsAgain) {
    const std::vector<Uint8> first = makeNoiseVram(81), second = makeNoiseVram(82);
    ASSERT_TRUE(startOnDump(first));
    ViewerState& s = viewer;
    runKeySteps(s, GetParam().steps);
    ASSERT_EQ(s.view.viewMode, GetParam().view);

    invalidate(s);
    expectWindowsShowAfterAPass(s, first, "after the invalidation");
    // A stale surface here has been replaced by reading the window, so the viewer still holds
    // the freed one: going on would draw into freed memory.
    if (HasFailure()) return teardownViewer(s);

    writeDump("vram.bin", second);
    ASSERT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
    invalidate(s);
    ASSERT_TRUE(reloadDump(s)) << s.failure;
    expectWindowsShowAfterAPass(s, second, "after a reload into invalid surfaces");
    teardownViewer(s);
}

INSTANTIATE_TEST_SUITE_P(
    Views, SurfaceInvalidationTest,
    ::testing::Values(
        InvalidationCase{"fifteen_bpp_overview", {}, ViewMode::Bpp15, false, 384, 192,
                         Invalidated::Overview},
        InvalidationCase{"fifteen_bpp_mode_viewer", {}, ViewMode::Bpp15, false, 384, 192,
                         Invalidated::ModeViewer},
        InvalidationCase{"twenty_four_bpp_both", {Tap(SDLK_0)}, ViewMode::Bpp24, false, 384, 192,
                         Invalidated::Both},
        InvalidationCase{"twenty_four_bpp_mode_viewer", {Tap(SDLK_0)}, ViewMode::Bpp24, false,
                         384, 192, Invalidated::ModeViewer},
        InvalidationCase{"four_bpp_clut_both", {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_DOWN)},
                         ViewMode::Bpp4, true, 384, 200, Invalidated::Both},
        InvalidationCase{"four_bpp_grayscale_mode_viewer", {Tap(SDLK_1)}, ViewMode::Bpp4, false,
                         384, 192, Invalidated::ModeViewer},
        InvalidationCase{"eight_bpp_clut_overview", {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_RIGHT)},
                         ViewMode::Bpp8, true, 512, 192, Invalidated::Overview},
        InvalidationCase{"eight_bpp_grayscale_both", {Tap(SDLK_2)}, ViewMode::Bpp8, false, 256,
                         192, Invalidated::Both}),
    [](const ::testing::TestParamInfo<InvalidationCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Marks pixel (0, 0) of a window's surface with a colour no fixture image holds there.
void markCorner(SDL_Surface* surface) {
    ASSERT_NE(surface, nullptr);
    const Uint32 mark = SDL_MapRGB(surface->format, 0x12, 0x34, 0x56);
    SDL_Rect corner = {0, 0, 1, 1};
    ASSERT_EQ(SDL_FillRect(surface, &corner, mark), 0);
}

// A pass with nothing invalidated redraws nothing: what was drawn into each surface stays.
TEST_F(ViewerTest, PassWithValidSurfacesRedrawsNothing) {
    ASSERT_TRUE(startOnDump(std::vector<Uint8>(kVramBytes, 0)));
    ViewerState& s = viewer;
    markCorner(s.screens.overviewSurface);
    markCorner(s.screens.modeSurface);
    ASSERT_EQ(passWith(s, motionEvent(1, 10, 10)), PassResult::Continue) << s.failure;
    EXPECT_EQ(readWindow(s.screens.overviewWindow.get()).at(0, 0), 0x123456u) << "overview";
    EXPECT_EQ(readWindow(s.screens.modeWindow.get()).at(0, 0), 0x123456u) << "Mode viewer";
    teardownViewer(s);
}

// Both windows' copies take the pixel loops of their surfaces' format, from start-up on and
// through every view and a surface fetched again: a plan missed where a surface is fetched
// would send every copy the slow way through SDL, with the same pixels.
TEST_F(ViewerTest, CopyPlansFitTheWindowSurfaces) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(83)));
    ViewerState& s = viewer;
    auto expectPlansFit = [&s](const char* when) {
        const SDL_Surface* overview = SDL_GetWindowSurface(s.screens.overviewWindow.get());
        const SDL_Surface* mode = SDL_GetWindowSurface(s.screens.modeWindow.get());
        ASSERT_TRUE(overview && mode) << when;
        EXPECT_TRUE(s.screens.overviewCopies.direct) << "overview, " << when;
        EXPECT_EQ(s.screens.overviewCopies.targetFormat, overview->format->format) << when;
        EXPECT_TRUE(s.screens.modeCopies.direct) << "Mode viewer, " << when;
        EXPECT_EQ(s.screens.modeCopies.targetFormat, mode->format->format) << when;
    };
    expectPlansFit("after start-up");
    for (SDL_Keycode key : {SDLK_1, SDLK_2, SDLK_0, SDLK_9}) {
        ASSERT_EQ(tap(s, key), PassResult::Continue) << s.failure;
        expectPlansFit(SDL_GetKeyName(key));
    }
    invalidateSurface(s.screens.overviewWindow.get());
    invalidateSurface(s.screens.modeWindow.get());
    ASSERT_EQ(passWith(s, motionEvent(1, 10, 10)), PassResult::Continue) << s.failure;
    expectPlansFit("after both surfaces were fetched again");
    teardownViewer(s);
}

}  // namespace

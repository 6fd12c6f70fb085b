// Where the window system has the last word on window sizes (a Wayland compositor that tiles
// the windows): a Mode viewer given another size than asked keeps it through view switches and
// shows each view 1:1 at its top left with black around it; without that rule (X11) the view's
// own size comes back at the next switch.
#include "viewer_harness.h"

namespace {

// A window the "compositor" made 1100 x 600: larger than the 4 BPP view (1024 x 128), narrower
// and taller than the 24 BPP one (682 x 512 fits), wider than either.
constexpr SDL_Point kTile = {1100, 600};

// The picture at the top left of a black image of the window's size, cut where it is larger.
Image placedAtTopLeft(const Image& picture, SDL_Point window) {
    Image expected = blankImage(window.x, window.y);
    for (int y = 0; y < window.y && y < picture.h; ++y) {
        for (int x = 0; x < window.x && x < picture.w; ++x) expected.at(x, y) = picture.at(x, y);
    }
    return expected;
}

struct SwitchCase {
    const char* name;
    SDL_Keycode key;
    Uint16 mod;
    ViewMode view;
    bool useClut;
    SDL_Point viewSize;
};

const SwitchCase kSwitches[] = {
    {"4 BPP with a CLUT, smaller than the tile", SDLK_1, KMOD_LSHIFT, ViewMode::Bpp4, true,
     {1024, 128}},
    {"24 BPP, after the 4 BPP view left its rows", SDLK_0, KMOD_NONE, ViewMode::Bpp24, false,
     {682, 512}},
    {"15 BPP, as large as the overview", SDLK_9, KMOD_NONE, ViewMode::Bpp15, false, {1024, 512}},
};

class WindowSizeKeptTest : public ViewerTest {};

TEST_F(WindowSizeKeptTest, ATiledModeViewerKeepsItsTileAndShowsEachViewAtItsTopLeft) {
    const std::vector<Uint8> vram = makeNoiseVram(91);
    ASSERT_TRUE(startOnDump(vram));
    ViewerState& s = viewer;
    s.screens.resizeOnViewChangeOnly = true;
    s.screens.modeSizeAsked = {1024, 512};
    SDL_SetWindowSize(s.screens.modeWindow.get(), kTile.x, kTile.y);  // as a tiling compositor does
    const WordRect selection = {384, 192, 256, 128};
    for (const SwitchCase& c : kSwitches) {
        tap(s, c.key, c.mod);
        ASSERT_TRUE(s.failure.empty()) << c.name << ": " << s.failure;
        ASSERT_EQ(s.view.viewMode, c.view) << c.name;
        const SDL_Point size = windowSize(s.screens.modeWindow.get());
        EXPECT_EQ(size.x, kTile.x) << c.name;
        EXPECT_EQ(size.y, kTile.y) << c.name;
        const Image picture =
            referenceModeView(vram, c.view, c.useClut, false, selection, 384, 192);
        ASSERT_EQ(picture.w, c.viewSize.x) << c.name;
        expectSameImage(readWindow(s.screens.modeWindow.get()), placedAtTopLeft(picture, kTile),
                        c.name);
    }
    teardownViewer(s);
}

TEST_F(WindowSizeKeptTest, WithoutTheRuleTheViewsSizeComesBackAtTheNextSwitch) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(92)));
    ViewerState& s = viewer;
    ASSERT_FALSE(s.screens.resizeOnViewChangeOnly);  // offscreen, as X11: the viewer sizes it
    SDL_SetWindowSize(s.screens.modeWindow.get(), kTile.x, kTile.y);
    tap(s, SDLK_1, KMOD_LSHIFT);
    const SDL_Point size = windowSize(s.screens.modeWindow.get());
    EXPECT_EQ(size.x, 1024);
    EXPECT_EQ(size.y, 128);
    teardownViewer(s);
}

}  // namespace

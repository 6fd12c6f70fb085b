// Both pictures in one window, as on SDL's Wayland driver and through X11 once the window
// system refuses a place: the overview at the top left and the Mode viewer's picture where the
// layout rule frames it, in every view and after a reload; the mouse on the overview's part as
// on its own window, the Ctrl readout over the Mode viewer's part, and both titles in the one
// title. The offscreen driver grants every place, so a refusal is recorded as the placement
// records a confirmed one, and the next event's dispatch makes the switch, as after a real one.
#include "present/mode_view.h"
#include "present/titles.h"
#include "viewer_harness.h"
#include "windows/joined_frame.h"

namespace {

const Uint32 kWindowID = 1;

SDL_Event buttonAt(Uint32 type, Uint8 button, int x, int y) {
    return buttonEvent(type, kWindowID, button, x, y);
}

SDL_Event dragMotion(int x, int y, Uint32 buttons) {
    SDL_Event event = motionEvent(kWindowID, x, y);
    event.motion.state = buttons;
    return event;
}

std::string joinedTitleOf(const ViewSettings& view, const char* modeText = nullptr) {
    const TitleTexts titles = formatTitles(view.selection, view.clutMarker, view.viewMode,
                                           view.useClut, view.grayReversed);
    char text[kJoinedTitleCapacity];
    joinTitles(text, titles.overview, modeText ? modeText : titles.mode);
    return text;
}

const Uint32 kModeWindowID = 2;

class OneWindowTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        oneWindow = true;
    }

    // Enter's release with the dump rewritten as image: the same frame, the new image in it.
    void expectReloadShows(ViewerState& s, const std::vector<Uint8>& image) {
        writeDump("vram.bin", image);
        ASSERT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
        ASSERT_TRUE(reloadDump(s)) << s.failure;
        expectFramed(s, "after the reload");
        const ViewSettings& v = s.view;
        expectWindowsShowReference(s, image, v.viewMode, v.useClut, v.grayReversed, v.selection,
                                   v.clutMarker.x, v.clutMarker.y, "after the reload");
    }

    // Two windows until the placement, at the Mode viewer's exposure, finds a place refused:
    // from then on both pictures are in the overview's window.
    void refuseAPlace(ViewerState& s) {
        ASSERT_NE(s.screens.modeWindow.get(), nullptr);
        ASSERT_FALSE(s.screens.joined.on);
        // The offscreen driver gives neither window the keyboard: the overview's is kept.
        ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);
        s.windowPlaces.placeRefused = true;
        ASSERT_EQ(passWith(s, windowEvent(kModeWindowID, SDL_WINDOWEVENT_EXPOSED)),
                  PassResult::Continue);
        ASSERT_TRUE(s.failure.empty()) << s.failure;
        ASSERT_TRUE(s.screens.joined.on) << "no switch to one window";
    }

    // The one window is the frame the layout rule gives the display's usable area for the Mode
    // viewer's picture in this view, and no Mode viewer's window exists.
    void expectFramed(const ViewerState& s, const std::string& when) {
        EXPECT_EQ(s.screens.modeWindow.get(), nullptr) << when;
        const SDL_Point modeSize = modeViewSize(s.view.viewMode, s.view.selection);
        SDL_Rect usable;
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
        const JoinedFrame frame = joinPictures(usable, modeSize);
        const SDL_Point size = windowSize(s.screens.overviewWindow.get());
        EXPECT_EQ(size.x, frame.size.x) << when;
        EXPECT_EQ(size.y, frame.size.y) << when;
        EXPECT_EQ(s.screens.joined.modeAt.x, frame.modeAt.x) << when;
        EXPECT_EQ(s.screens.joined.modeAt.y, frame.modeAt.y) << when;
    }
};

struct OneWindowViewCase {
    const char* name;
    std::vector<KeyStep> steps;
};

void PrintTo(const OneWindowViewCase& c, std::ostream* out) { *out << c.name; }

class OneWindowViewTest : public OneWindowTest,
                          public ::testing::WithParamInterface<OneWindowViewCase> {};

// The references are the same as for two windows; the harness finds each picture in its part.
TEST_P(OneWindowViewTest, BothPicturesExactInTheirPartsAfterTheKeysAndAfterAReload) {
    const std::vector<Uint8> first = makeNoiseVram(81), second = makeNoiseVram(82);
    ASSERT_TRUE(startOnDump(first));
    ViewerState& s = viewer;
    runKeySteps(s, GetParam().steps);
    const ViewSettings& v = s.view;
    expectFramed(s, "after the keys");
    expectWindowsShowReference(s, first, v.viewMode, v.useClut, v.grayReversed, v.selection,
                               v.clutMarker.x, v.clutMarker.y, "after the keys");
    // Both windows' first titles until a key rewrites them, then both texts of the view.
    const std::string title =
        GetParam().steps.empty() ? "VRAM overview | Mode viewer" : joinedTitleOf(v);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), title);

    expectReloadShows(s, second);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), title);
}

// Two windows through the keys, then a refused place: the one window shows what the two did,
// under both titles as they were, and goes on through a key and a reload.
TEST_P(OneWindowViewTest, APlaceRefusedAfterTheKeysJoinsBothPicturesAsTheyWere) {
    oneWindow = false;
    const std::vector<Uint8> first = makeNoiseVram(87), second = makeNoiseVram(88);
    ASSERT_TRUE(startOnDump(first));
    ViewerState& s = viewer;
    runKeySteps(s, GetParam().steps);
    const std::string overviewTitle = titleOf(s.screens.overviewWindow.get());
    const std::string modeTitle = titleOf(s.screens.modeWindow.get());
    refuseAPlace(s);
    const ViewSettings& v = s.view;
    expectFramed(s, "after the switch");
    expectWindowsShowReference(s, first, v.viewMode, v.useClut, v.grayReversed, v.selection,
                               v.clutMarker.x, v.clutMarker.y, "after the switch");
    char joined[kJoinedTitleCapacity];
    joinTitles(joined, overviewTitle.c_str(), modeTitle.c_str());
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), joined);

    // The view after the next key, in the frame for it.
    runKeySteps(s, {Tap(SDLK_RIGHT)});
    expectFramed(s, "after a key");
    expectWindowsShowReference(s, first, v.viewMode, v.useClut, v.grayReversed, v.selection,
                               v.clutMarker.x, v.clutMarker.y, "after a key");
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), joinedTitleOf(v));
    expectReloadShows(s, second);
    EXPECT_EQ(tap(s, SDLK_ESCAPE), PassResult::Stop);
    EXPECT_TRUE(s.failure.empty()) << s.failure;
}

INSTANTIATE_TEST_SUITE_P(
    Views, OneWindowViewTest,
    ::testing::Values(
        OneWindowViewCase{"fifteen_bpp_at_start", {}},
        OneWindowViewCase{"four_bpp_grayscale", {Tap(SDLK_1)}},
        OneWindowViewCase{"four_bpp_clut_moved", {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_DOWN, 0, 3)}},
        // The widest selection: the Mode viewer's picture 1536 wide, the frame grows with it.
        OneWindowViewCase{"four_bpp_widest",
                          {Press(SDLK_d, KMOD_LSHIFT, 16), Press(SDLK_d, KMOD_NONE, 40),
                           Tap(SDLK_1)}},
        OneWindowViewCase{"eight_bpp_clut", {Tap(SDLK_2, KMOD_RSHIFT), Tap(SDLK_RIGHT)}},
        OneWindowViewCase{"eight_bpp_reversed_tallest",
                          {Tap(SDLK_2), Tap(SDLK_BACKQUOTE), Press(SDLK_s, KMOD_LSHIFT, 50),
                           Release(SDLK_s, KMOD_LSHIFT)}},
        OneWindowViewCase{"twenty_four_bpp", {Tap(SDLK_0)}},
        OneWindowViewCase{"fifteen_bpp_back_from_a_small_indexed_view",
                          {Tap(SDLK_1), Press(SDLK_a, KMOD_LSHIFT, 20), Tap(SDLK_9)}}),
    [](const ::testing::TestParamInfo<OneWindowViewCase>& info) { return info.param.name; });

// A dropped file: the one title names it where the overview's would, and both pictures show,
// in one window from the start and after a refused place alike.
TEST_F(OneWindowTest, ADroppedFileIsShownWithItsPathInTheTitle) {
    const std::vector<Uint8> data = makeNoiseVram(86);
    const std::string dropPath = pathOf("dropped.bin");
    writeDump(dropPath, data);
    for (const bool afterARefusal : {false, true}) {
        const std::string when = afterARefusal ? "after the drop and a refusal" : "after the drop";
        oneWindow = !afterARefusal;
        freshViewer();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        pushEvent(dropEvent(SDL_DROPFILE, dropPath.c_str()));
        ASSERT_TRUE(startWith({}));
        ViewerState& s = viewer;
        if (afterARefusal) refuseAPlace(s);
        EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), dropPath + " | Mode viewer") << when;
        expectFramed(s, when);
        const ViewSettings& v = s.view;
        expectWindowsShowReference(s, data, v.viewMode, v.useClut, v.grayReversed, v.selection,
                                   v.clutMarker.x, v.clutMarker.y, when);
    }
}

// After a refusal the overview's window holds both pictures, whichever window had the keyboard:
// where the Mode viewer's had it and no window gets it (as under phoc, and on the offscreen
// driver, which gives no window the keyboard), the overview's is mapped anew, and shows both.
TEST_F(OneWindowTest, TheOverviewsWindowHoldsBothWhicheverWindowHadTheKeyboard) {
    oneWindow = false;
    const std::vector<Uint8> image = makeNoiseVram(90);
    for (const bool modeHasTheKeyboard : {false, true}) {
        ASSERT_TRUE(startOnDump(image));
        ViewerState& s = viewer;
        runKeySteps(s, {Tap(SDLK_1, KMOD_LSHIFT)});
        SDL_Window* overview = s.screens.overviewWindow.get();
        SDL_Window* mode = s.screens.modeWindow.get();
        s.windowPlaces.placeRefused = true;
        joinPicturesAfterRefusal(s, modeHasTheKeyboard ? mode : nullptr);
        ASSERT_TRUE(s.failure.empty()) << s.failure;
        ASSERT_TRUE(s.screens.joined.on);
        SDL_Window* one = s.screens.overviewWindow.get();
        ASSERT_EQ(one, overview) << modeHasTheKeyboard;
        EXPECT_TRUE(SDL_GetWindowFlags(one) & SDL_WINDOW_SHOWN);
        EXPECT_EQ(s.screens.modeWindow.get(), nullptr);
        EXPECT_EQ(SDL_GetWindowFromID(2), nullptr) << "the Mode viewer's window stayed";
        const ViewSettings& v = s.view;
        const std::string when = modeHasTheKeyboard ? "mapped anew" : "as it was";
        expectFramed(s, when);
        expectWindowsShowReference(s, image, v.viewMode, v.useClut, v.grayReversed, v.selection,
                                   v.clutMarker.x, v.clutMarker.y, when);
        EXPECT_EQ(titleOf(one), joinedTitleOf(v)) << when;

        // A click on the overview's part places the selection; the keys go on.
        const Uint32 id = SDL_GetWindowID(one);
        passWith(s, buttonEvent(SDL_MOUSEBUTTONDOWN, id, SDL_BUTTON_LEFT, 301, 150));
        passWith(s, buttonEvent(SDL_MOUSEBUTTONUP, id, SDL_BUTTON_LEFT, 301, 150));
        EXPECT_EQ(v.selection.x, 301) << when;
        EXPECT_EQ(v.selection.y, 150) << when;
        runKeySteps(s, {Tap(SDLK_0)});
        expectFramed(s, when + ", after a key");
        expectWindowsShowReference(s, image, v.viewMode, v.useClut, v.grayReversed, v.selection,
                                   v.clutMarker.x, v.clutMarker.y, when + ", after a key");
        EXPECT_EQ(titleOf(one), joinedTitleOf(v)) << when;
        EXPECT_EQ(tap(s, SDLK_ESCAPE), PassResult::Stop);
        EXPECT_TRUE(s.failure.empty()) << s.failure;
    }
}

// A surface SDL threw away (a resize from outside): both pictures are drawn again in full.
TEST_F(OneWindowTest, ALostSurfaceIsPaintedAgainWhole) {
    const std::vector<Uint8> image = makeNoiseVram(83);
    ASSERT_TRUE(startOnDump(image));
    ViewerState& s = viewer;
    runKeySteps(s, {Tap(SDLK_1, KMOD_LSHIFT)});
    Redraw lost;
    lost.overviewLost = lost.modeLost = true;
    SDL_FillRect(SDL_GetWindowSurface(s.screens.overviewWindow.get()), nullptr, 0x123456);
    ASSERT_TRUE(redrawViewer(s, lost)) << s.failure;
    const ViewSettings& v = s.view;
    expectWindowsShowReference(s, image, v.viewMode, v.useClut, v.grayReversed, v.selection,
                               v.clutMarker.x, v.clutMarker.y, "after the redraw");
}

// The same press, drag and release on the overview's part of the one window and on the
// overview's own window leave the same settings; presses elsewhere in the frame start nothing.
TEST_F(OneWindowTest, TheMouseOnTheOverviewsPartActsAsOnItsOwnWindow) {
    const std::vector<Uint8> image = makeNoiseVram(84);
    struct Outcome {
        WordRect selection;
        ClutMarker marker;
    };
    enum class Windows { Two, OneFromTheStart, OneAfterARefusal };
    auto drive = [&](Windows windows) {
        const bool joined = windows != Windows::Two;
        oneWindow = windows == Windows::OneFromTheStart;
        Outcome outcome = {};
        EXPECT_TRUE(startOnDump(image));
        ViewerState& s = viewer;
        if (windows == Windows::OneAfterARefusal) refuseAPlace(s);
        runKeySteps(s, {Tap(SDLK_1, KMOD_LSHIFT)});
        passWith(s, buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60));
        passWith(s, dragMotion(300, 200, SDL_BUTTON_LMASK));
        passWith(s, buttonAt(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 200));
        passWith(s, buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 700, 400));
        // Dragged past the overview's right edge: into the Mode viewer's part of the one window,
        // off the overview's own window with two.
        passWith(s, dragMotion(1500, 450, SDL_BUTTON_RMASK));
        passWith(s, buttonAt(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1500, 450));
        outcome = {s.view.selection, s.view.clutMarker};
        const ViewSettings& v = s.view;
        expectWindowsShowReference(s, image, v.viewMode, v.useClut, v.grayReversed, v.selection,
                                   v.clutMarker.x, v.clutMarker.y,
                                   joined ? "in one window" : "in two windows");
        teardownViewer(s);
        return outcome;
    };
    const Outcome two = drive(Windows::Two);
    for (Windows windows : {Windows::OneFromTheStart, Windows::OneAfterARefusal}) {
        const Outcome one = drive(windows);
        const int which = static_cast<int>(windows);
        EXPECT_EQ(one.selection.x, two.selection.x) << which;
        EXPECT_EQ(one.selection.y, two.selection.y) << which;
        EXPECT_EQ(one.marker.x, two.marker.x) << which;
        EXPECT_EQ(one.marker.y, two.marker.y) << which;
    }
    EXPECT_NE(two.selection.x, 384) << "the drag moved nothing";
    EXPECT_EQ(two.marker.x, 1024 - 16) << "the marker dragged past the edge stops at it";

    // A press over the Mode viewer's part, or the black beside it, places nothing.
    oneWindow = true;
    ASSERT_TRUE(startOnDump(image));
    ViewerState& s = viewer;
    runKeySteps(s, {Tap(SDLK_1)});
    const WordRect before = s.view.selection;
    const SDL_Point at = s.screens.joined.modeAt;
    const SDL_Point frame = windowSize(s.screens.overviewWindow.get());
    const SDL_Point outside[] = {{at.x + 5, at.y + 5}, {frame.x - 1, frame.y - 1}};
    for (const SDL_Point& p : outside) {
        passWith(s, buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, p.x, p.y));
        passWith(s, buttonAt(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, p.x, p.y));
        EXPECT_EQ(s.view.selection.x, before.x) << p.x << "," << p.y;
        EXPECT_EQ(s.view.selection.y, before.y) << p.x << "," << p.y;
    }
}

// Ctrl over the Mode viewer's part shows the word under the pointer after the overview's title;
// over the overview's part it shows nothing.
class OneWindowReadoutTest : public OneWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OneWindowReadoutTest, CtrlOverTheModeViewersPartShowsTheWordUnderThePointer) {
    const bool afterARefusal = GetParam();
    oneWindow = !afterARefusal;
    ASSERT_TRUE(startOnDump(makeNoiseVram(85)));
    ViewerState& s = viewer;
    if (afterARefusal) refuseAPlace(s);
    runKeySteps(s, {Tap(SDLK_1)});  // 4 BPP: a pixel is a quarter of a word
    const std::string viewTitle = titleOf(s.screens.overviewWindow.get());
    ASSERT_EQ(viewTitle, joinedTitleOf(s.view));
    SDL_SetModState(KMOD_LCTRL);
    passWith(s, motionEvent(kWindowID, 200, 100));
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), viewTitle) << "over the overview";

    const SDL_Point at = s.screens.joined.modeAt;
    passWith(s, motionEvent(kWindowID, at.x + 10, at.y + 3));
    // Pixel (10, 3) of the 4 BPP picture: word (384 + 10 / 4, 192 + 3).
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()),
              joinedTitleOf(s.view, ("X:386, Y:195, Offset:" + offsetText(386, 195)).c_str()));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(tap(s, SDLK_ESCAPE), PassResult::Stop);
    EXPECT_TRUE(s.failure.empty()) << s.failure;
}

INSTANTIATE_TEST_SUITE_P(Windows, OneWindowReadoutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "after_a_refused_place" : "from_the_start";
                         });

}  // namespace

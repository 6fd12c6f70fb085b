// The mouse bindings on the running viewer, judged against the keys: each case clicks and drags
// over the overview (and elsewhere), and after every event both windows, the Mode viewer's size,
// the state and, once a button is released, both titles must be what a second viewer shows after
// the key presses that bring the selection or the marker to the same place.
#include "viewer_harness.h"

#include <cmath>
#include <cstdlib>

namespace {

const Uint32 kOverviewID = 1;
const Uint32 kModeID = 2;
const char kStaleTitle[] = "(title before the mouse)";

enum class Act { Press, Motion, Release, Wheel };

struct MouseStep {
    Act act;
    Uint32 window;
    Uint8 button;
    int x, y;
    Uint16 mod;  // the keyboard's modifiers while a press is handled
};

MouseStep LeftAt(int x, int y) { return {Act::Press, kOverviewID, SDL_BUTTON_LEFT, x, y, 0}; }
MouseStep ShiftLeftAt(int x, int y) {
    return {Act::Press, kOverviewID, SDL_BUTTON_LEFT, x, y, KMOD_LSHIFT};
}
MouseStep RightAt(int x, int y) { return {Act::Press, kOverviewID, SDL_BUTTON_RIGHT, x, y, 0}; }
MouseStep PressIn(Uint32 window, Uint8 button, int x, int y) {
    return {Act::Press, window, button, x, y, 0};
}
MouseStep MoveTo(int x, int y, Uint32 window = kOverviewID) {
    return {Act::Motion, window, 0, x, y, 0};
}
MouseStep ReleaseOf(Uint8 button, Uint32 window = kOverviewID) {
    return {Act::Release, window, button, 0, 0, 0};
}
const MouseStep kReleaseLeft = ReleaseOf(SDL_BUTTON_LEFT);
const MouseStep kReleaseRight = ReleaseOf(SDL_BUTTON_RIGHT);
MouseStep WheelIn(Uint32 window) { return {Act::Wheel, window, 0, 0, 3, 0}; }

SDL_Event dragMotion(Uint32 windowID, int x, int y, Uint32 buttons) {
    SDL_Event event = motionEvent(windowID, x, y);
    event.motion.state = buttons;
    return event;
}

// Everything the user can see or the keys set, after one event.
struct Snapshot {
    WordRect selection;
    int clutX, clutY;
    ViewMode view;
    bool useClut, grayReversed;
    SDL_Point modeSize;
    std::string overviewTitle, modeTitle;
    Image overview, mode;
};

Snapshot snapshotOf(ViewerState& s) {
    return {s.view.selection,
            s.view.clutMarker.x,
            s.view.clutMarker.y,
            s.view.viewMode,
            s.view.useClut,
            s.view.grayReversed,
            windowSize(s.screens.modeWindow.get()),
            titleOf(s.screens.overviewWindow.get()),
            titleOf(s.screens.modeWindow.get()),
            readWindow(s.screens.overviewWindow.get()),
            readWindow(s.screens.modeWindow.get())};
}

// --- The oracle: the same places reached with keys -------------------------------------------

// n presses of `far` (8 words or rows each) and then the rest with Ctrl (1 each); negative
// distances use `back`. The keys' own clamps stop them at the edges.
void stepTowards(std::vector<KeyStep>& keys, int distance, SDL_Keycode far, SDL_Keycode back) {
    const SDL_Keycode key = distance < 0 ? back : far;
    const int length = std::abs(distance);
    if (length / 8) keys.push_back(Tap(key, KMOD_NONE, length / 8));
    if (length % 8) keys.push_back(Tap(key, KMOD_LCTRL, length % 8));
}

int floorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

enum class Drags { Selection, Corner, Marker };

// The word under a pointer position, one past an edge being the edge's.
SDL_Point wordUnder(int x, int y) {
    return {x < 0 ? 0 : (x > 1023 ? 1023 : x), y < 0 ? 0 : (y > 511 ? 511 : y)};
}

// The keys that take the viewer, as it is now, where a drag to (x, y) takes the mouse's viewer.
std::vector<KeyStep> keysFor(const ViewerState& o, Drags drag, int x, int y) {
    std::vector<KeyStep> keys;
    const SDL_Point word = wordUnder(x, y);
    const WordRect& sel = o.view.selection;
    switch (drag) {
        case Drags::Selection:
            stepTowards(keys, word.x - sel.x, SDLK_d, SDLK_a);
            stepTowards(keys, word.y - sel.y, SDLK_s, SDLK_w);
            break;
        case Drags::Corner: {
            // The size whose bottom-right corner lies nearest the pointer, in the size keys' 8s.
            const int w = 8 * static_cast<int>(std::lround((word.x - sel.x + 1) / 8.0));
            const int h = 8 * static_cast<int>(std::lround((word.y - sel.y + 1) / 8.0));
            const int dw = (w - sel.w) / 8, dh = (h - sel.h) / 8;
            if (dw) keys.push_back(Tap(dw > 0 ? SDLK_d : SDLK_a, KMOD_LSHIFT, std::abs(dw)));
            if (dh) keys.push_back(Tap(dh > 0 ? SDLK_s : SDLK_w, KMOD_LSHIFT, std::abs(dh)));
            break;
        }
        case Drags::Marker: {
            stepTowards(keys, word.y - o.view.clutMarker.y, SDLK_DOWN, SDLK_UP);
            const int cells = floorDiv(word.x - o.view.clutMarker.x, clutStepOf(o.view));
            if (cells) keys.push_back(Tap(cells > 0 ? SDLK_RIGHT : SDLK_LEFT, KMOD_NONE, std::abs(cells)));
            break;
        }
    }
    return keys;
}

// One drag of the case as the model of the bindings reads it: a left or right press over the
// overview while no button drags starts it, motion moves it, its button's release ends it.
struct DragRun {
    Drags kind;
    int lastX, lastY;
    int releasedAt;  // index of the step that ended it, or -1
};

std::vector<DragRun> dragsUpTo(const std::vector<MouseStep>& steps, size_t last) {
    std::vector<DragRun> runs;
    bool active = false;
    Uint8 button = 0;
    for (size_t i = 0; i <= last; ++i) {
        const MouseStep& m = steps[i];
        if (m.act == Act::Press && !active && m.window == kOverviewID &&
            (m.button == SDL_BUTTON_LEFT || m.button == SDL_BUTTON_RIGHT)) {
            active = true;
            button = m.button;
            const Drags kind = m.button == SDL_BUTTON_RIGHT ? Drags::Marker
                               : (m.mod & KMOD_SHIFT)       ? Drags::Corner
                                                            : Drags::Selection;
            runs.push_back({kind, m.x, m.y, -1});
        } else if (m.act == Act::Motion && active && m.window == kOverviewID) {
            runs.back().lastX = m.x;
            runs.back().lastY = m.y;
        } else if (m.act == Act::Release && active && m.button == button) {
            active = false;
            runs.back().releasedAt = static_cast<int>(i);
        }
    }
    return runs;
}

struct MouseCase {
    const char* name;
    std::vector<KeyStep> setup;
    std::vector<MouseStep> steps;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }

class MouseBindingTest : public ViewerTest, public ::testing::WithParamInterface<MouseCase> {
protected:
    // The fixture's viewer on the image, after the case's keys.
    ::testing::AssertionResult start(const std::vector<Uint8>& image,
                                     const std::vector<KeyStep>& setup) {
        ::testing::AssertionResult started = startOnDump(image);
        if (started) runKeySteps(viewer, setup);
        return started;
    }

    // A viewer that gets the keys equivalent to the drags up to step `last`; one that did not
    // start shows nothing, so every step against it fails.
    Snapshot oracle(const MouseCase& c, const std::vector<Uint8>& image, size_t last) {
        const ::testing::AssertionResult started = start(image, c.setup);
        EXPECT_TRUE(started);
        if (!started) return Snapshot{};
        ViewerState& o = viewer;
        for (const DragRun& run : dragsUpTo(c.steps, last)) {
            runKeySteps(o, keysFor(o, run.kind, run.lastX, run.lastY));
        }
        return snapshotOf(o);
    }
};

TEST_P(MouseBindingTest, ShowsWhatTheKeysShowForTheSamePlaces) {
    const MouseCase& c = GetParam();
    const std::vector<Uint8> image = makeNoiseVram(91);

    // The oracle's pictures first, one viewer at a time.
    std::vector<Snapshot> expected;
    for (size_t i = 0; i < c.steps.size(); ++i) expected.push_back(oracle(c, image, i));

    ASSERT_TRUE(start(image, c.setup));
    ViewerState& s = viewer;
    const int moveStep = s.view.moveStep, clutStep = clutStepOf(s.view);
    // Titles no key would write: a rewrite shows, even one to the same text.
    SDL_SetWindowTitle(s.screens.overviewWindow.get(), kStaleTitle);
    SDL_SetWindowTitle(s.screens.modeWindow.get(), kStaleTitle);
    Uint32 held = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const MouseStep& m = c.steps[i];
        SCOPED_TRACE("after step " + std::to_string(i));
        SDL_Event event;
        switch (m.act) {
            case Act::Press:
                held |= SDL_BUTTON(m.button);
                event = buttonEvent(SDL_MOUSEBUTTONDOWN, m.window, m.button, m.x, m.y);
                break;
            case Act::Release:
                held &= ~SDL_BUTTON(m.button);
                event = buttonEvent(SDL_MOUSEBUTTONUP, m.window, m.button, m.x, m.y);
                break;
            case Act::Motion: event = dragMotion(m.window, m.x, m.y, held); break;
            case Act::Wheel:
                SDL_zero(event);
                event.type = SDL_MOUSEWHEEL;
                event.wheel.windowID = m.window;
                event.wheel.y = m.y;
                break;
        }
        SDL_SetModState(static_cast<SDL_Keymod>(m.mod));
        ASSERT_EQ(passWith(s, event), PassResult::Continue) << s.failure;
        SDL_SetModState(KMOD_NONE);

        const Snapshot got = snapshotOf(s);
        const Snapshot& want = expected[i];
        EXPECT_EQ(got.selection.x, want.selection.x);
        EXPECT_EQ(got.selection.y, want.selection.y);
        EXPECT_EQ(got.selection.w, want.selection.w);
        EXPECT_EQ(got.selection.h, want.selection.h);
        EXPECT_EQ(got.clutX, want.clutX);
        EXPECT_EQ(got.clutY, want.clutY);
        EXPECT_EQ(got.view, want.view);
        EXPECT_EQ(got.useClut, want.useClut);
        EXPECT_EQ(got.grayReversed, want.grayReversed);
        EXPECT_EQ(got.modeSize.x, want.modeSize.x);
        EXPECT_EQ(got.modeSize.y, want.modeSize.y);
        EXPECT_EQ(s.view.moveStep, moveStep) << "the mouse changed the move step";
        EXPECT_EQ(clutStepOf(s.view), clutStep) << "the mouse changed the CLUT step";
        expectSameImage(got.overview, want.overview, "overview");
        expectSameImage(got.mode, want.mode, "Mode viewer");

        // Only the release of a dragging button rewrites the titles, to what the keys wrote.
        int lastRelease = -1;
        for (const DragRun& run : dragsUpTo(c.steps, i)) {
            if (run.releasedAt >= 0) lastRelease = run.releasedAt;
        }
        const std::string overviewTitle =
            lastRelease < 0 ? kStaleTitle : expected[static_cast<size_t>(lastRelease)].overviewTitle;
        const std::string modeTitle =
            lastRelease < 0 ? kStaleTitle : expected[static_cast<size_t>(lastRelease)].modeTitle;
        EXPECT_EQ(got.overviewTitle, overviewTitle);
        EXPECT_EQ(got.modeTitle, modeTitle);
        if (::testing::Test::HasFailure()) break;  // one step's report is enough
    }
    EXPECT_EQ(s.drag.what, DragTarget::None) << "a drag outlived its button";
}

const std::vector<KeyStep> k4Clut = {Tap(SDLK_1, KMOD_LSHIFT)};
const std::vector<KeyStep> k4Gray = {Tap(SDLK_1)};
const std::vector<KeyStep> k8Clut = {Tap(SDLK_2, KMOD_LSHIFT)};
const std::vector<KeyStep> k8Gray = {Tap(SDLK_2)};
const std::vector<KeyStep> k15 = {Tap(SDLK_9)};
const std::vector<KeyStep> k24 = {Tap(SDLK_0)};

INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseBindingTest,
    ::testing::Values(
        // The left button: the selection's top-left corner to the word under the pointer.
        MouseCase{"left_click_inside_4bpp_clut", k4Clut, {LeftAt(101, 203), kReleaseLeft}},
        MouseCase{"left_clicks_on_the_corners_8bpp_gray", k8Gray,
                  {LeftAt(0, 0), kReleaseLeft, LeftAt(1023, 511), kReleaseLeft, LeftAt(1023, 0),
                   kReleaseLeft, LeftAt(0, 511), kReleaseLeft}},
        MouseCase{"left_clicks_on_the_edges_15bpp", k15,
                  {LeftAt(0, 300), kReleaseLeft, LeftAt(500, 0), kReleaseLeft, LeftAt(1023, 77),
                   kReleaseLeft, LeftAt(33, 511), kReleaseLeft}},
        MouseCase{"left_drag_past_each_edge_4bpp_gray", k4Gray,
                  {LeftAt(500, 300), MoveTo(-40, 300), MoveTo(501, -40), MoveTo(1100, 299),
                   MoveTo(502, 600), MoveTo(-10, -10), MoveTo(2000, 900), MoveTo(123, 45),
                   kReleaseLeft}},
        MouseCase{"left_drag_24bpp", k24, {LeftAt(7, 9), MoveTo(900, 20), kReleaseLeft}},
        MouseCase{"left_drag_8bpp_clut_keeps_ctrl_step", {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_w, KMOD_LCTRL)},
                  {LeftAt(64, 64), MoveTo(65, 66), MoveTo(1000, 3), kReleaseLeft}},
        MouseCase{"left_click_before_any_key", {}, {LeftAt(100, 100), kReleaseLeft}},

        // Shift with the left button: the bottom-right corner, in the size keys' steps of 8.
        MouseCase{"shift_drag_of_the_corner_4bpp_clut", k4Clut,
                  {ShiftLeftAt(700, 400), MoveTo(703, 403), MoveTo(704, 404), MoveTo(1100, 600),
                   MoveTo(300, 100), MoveTo(-50, -50), MoveTo(500, 260), kReleaseLeft}},
        MouseCase{"shift_drag_pushes_against_the_right_edge_8bpp_gray", k8Gray,
                  {LeftAt(700, 100), kReleaseLeft, ShiftLeftAt(1023, 300), kReleaseLeft,
                   LeftAt(644, 100), kReleaseLeft, ShiftLeftAt(1023, 511), MoveTo(900, 200),
                   kReleaseLeft}},
        MouseCase{"shift_drag_15bpp", k15, {ShiftLeftAt(390, 200), MoveTo(800, 480), kReleaseLeft}},

        // The right button: the CLUT marker, aligned to the view's CLUT width and clamped.
        MouseCase{"right_drag_4bpp_clut", k4Clut,
                  {RightAt(537, 300), MoveTo(1023, 511), MoveTo(-5, -5), MoveTo(1500, 40),
                   MoveTo(20, 700), kReleaseRight}},
        MouseCase{"right_drag_8bpp_clut", k8Clut,
                  {RightAt(1000, 100), MoveTo(300, 20), MoveTo(767, 3), kReleaseRight}},
        MouseCase{"right_click_8bpp_gray", k8Gray, {RightAt(600, 480), kReleaseRight}},
        MouseCase{"right_click_15bpp", k15, {RightAt(999, 77), kReleaseRight}},
        MouseCase{"right_click_24bpp_after_8bpp_palette", {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_0)},
                  {RightAt(999, 77), kReleaseRight}},

        // One drag at a time: a second button changes nothing, and its release rewrites nothing.
        MouseCase{"right_during_a_left_drag", k4Clut,
                  {LeftAt(100, 100), RightAt(300, 300), MoveTo(200, 210), kReleaseRight,
                   MoveTo(220, 230), kReleaseLeft, RightAt(50, 60), kReleaseRight}},

        // Buttons in the Mode viewer, the wheel and the other buttons change nothing.
        MouseCase{"buttons_in_the_mode_viewer_4bpp_clut", k4Clut,
                  {PressIn(kModeID, SDL_BUTTON_LEFT, 10, 10), MoveTo(50, 60, kModeID),
                   ReleaseOf(SDL_BUTTON_LEFT, kModeID), PressIn(kModeID, SDL_BUTTON_RIGHT, 100, 20),
                   MoveTo(30, 40, kModeID), ReleaseOf(SDL_BUTTON_RIGHT, kModeID)}},
        MouseCase{"other_buttons_and_the_wheel_over_the_overview", k8Clut,
                  {PressIn(kOverviewID, SDL_BUTTON_MIDDLE, 10, 10), MoveTo(500, 300),
                   ReleaseOf(SDL_BUTTON_MIDDLE), PressIn(kOverviewID, SDL_BUTTON_X1, 600, 400),
                   ReleaseOf(SDL_BUTTON_X1), PressIn(kOverviewID, SDL_BUTTON_X2, 600, 400),
                   ReleaseOf(SDL_BUTTON_X2), WheelIn(kOverviewID), WheelIn(kModeID),
                   MoveTo(100, 100), kReleaseLeft}}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return info.param.name; });

}  // namespace

namespace {

class DragEventsTest : public ViewerTest {
protected:
    // The fixture's viewer in the 4 BPP CLUT view.
    ::testing::AssertionResult start() {
        ::testing::AssertionResult started = startOnDump(makeNoiseVram(92));
        if (started) tap(viewer, SDLK_1, KMOD_LSHIFT);
        return started;
    }
};

// During a drag, a run of motion already queued is taken in one pass and only its latest
// position is drawn; a key ends the run, so the motion before it is drawn before the key.
TEST_F(DragEventsTest, OnlyTheLatestOfQueuedMotionsIsDrawn) {
    ASSERT_TRUE(start());
    ViewerState& s = viewer;
    const Uint32 left = SDL_BUTTON(SDL_BUTTON_LEFT);
    ASSERT_EQ(passWith(s, buttonEvent(SDL_MOUSEBUTTONDOWN, kOverviewID, SDL_BUTTON_LEFT, 100, 50)),
              PassResult::Continue);
    pushEvent(dragMotion(kOverviewID, 110, 60, left));
    pushEvent(dragMotion(kOverviewID, 120, 70, left));
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_F1, KMOD_NONE));
    pushEvent(dragMotion(kOverviewID, 130, 80, left));
    pushEvent(dragMotion(kOverviewID, 140, 90, left));
    const int expectedX[] = {120, 120, 140};  // the motion, the key, the motion
    for (int x : expectedX) {
        ASSERT_EQ(runEventPass(s), PassResult::Continue);
        EXPECT_EQ(s.view.selection.x, x);
        EXPECT_EQ(s.view.selection.y, x - 50);
    }
    SDL_Event rest;
    EXPECT_EQ(SDL_PeepEvents(&rest, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0)
        << "an event was left in the queue";
    const WordRect at = {140, 90, 256, 128};
    expectSameImage(readWindow(s.screens.overviewWindow.get()),
                    referenceOverview(makeNoiseVram(92), at, 384, 192, 16), "overview");
}

// A drag whose button SDL no longer reports held ends at that motion as at a release: titles
// rewritten, nothing moved, and later motion moves nothing.
TEST_F(DragEventsTest, MotionWithoutTheButtonEndsTheDrag) {
    ASSERT_TRUE(start());
    ViewerState& s = viewer;
    passWith(s, buttonEvent(SDL_MOUSEBUTTONDOWN, kOverviewID, SDL_BUTTON_RIGHT, 600, 300));
    EXPECT_EQ(s.view.clutMarker.x, 592);
    SDL_SetWindowTitle(s.screens.overviewWindow.get(), kStaleTitle);
    passWith(s, dragMotion(kOverviewID, 700, 400, SDL_BUTTON(SDL_BUTTON_LEFT)));
    EXPECT_EQ(s.drag.what, DragTarget::None);
    EXPECT_EQ(s.view.clutMarker.x, 592);
    EXPECT_EQ(s.view.clutMarker.y, 300);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()),
              "(X:384, Y:192, Offset:0x60300) [W:256, H:128] CLUT(X:592, Y:300, Offset:0x964A0)");
    passWith(s, dragMotion(kOverviewID, 800, 100, SDL_BUTTON(SDL_BUTTON_RIGHT)));
    EXPECT_EQ(s.view.clutMarker.x, 592);
}

// SDL reports a drag in the pixels of the window that has the keyboard focus, which may be the
// Mode viewer: the place over the overview follows from where the two windows are.
TEST_F(DragEventsTest, MotionReportedOverTheModeViewerIsPlacedOverTheOverview) {
    ASSERT_TRUE(start());
    ViewerState& s = viewer;
    SDL_SetWindowPosition(s.screens.overviewWindow.get(), 100, 50);
    SDL_SetWindowPosition(s.screens.modeWindow.get(), 90, 600);
    passWith(s, buttonEvent(SDL_MOUSEBUTTONDOWN, kOverviewID, SDL_BUTTON_LEFT, 10, 20));
    passWith(s, dragMotion(kModeID, 310, -500, SDL_BUTTON(SDL_BUTTON_LEFT)));
    EXPECT_EQ(s.view.selection.x, 300);
    EXPECT_EQ(s.view.selection.y, 50);
    passWith(s, buttonEvent(SDL_MOUSEBUTTONUP, kModeID, SDL_BUTTON_LEFT, 310, -500));
    EXPECT_EQ(s.drag.what, DragTarget::None);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()),
              "(X:300, Y:050, Offset:0x19258) [W:256, H:128] CLUT(X:384, Y:192, Offset:0x60300)");
}

}  // namespace

// The viewer's spine: owns the state from start-up to teardown and runs the event loop.
#include "app/viewer.h"

#include "app/command_line.h"
#include "app/input_choice.h"
#include "app/load_cycle.h"
#include "input/key_input.h"
#include "input/mouse_input.h"
#include "platform/files.h"
#include "platform/video_driver.h"
#include "platform/window_system.h"
#include "present/mode_view.h"
#include "present/redraw.h"
#include "present/titles.h"
#include "vram/dump_reader.h"
#include "windows/joined_frame.h"
#include "windows/window_placement.h"

#include <cerrno>

static const char kNoDisplay[] =
    "no display to show the windows on (set DISPLAY or WAYLAND_DISPLAY)";

static SDL_Point windowSize(SDL_Window* window) {
    SDL_Point size = {0, 0};
    SDL_GetWindowSize(window, &size.x, &size.y);
    return size;
}

static bool openAndLoad(ViewerState& state) {
    std::FILE* file = openDumpFile(state.inputPath.c_str());
    if (!file) {
        return failRun(state, openFailure(state.inputPath, errno));
    }
    return runLoadCycle(state, file);
}

static void layJoinedFrame(const SDL_Rect& usable, SDL_Point modeSize, SDL_Point& windowSize,
                           SDL_Point& modeAt) {
    const JoinedFrame frame = joinPictures(usable, modeSize);
    windowSize = frame.size;
    modeAt = frame.modeAt;
}

// Both pictures in the overview's window for the rest of the run, framed for the usable area.
// Chosen in one of two places: at start-up where two windows cannot be placed (SDL's Wayland
// driver) or one was asked for, and at the first place refused through X11.
static void joinPicturesInOverview(Screens& screens, const SDL_Rect& usable) {
    JoinedScreen& joined = screens.joined;
    joined.on = true;
    joined.layFrame = layJoinedFrame;
    joined.usable = usable;
}

// Where the viewer cannot place two windows (SDL's Wayland driver) or was asked for one, both
// pictures go in the overview's, chosen before it is made: it is made at the frame's first
// size, for a compositor that places a new window (weston) keeps all of it on the output.
// The size it is made at.
static SDL_Point chooseWindows(ViewerState& state) {
    const SDL_Point whole = {kVramWidth, kVramHeight};
    if (!state.oneWindowAsked && !runsOnWayland()) return whole;
    SDL_Rect usable = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, kVramWidth, 2 * kVramHeight};
        SDL_ClearError();
    }
    joinPicturesInOverview(state.screens, usable);
    JoinedScreen& joined = state.screens.joined;
    joined.modeSize = whole;
    // A tiling compositor's size for the one window stays, as for the Mode viewer's.
    state.screens.resizeOnViewChangeOnly = runsOnWayland();
    SDL_Point size = whole;
    layJoinedFrame(joined.usable, whole, size, joined.modeAt);
    joined.windowAsked = size;
    return size;
}

// The one window's first title: both windows' first ones, until the first key rewrites them.
static void titleJoinedWindow(SDL_Window* overview) {
    char title[kJoinedTitleCapacity];
    joinTitles(title, SDL_GetWindowTitle(overview), "Mode viewer");
    SDL_SetWindowTitle(overview, title);
}

static bool takeModeViewerWindow(ViewerState& state) {
    Screens& screens = state.screens;
    SDL_Window* mode = createModeViewer(screens.overviewWindow.get());
    if (!mode) return failRun(state, sdlReason("cannot create the Mode viewer"));
    holdWindowSize(mode, {kVramWidth, kVramHeight});
    if (!takeModeViewer(screens, mode, runsOnWayland())) {
        return failRun(state, sdlReason("cannot get the Mode viewer's surface"));
    }
    return true;
}

// Creates the windows, buffers and indexed surfaces that live for the whole run: the Mode
// viewer's own window, or, where the viewer cannot place two windows (a Wayland client) or was
// asked for one, both pictures in the overview's.
static bool createWindowsAndBuffers(ViewerState& state) {
    Screens& screens = state.screens;
    // Where the Mode viewer would be made, its first title joins the overview's (after the
    // drop wait, which names the dropped file there).
    if (screens.joined.on) titleJoinedWindow(screens.overviewWindow.get());
    else if (!takeModeViewerWindow(state)) return false;
    // SDL starts text input on desktop drivers, which adds an SDL_TEXTINPUT event, one more
    // pass and two more presents to every printable press; the viewer reads no text.
    SDL_StopTextInput();

    if (!allocateImageBuffers(screens)) {
        return failRun(state, "cannot allocate the VRAM buffers: out of memory");
    }
    // The first sizes are those of the initial selection, as every later one is.
    if (!makeIndexSurfaces(screens, state.view.selection)) {
        return failRun(state, sdlReason("cannot create the indexed surfaces"));
    }
    return true;
}

// SDL falls back to a driver that shows nothing when no display can be reached; such a driver
// counts only when it was asked for by name.
static bool fellBackToNoDisplay() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked && *asked) || !driver) return false;
    return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
}

// Start-up up to the first load; false with state.failure set when something cannot start or
// be opened, and with none when the wait for a dropped file was cancelled.
static bool startUp(ViewerState& state, int argc, char** argv) {
    if (noDisplayNamed()) return failRun(state, kNoDisplay);
    // SIGINT and SIGTERM must end the process as usual; SDL would turn them into SDL_QUIT,
    // which the viewer ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click on the overview while the Mode viewer has the focus places the selection too; by
    // default SDL drops a click that comes with the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const char* preferred = preferredVideoDriver();
    if (preferred) SDL_SetHint(SDL_HINT_VIDEODRIVER, preferred);
    bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!started && preferred) {
        // An X display that cannot be reached: SDL's own choice (Wayland) may still be.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!started) return failRun(state, sdlReason("cannot start SDL's video subsystem"));
    // What SDL's probes of drivers it did not take left would otherwise read as the reason for
    // the next step that fails without one of its own.
    SDL_ClearError();
    if (fellBackToNoDisplay()) return failRun(state, kNoDisplay);
    preferSoftwareFramebuffer();
    keepDecorationsAsStarted();

    const SDL_Point first = chooseWindows(state);
    SDL_Window* overview =
        SDL_CreateWindow("VRAM overview", SDL_WINDOWPOS_UNDEFINED, 32, first.x, first.y,
                         SDL_WINDOW_SHOWN | driverWindowFlags());
    if (!overview) return failRun(state, sdlReason("cannot create the overview window"));
    holdWindowSize(overview, first);
    if (!takeOverview(state.screens, overview)) {
        return failRun(state, sdlReason(kNoOverviewSurface));
    }

    if (!chooseInputPath(state, argc, argv)) return false;
    if (!createWindowsAndBuffers(state) || !openAndLoad(state)) return false;
    // After the wait for a drop, which takes any keymap change that comes during it.
    state.layoutCharacters = currentLayoutCharacters();
    return true;
}

StartResult startViewer(ViewerState& state, int argc, char** argv) {
    if (startUp(state, argc, argv)) return {true, 0};
    if (!state.failure.empty()) return {false, 1};
    failRun(state, "no input: the wait for a dropped file was cancelled");
    return {false, -1};
}

bool performIntent(ViewerState& state, const Intent& intent) {
    Redraw redraw;
    redraw.change = applyIntent(state.view, intent);
    return redrawViewer(state, redraw);
}

// Which picture of the one window a pixel is over, and where in it.
static FramePart framePartUnder(const Screens& screens, int x, int y, SDL_Point& at) {
    const JoinedScreen& joined = screens.joined;
    const JoinedFrame frame = {windowSize(screens.overviewWindow.get()), joined.modeAt};
    return framePartAt(frame, joined.modeSize, x, y, at);
}

static FramePart framePartUnder(const Screens& screens, int x, int y) {
    SDL_Point at;
    return framePartUnder(screens, x, y, at);
}

// Ctrl over the Mode viewer's picture, in its own window or in its part of the one window.
static Intent readoutIntentOf(const ViewerState& state, const SDL_MouseMotionEvent& motion) {
    const Screens& screens = state.screens;
    if (!screens.joined.on) return pointerReadoutOf(screens.modeWindow.get(), state.view, motion);
    SDL_Point at;
    if (motion.windowID != SDL_GetWindowID(screens.overviewWindow.get()) ||
        framePartUnder(screens, motion.x, motion.y, at) != FramePart::Mode) {
        return Intent();
    }
    return pointerReadoutAt(state.view, at);
}

// The intents of a key or pointer event, each applied and drawn in turn (a motion can show the
// pointer's word and move a drag); false for any other event. quit and reload come back in
// `asked`.
static bool handleInput(ViewerState& state, const SDL_Event& event, Intent& asked) {
    SDL_Window* overview = state.screens.overviewWindow.get();
    SDL_Window* mode = state.screens.modeWindow.get();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyBinding binding = keyBindingFor(event.key.keysym, state.layoutCharacters);
            const Uint16 modifiers = event.key.keysym.mod;
            asked = event.type == SDL_KEYDOWN ? intentOfKeyDown(binding, modifiers)
                                              : intentOfKeyUp(binding, modifiers);
            // Escape ends the run before anything is drawn.
            if (asked.quit) applyIntent(state.view, asked);
            else performIntent(state, asked);
            return true;
        }
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent motion = latestQueuedMotion(state.drag, event.motion);
            if (performIntent(state, readoutIntentOf(state, motion))) {
                performIntent(state, intentOfDragMotion(state.drag, overview, mode, motion));
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            // In one window only a press over the overview's part starts a drag.
            if (!state.screens.joined.on ||
                framePartUnder(state.screens, event.button.x, event.button.y) ==
                    FramePart::Overview) {
                performIntent(state,
                              intentOfButtonDown(state.drag, overview, state.view, event.button));
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            performIntent(state, intentOfButtonUp(state.drag, event.button));
            return true;
        default: return false;
    }
}

// How long the window system may take to give the keyboard to the window left: weston through
// XWayland took 2 s here (and SDL's X11 driver takes a focus 200 ms after it is given).
static const Uint32 kKeyboardWaitMilliseconds = 2500;

// Whether the keyboard comes to window within the wait (the keys typed meanwhile go into SDL's
// queue).
static bool keyboardComesTo(SDL_Window* window) {
    const Uint32 until = SDL_GetTicks() + kKeyboardWaitMilliseconds;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetKeyboardFocus() == window) return true;
        if (SDL_TICKS_PASSED(SDL_GetTicks(), until)) return false;
        SDL_Delay(5);
    }
}

void joinPicturesAfterRefusal(ViewerState& state, SDL_Window* focused) {
    Screens& screens = state.screens;
    SDL_Window* overview = screens.overviewWindow.get();
    char title[kJoinedTitleCapacity];
    joinTitles(title, SDL_GetWindowTitle(overview), SDL_GetWindowTitle(screens.modeWindow.get()));
    joinPicturesInOverview(screens, usableAreaFor(overview));
    // Keys typed into the Mode viewer while the refusal was confirmed are still in the window
    // system's queue, which SDL drops for a window it no longer has: into SDL's queue first.
    SDL_PumpEvents();
    const bool modeHadTheKeyboard = focused && focused == screens.modeWindow.get();
    screens.modeSurface = nullptr;
    screens.modeWindow.reset();
    SDL_SetWindowTitle(overview, title);
    Redraw whole;
    whole.overviewLost = whole.modeLost = true;
    if (!redrawViewer(state, whole)) return;
    raiseWithoutFocus(overview);
    // sway and weston give the keyboard to the window left; phoc gives it to none, but to a
    // window mapped anew, as to any new one. Both pictures show meanwhile.
    if (modeHadTheKeyboard) {
        SDL_UpdateWindowSurface(overview);
        if (!keyboardComesTo(overview)) {
            SDL_HideWindow(overview);
            SDL_ShowWindow(overview);
        }
    }
}

static PassResult handleEvent(ViewerState& state, const SDL_Event& event) {
    // Keys and the pointer: a surface the handler could not have ends the run, with SDL's words
    // for why, and a change of the Mode viewer's size places the windows again.
    SDL_Window* overview = state.screens.overviewWindow.get();
    SDL_Window* mode = state.screens.modeWindow.get();
    const bool joined = state.screens.joined.on;
    const SDL_Point sizeBefore = joined ? windowSize(overview) : modeViewerSize(mode);
    Intent asked;
    if (handleInput(state, event, asked)) {
        if (asked.quit) state.running = false;
        if (joined) {
            // The one window grew or shrank with the Mode viewer's picture: no place to follow.
            const SDL_Point size = windowSize(overview);
            if (size.x != sizeBefore.x || size.y != sizeBefore.y) holdWindowSize(overview, size);
            return asked.reload ? PassResult::Reload : PassResult::Continue;
        }
        followModeViewerSize(overview, mode, state.windowPlaces, sizeBefore);
        const SDL_Point size = modeViewerSize(mode);
        if (size.x != sizeBefore.x || size.y != sizeBefore.y) {
            holdWindowSize(mode,
                           modeViewSize(state.view.viewMode, state.view.selection));
        }
        return asked.reload ? PassResult::Reload : PassResult::Continue;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // Either window: closing one ends the run.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) state.running = false;
            // One window has no places to keep.
            if (joined) break;
            if (event.window.event == SDL_WINDOWEVENT_MOVED) {
                noteWindowMoved(overview, mode, state.windowPlaces);
            }
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                noteWindowExposed(overview, mode, state.windowPlaces, event.window.windowID);
            }
            break;
        // The layout changed (setxkbmap, the desktop's layout switcher): so may its characters.
        case SDL_KEYMAPCHANGED: state.layoutCharacters = currentLayoutCharacters(); break;
        // A drop during the loop changes nothing, but its string is ours to free.
        case SDL_DROPFILE:
        case SDL_DROPTEXT: SDL_free(event.drop.file); break;
        default: break;  // SDL_QUIT included: only a window close or Escape ends the run
    }
    return PassResult::Continue;
}

PassResult dispatchEvent(ViewerState& state, const SDL_Event& event) {
    const PassResult result = handleEvent(state, event);
    // After the placement the event may have asked for.
    if (!state.screens.joined.on && state.windowPlaces.placeRefused) {
        joinPicturesAfterRefusal(state, SDL_GetKeyboardFocus());
    }
    return result;
}

// Shows what was drawn into the window. SDL refuses to when it has heard that the window changed
// size (a window manager's configure, a late one after a burst of resizes), and then the screen
// would keep the old frame: the surface is fetched again, redrawn and shown.
static void presentWindow(ViewerState& state, SDL_Window* window, const Redraw& lost) {
    if (SDL_UpdateWindowSurface(window) == 0) return;
    if (redrawViewer(state, lost)) SDL_UpdateWindowSurface(window);
}

PassResult runEventPass(ViewerState& state) {
    if (!state.running) return PassResult::Stop;
    Redraw overviewLost, modeLost;
    overviewLost.overviewLost = true;
    modeLost.modeLost = true;
    if (state.screens.joined.on) {
        // Both pictures were in the surface SDL threw away.
        overviewLost.modeLost = true;
        presentWindow(state, state.screens.overviewWindow.get(), overviewLost);
    } else {
        presentWindow(state, state.screens.overviewWindow.get(), overviewLost);
        presentWindow(state, state.screens.modeWindow.get(), modeLost);
    }
    if (!state.running) return PassResult::Stop;
    SDL_Event event;
    if (!waitForEvent(state.screens.overviewWindow.get(), event)) {
        failRun(state, sdlReason("waiting for an event failed"));
        return PassResult::Stop;
    }
    return dispatchEvent(state, event);
}

PassResult runEventLoop(ViewerState& state) {
    for (;;) {
        PassResult result = runEventPass(state);
        if (result != PassResult::Continue) return result;
    }
}

bool reloadDump(ViewerState& state) {
    freeImageSurfaces(state.screens);
    return openAndLoad(state);
}

// The last load's notice, one line on standard error.
static void reportLoadNotice(const ViewerState& state) {
    if (!state.loadNotice.empty()) std::fprintf(stderr, "vramview: %s\n", state.loadNotice.c_str());
}

int runUntilExit(ViewerState& state) {
    while (runEventLoop(state) == PassResult::Reload) {
        if (!reloadDump(state)) return 1;
        reportLoadNotice(state);
    }
    return state.failure.empty() ? 0 : 1;
}

void teardownViewer(ViewerState& state) {
    freeScreens(state.screens);
    SDL_Quit();
}

int runViewer(int argc, char** argv) {
    switch (commandLineRequest(argc, argv)) {
        case CommandLineRequest::Help: std::fputs(usageText(), stdout); return 0;
        case CommandLineRequest::Version: std::printf("%s\n", versionText().c_str()); return 0;
        case CommandLineRequest::Run: break;
    }
    ViewerState state;
    const StartResult start = startViewer(state, argc, argv);
    int exitCode = start.exitCode;
    if (start.up) {
        reportLoadNotice(state);
        exitCode = runUntilExit(state);
    }
    teardownViewer(state);
    // One line, and only when the run did not end normally.
    if (exitCode != 0) std::fprintf(stderr, "vramview: %s\n", state.failure.c_str());
    return exitCode;
}

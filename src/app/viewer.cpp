// The viewer's spine: owns the state from start-up to teardown and runs the event loop.
#include "app/viewer.h"

#include "app/command_line.h"
#include "app/input_choice.h"
#include "app/load_cycle.h"
#include "input/key_input.h"
#include "input/mouse_input.h"
#include "platform/platform.h"
#include "present/mode_view.h"
#include "present/redraw.h"
#include "vram/dump_reader.h"
#include "windows/window_placement.h"

#include <cerrno>
#include <cstdlib>

static const char kNoDisplay[] =
    "no display to show the windows on (set DISPLAY or WAYLAND_DISPLAY)";

static bool openAndLoad(ViewerState& state) {
    std::FILE* file = openDumpFile(state.inputPath.c_str());
    if (!file) {
        return failRun(state, "cannot open '" + state.inputPath + "': " + describeErrno(errno));
    }
    return runLoadCycle(state, file);
}

// Creates the windows, buffers and indexed surfaces that live for the whole run.
static bool createWindowsAndBuffers(ViewerState& state) {
    state.screens.modeWindow = createModeViewer(state.screens.overviewWindow);
    if (!state.screens.modeWindow) {
        return failRun(state, sdlReason("cannot create the Mode viewer"));
    }
    holdWindowSize(state.screens.modeWindow, {kVramWidth, kVramHeight});
    state.screens.resizeOnViewChangeOnly = runsOnWayland();
    state.screens.modeSizeAsked = {kVramWidth, kVramHeight};
    Screens& screens = state.screens;
    if (!fetchWindowSurface(screens, screens.modeWindow, screens.modeSurface,
                            screens.modeCopies)) {
        return failRun(state, sdlReason("cannot get the Mode viewer's surface"));
    }
    // SDL starts text input on desktop drivers, which adds an SDL_TEXTINPUT event, one more
    // pass and two more presents to every printable press; the viewer reads no text.
    SDL_StopTextInput();

    // Zeroed, so a short first dump never shows what the allocation happened to hold.
    state.screens.vramBuffer = static_cast<Uint8*>(std::calloc(kVramBytes, 1));
    state.screens.rgb24Buffer = static_cast<Uint8*>(std::calloc(kRgb24Bytes, 1));
    if (!state.screens.vramBuffer || !state.screens.rgb24Buffer) {
        return failRun(state, "cannot allocate the VRAM buffers: out of memory");
    }

    // The first sizes are those of the initial selection, as every later one is.
    const SDL_Point size8 = modeViewSize(ViewMode::Bpp8, state.view.selection);
    const SDL_Point size4 = modeViewSize(ViewMode::Bpp4, state.view.selection);
    state.screens.index8Surface = SDL_CreateRGBSurface(0, size8.x, size8.y, 8, 0, 0, 0, 0);
    state.screens.index4Surface = SDL_CreateRGBSurface(0, size4.x, size4.y, 8, 0, 0, 0, 0);
    if (!state.screens.index8Surface || !state.screens.index4Surface) {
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

    state.screens.overviewWindow =
        SDL_CreateWindow("VRAM overview", SDL_WINDOWPOS_UNDEFINED, 32, kVramWidth, kVramHeight,
                         SDL_WINDOW_SHOWN | driverWindowFlags());
    if (!state.screens.overviewWindow) {
        return failRun(state, sdlReason("cannot create the overview window"));
    }
    holdWindowSize(state.screens.overviewWindow, {kVramWidth, kVramHeight});
    if (!fetchOverviewSurface(state.screens)) return failRun(state, sdlReason(kNoOverviewSurface));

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
    return redrawViewer(state, redrawFor(applyIntent(state.view, intent)));
}

// The intents of a key or pointer event, each applied and drawn in turn (a motion can show the
// pointer's word and move a drag); false for any other event. quit and reload come back in
// `asked`.
static bool handleInput(ViewerState& state, const SDL_Event& event, Intent& asked) {
    SDL_Window* overview = state.screens.overviewWindow;
    SDL_Window* mode = state.screens.modeWindow;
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
            if (performIntent(state, pointerReadoutOf(mode, state.view, motion))) {
                performIntent(state, intentOfDragMotion(state.drag, overview, mode, motion));
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            performIntent(state, intentOfButtonDown(state.drag, overview, state.view, event.button));
            return true;
        case SDL_MOUSEBUTTONUP:
            performIntent(state, intentOfButtonUp(state.drag, event.button));
            return true;
        default: return false;
    }
}

PassResult dispatchEvent(ViewerState& state, const SDL_Event& event) {
    // Keys and the pointer: a surface the handler could not have ends the run, with SDL's words
    // for why, and a change of the Mode viewer's size places the windows again.
    SDL_Window* overview = state.screens.overviewWindow;
    SDL_Window* mode = state.screens.modeWindow;
    const SDL_Point sizeBefore = modeViewerSize(mode);
    Intent asked;
    if (handleInput(state, event, asked)) {
        if (asked.quit) state.running = false;
        followModeViewerSize(overview, mode, state.windowPlaces, sizeBefore);
        const SDL_Point size = modeViewerSize(mode);
        if (size.x != sizeBefore.x || size.y != sizeBefore.y) {
            holdWindowSize(state.screens.modeWindow,
                           modeViewSize(state.view.viewMode, state.view.selection));
        }
        return asked.reload ? PassResult::Reload : PassResult::Continue;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // Either window: closing one ends the run.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) state.running = false;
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
    presentWindow(state, state.screens.overviewWindow, overviewLost);
    presentWindow(state, state.screens.modeWindow, modeLost);
    if (!state.running) return PassResult::Stop;
    SDL_Event event;
    if (!waitForEvent(state.screens.overviewWindow, event)) {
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

// The two surfaces each load lays over the buffers anew; the buffers stay.
static void freeImageSurfaces(Screens& screens) {
    SDL_FreeSurface(screens.vramSurface);
    SDL_FreeSurface(screens.rgb24Surface);
    screens.vramSurface = screens.rgb24Surface = nullptr;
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
    freeImageSurfaces(state.screens);
    SDL_FreeSurface(state.screens.index4Surface);
    SDL_FreeSurface(state.screens.index8Surface);
    state.screens.index4Surface = state.screens.index8Surface = nullptr;
    // Window surfaces belong to their windows.
    if (state.screens.modeWindow) SDL_DestroyWindow(state.screens.modeWindow);
    if (state.screens.overviewWindow) SDL_DestroyWindow(state.screens.overviewWindow);
    state.screens.modeWindow = state.screens.overviewWindow = nullptr;
    state.screens.modeSurface = state.screens.overviewSurface = nullptr;
    std::free(state.screens.vramBuffer);
    std::free(state.screens.rgb24Buffer);
    state.screens.vramBuffer = state.screens.rgb24Buffer = nullptr;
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

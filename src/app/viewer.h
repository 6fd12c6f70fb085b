// The viewer's spine: start-up, the load cycle, the event loop, reload and teardown.
#pragma once

#include "app/load_cycle.h"
#include "app/viewer_state.h"

#include <cstdio>

// The main routine: runs the whole viewer and returns the exit code (0, 1 or -1). The first
// load's notice (a short image) goes to standard error once start-up is done.
int runViewer(int argc, char** argv);

// How start-up ended: the viewer up with its first load done (exit code 0 so far), or the exit
// code the run ends with: 1 when something cannot start or be opened, -1 when the wait for a
// dropped file is cancelled (state.failure says which).
struct StartResult {
    bool up;
    int exitCode;
};

// Start-up up to the first load.
StartResult startViewer(ViewerState& state, int argc, char** argv);

// Applies an intent to the settings and redraws what it changed; false (state.failure set) when
// a surface the redraw needed could not be had.
bool performIntent(ViewerState& state, const Intent& intent);

// The window system refused a place in the usable area (sway and weston through XWayland leave
// the windows where they are, phoc puts them elsewhere), so the Mode viewer would cover the
// overview: from now on both pictures are in the overview's window, as on SDL's Wayland driver,
// under both titles as they were, and the Mode viewer's goes. Where the Mode viewer's had the
// keyboard (focused) and the window system then gives it to no window, the overview's is mapped
// anew, which gives it the keyboard. dispatchEvent calls it after the placement that found the
// refusal.
void joinPicturesAfterRefusal(ViewerState& state, SDL_Window* focused);

enum class PassResult { Continue, Stop, Reload };

// Hands one event to its handler: window close stops, Enter's release asks for a reload.
PassResult dispatchEvent(ViewerState& state, const SDL_Event& event);

// One pass of the event loop: stop if not running, else present both windows (a surface SDL
// invalidated is fetched again and redrawn first), wait, dispatch.
PassResult runEventPass(ViewerState& state);

// Runs passes until the loop stops or a reload is requested; returns Stop or Reload.
PassResult runEventLoop(ViewerState& state);

// Frees the two whole-image surfaces, reopens inputPath and runs the load cycle again.
bool reloadDump(ViewerState& state);

// Event loops and reloads until the run ends; returns the exit code (0, or 1 on a failure).
// After each reload, the load's notice (a short image) goes to standard error as one line.
int runUntilExit(ViewerState& state);

// Frees whatever exists, in the order surfaces, windows, buffers, then shuts SDL down.
void teardownViewer(ViewerState& state);

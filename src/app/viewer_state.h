// ViewerState: everything the running viewer holds, owned by runViewer for the whole run.
#pragma once

#include "input/key_bindings.h"
#include "input/mouse_input.h"
#include "pixels/vram_layout.h"
#include "present/redraw.h"
#include "present/screens.h"
#include "settings/view_settings.h"
#include "windows/window_placement.h"

#include <SDL.h>

#include <string>

// The viewer is made of what shows the views and what the user chose, the drag and the windows'
// places, plus the run's own status. An operation below app/ is handed the records it works on,
// not the whole state.
struct ViewerState {
    Screens screens;
    ViewSettings view;

    std::string inputPath;  // chosen once, reopened on every reload
    bool imageLoaded = false;  // a dump has been read into vramBuffer (a short one keeps the rest)
    // What the last load has to tell the user (an image shorter than VRAM); empty when nothing.
    std::string loadNotice;

    bool running = true;
    DragState drag;  // what a button pressed over the overview drags until its release
    // Which bound characters the keyboard layout types: read at start-up and on every keymap
    // change, for the bindings that fall back to their US key.
    LayoutCharacters layoutCharacters;
    WindowPlaces windowPlaces;
    // Both pictures in one window even where two could be placed (the in-process tests ask);
    // on SDL's Wayland driver they always are.
    bool oneWindowAsked = false;

    // Why the run has to end with exit code 1; empty while everything works.
    std::string failure;
};

// Records why the run cannot go on and stops the event loop; the first reason is kept.
// Returns false, so a failing step can end with `return failRun(...)`.
inline bool failRun(ViewerState& state, const std::string& reason) {
    if (state.failure.empty()) state.failure = reason;
    state.running = false;
    return false;
}

// A reason for failRun: what could not be done, and SDL's words for why. Some drivers fail a
// call without a word (SDL 2.26's Wayland driver, asked for a window surface it has no
// framebuffer for): then the line says so and names the driver, never ending in ": ".
inline std::string sdlReason(const char* what) {
    const char* why = SDL_GetError();
    if (why && *why) return std::string(what) + ": " + why;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return std::string(what) + " (SDL gave no reason)";
    return std::string(what) + " (SDL's " + driver + " video driver gave no reason)";
}

// Draws what the redraw names (redrawWindows); a surface it cannot have ends the run (false then,
// state.failure set with SDL's words for why).
inline bool redrawViewer(ViewerState& state, const Redraw& redraw) {
    const char* failedStep = redrawWindows(state.screens, state.view, redraw);
    if (!failedStep) return true;
    return failRun(state, sdlReason(failedStep));
}

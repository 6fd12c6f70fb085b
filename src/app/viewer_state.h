// ViewerState: everything the running viewer holds, owned by runViewer for the whole run.
#pragma once

#include "input/key_bindings.h"
#include "pixels/vram_layout.h"
#include "present/screens.h"
#include "present/view_settings.h"

#include <SDL.h>

#include <string>

// What a button pressed over the overview drags until its release: the selection's top-left
// corner (left), its bottom-right corner (Shift with left) or the CLUT marker (right).
enum class PointerDrag { None, Selection, SelectionCorner, ClutMarker };

// Client positions of both windows as the viewer last placed them, where it last asked the
// window system to put them (SDL_WINDOWPOS_UNDEFINED: never), and until when (SDL ticks) a
// move is still the system's answer.
struct WindowPlaces {
    SDL_Point overview;
    SDL_Point mode;
    SDL_Point overviewAsked;
    SDL_Point modeAsked;
    SDL_Point modeAskedSize;  // the Mode viewer's size then: a new size may be let in
    Uint32 settlingUntil;
};

// The viewer is made of what shows the views and what the user chose, plus the run's own status.
// An operation below the core is handed the record it works on, not the whole state.
struct ViewerState {
    Screens screens;
    ViewSettings view;

    std::string inputPath;  // chosen once, reopened on every reload
    bool imageLoaded = false;  // a dump has been read into vramBuffer (a short one keeps the rest)
    // What the last load has to tell the user (an image shorter than VRAM); empty when nothing.
    std::string loadNotice;

    bool running = true;
    // The drag a button press over the overview started, the button that drags, and where the
    // selection's top-left corner was when a corner drag began (its size is measured from there).
    PointerDrag pointerDrag = PointerDrag::None;
    Uint8 dragButton = 0;
    SDL_Point dragAnchor = {0, 0};
    // Which bound characters the keyboard layout types: read at start-up and on every keymap
    // change, for the bindings that fall back to their US key.
    LayoutCharacters layoutCharacters;
    // Set once both windows have been placed for their real frames; never again.
    bool modeViewerPlaced = false;
    // A window found elsewhere has been moved by the user, whose places are then kept.
    WindowPlaces windowsPlacedAt = {{0, 0},
                                    {0, 0},
                                    {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED},
                                    {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED},
                                    {0, 0},
                                    0};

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

// Steps whose failure ends the run, in the words of its failure.
inline constexpr char kNoWindowSurface[] = "cannot get the window surface";
inline constexpr char kNoIndexSurface[] = "cannot create the indexed surface";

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

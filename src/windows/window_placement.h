// Where the windows go: the layout of screen_layout.h applied to the real windows, at
// creation, once the window system has framed them, and whenever the Mode viewer's size changes.
#pragma once

#include "platform/window_system.h"

// A window's last asked-for place (SDL_WINDOWPOS_UNDEFINED: never), and whether that move went
// unanswered: SDL's whole wait for it ran out with the window elsewhere.
struct AskedPlace {
    SDL_Point at = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED};
    bool unanswered = false;
};

// Client positions of both windows as the viewer last placed them, where it last asked the
// window system to put them, and until when (SDL ticks) a move is still the system's answer. A
// window found elsewhere has been moved by the user, whose places are then kept.
struct WindowPlaces {
    bool placed = false;  // both placed for their real frames, which happens once
    SDL_Point overview = {0, 0};
    SDL_Point mode = {0, 0};
    AskedPlace overviewAsked;
    AskedPlace modeAsked;
    SDL_Point modeAskedSize = {0, 0};  // the Mode viewer's size then: a new size may be let in
    Uint32 settlingUntil = 0;
    // Moves gone unanswered since the last one answered, and whether there have been enough of
    // them to take the window system for one that refuses every place (sway through XWayland,
    // which centres the windows itself): then no move is asked again for the run, since each
    // would only wait in vain.
    int unansweredMoves = 0;
    bool refused = false;
    // A window stayed away from a place in the usable area that the viewer asked for (after a
    // move, or moved by the system soon after a placement) once the system had had time to put
    // it there: the manager refuses places (sway, phoc and weston through XWayland), so the Mode
    // viewer would cover the overview; both pictures then go in one window for the rest of the
    // run (app/ reads this after every event).
    bool placeRefused = false;
};

// Whether a move went unanswered: SDL waited waitedMilliseconds for it, all of its 100 ms, and
// the window is still not at the place asked. A manager that grants a place, pulls the window
// into the usable area instead or lays its frame around it answers within the wait.
bool moveUnanswered(Uint32 waitedMilliseconds, SDL_Point asked, SDL_Point now);

// Whether the window system refused a place, as the window's place read from the system (now)
// tells once it has had time to answer: the place asked (asked, the client area) lay wholly in
// the usable area, and the window is not there but elsewhere (left where it was, as sway and
// weston do, or put somewhere of the compositor's choosing, as phoc does), farther from it on
// either axis than the frame's borders (borders) and a title bar's worth besides. A manager
// that lays its frame around the place, or keeps windows on the screen (which may hold a
// window back from a place partly off it), has not refused.
bool placeRefused(const SDL_Rect& usable, const SDL_Rect& asked, const FrameBorders& borders,
                  SDL_Point now);

// The area of the overview's display that panels and taskbars leave free: as the system
// announces it, from the docks' struts where it announces none (i3), the whole display where
// there are none, and the first display where SDL cannot say which it is.
SDL_Rect usableAreaFor(SDL_Window* overview);

// Creates the Mode viewer where the layout puts it below the overview, taking its frame to be
// the overview's until the window system has framed it; the overview stays where it is until
// then. Where windows cannot be placed (Wayland), where the compositor puts it.
SDL_Window* createModeViewer(SDL_Window* overview);

// A window of the viewer's was exposed: the Mode viewer's first exposure places both windows
// (placeWindows), for it is framed by then, and SDL has heard of everything before it (SHOWN is
// queued at creation, before any of that).
void noteWindowExposed(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places,
                       Uint32 windowID);

// Lays both windows out again with the real frames, moves those that are not where the layout
// puts them, and stacks the overview above the Mode viewer.
void placeWindows(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places);

// A window moved: soon after a placement that is the window system settling it (a manager
// keeping it on the screen), and its place is taken as the viewer's, unless the system put it
// elsewhere than a place in the usable area, which is a refusal; later, the user's.
void noteWindowMoved(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places);

// The Mode viewer's client size now.
SDL_Point modeViewerSize(SDL_Window* mode);

// After a key: when the Mode viewer's size is no longer sizeBefore, lays the windows out again
// for the new size, unless the user has moved either window since the viewer last placed them
// (then the Mode viewer keeps its top left corner). Either way the overview goes back above the
// Mode viewer, which SDL raises as it resizes it, so a compositor's shadow of the upper window
// falls on the Mode viewer's title bar and not on VRAM.
void followModeViewerSize(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places,
                          SDL_Point sizeBefore);

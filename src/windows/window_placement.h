// Where the windows go: the layout of screen_layout.h applied to the real windows, at
// creation, once the window system has framed them, and whenever the Mode viewer's size changes.
#pragma once

#include "platform/platform.h"
#include "app/viewer_state.h"

// Creates the Mode viewer where the layout puts it, taking its frame to be the overview's until
// the window system has framed it; the overview stays where it is until then.
SDL_Window* createModeViewer(ViewerState& state);

// Once the Mode viewer is framed: lays both windows out again with the real frames, moves
// those that are not where the layout puts them, and stacks the overview above the Mode viewer.
void placeWindows(ViewerState& state);

// A window moved: soon after a placement that is the window system settling it (a manager
// keeping it on the screen), and its place is taken as the viewer's; later, the user's.
void noteWindowMoved(ViewerState& state);

// The Mode viewer's client size now.
SDL_Point modeViewerSize(const ViewerState& state);

// After a key: when the Mode viewer's size is no longer sizeBefore, lays the windows out again
// for the new size, unless the user has moved either window since the viewer last placed them
// (then the Mode viewer keeps its top left corner). Either way the overview goes back above the
// Mode viewer, which SDL raises as it resizes it, so a compositor's shadow of the upper window
// falls on the Mode viewer's title bar and not on VRAM.
void followModeViewerSize(ViewerState& state, SDL_Point sizeBefore);

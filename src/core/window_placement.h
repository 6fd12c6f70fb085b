// Where the Mode viewer goes: directly below the overview's frame, so no frame hides VRAM.
#pragma once

#include "core/platform.h"
#include "core/viewer_state.h"

// The Mode viewer's client position below an overview whose client area is at overview: the
// overview's 512 rows, its bottom border and the Mode viewer's own top border, at the same x.
SDL_Point modeViewerPosition(SDL_Point overview, const FrameBorders& overviewBorders,
                             const FrameBorders& modeBorders);

// Creates the Mode viewer below the overview, taking its frame to be the overview's until the
// window system has framed it.
SDL_Window* createModeViewer(ViewerState& state);

// Once the Mode viewer is framed: moves it to where its real borders put it, if it is not there,
// and stacks the overview above it.
void placeModeViewer(ViewerState& state);

// The Mode viewer's client size now.
SDL_Point modeViewerSize(const ViewerState& state);

// SDL raises a window that it resizes: when the Mode viewer's size is no longer sizeBefore, the
// overview goes back above it, so the shadow a compositor draws around the upper window falls
// on the Mode viewer's title bar and not on VRAM.
void keepOverviewAbove(ViewerState& state, SDL_Point sizeBefore);

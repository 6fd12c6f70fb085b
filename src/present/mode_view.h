// The Mode viewer in each view: its size, the indexed surfaces, and the rendering of the
// indexed views.
#pragma once

#include "core/viewer_state.h"

// Size the Mode viewer has in a view: 4w x h, 2w x h, 1024 x 512 or 682 x 512.
SDL_Point modeViewSize(ViewMode mode, const SDL_Rect& selection);

// The indexed surface a view draws into, or null in the whole-image views.
SDL_Surface* indexSurfaceFor(ViewerState& state, ViewMode mode);

// Makes the view's indexed surface anew at the size the selection needs; false (state.failure
// set) when it cannot be made.
bool recreateIndexSurface(ViewerState& state, ViewMode mode);

// Sets the window to size unless it already has it, and fetches its surface afresh; false
// (state.failure set) when the window has no surface.
SDL_Surface* resizeAndFetchSurface(ViewerState& state, SDL_Window* window, SDL_Point size);

// Decodes the clamped selection into indexSurface (its palette already built), sizes the Mode
// viewer to fit and copies the surface into the window's fresh surface.
bool renderModeView(ViewerState& state, SDL_Surface* indexSurface);

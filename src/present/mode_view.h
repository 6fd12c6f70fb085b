// The Mode viewer in each view: its size, the indexed surfaces, and the rendering of the views.
#pragma once

#include "present/screens.h"
#include "settings/view_settings.h"

// Size the Mode viewer has in a view: 4w x h, 2w x h, 1024 x 512 or 682 x 512.
SDL_Point modeViewSize(ViewMode mode, const WordRect& selection);

// The indexed surface a view draws into, or null in the whole-image views.
SDL_Surface* indexSurfaceFor(const Screens& screens, ViewMode mode);

// Makes the view's indexed surface anew at the size the selection needs; false (SDL's error
// set) when it cannot be made.
bool recreateIndexSurface(Screens& screens, ViewMode mode, const WordRect& selection);

// Sets the Mode viewer to size unless it already has it (or, where the window system has the
// last word on sizes, has one the viewer did not ask for), and fetches its surface afresh, black
// beyond a picture of that size; null (SDL's error set) when the window has no surface.
SDL_Surface* resizeAndFetchSurface(Screens& screens, SDL_Point size);

// Decodes the clamped selection into indexSurface (its palette already built), sizes the Mode
// viewer to fit and copies the surface into the window's fresh surface. False (SDL's error set)
// when the window has no surface.
bool renderModeView(Screens& screens, const ViewSettings& view, SDL_Surface* indexSurface);

// The Mode viewer for the current view: in the indexed views the view's palette built and the
// selection rendered; in the whole-image views the window sized for the view, its surface
// fetched into modeSurface and the image copied whole. The indexed surface must already have
// the selection's size. False (SDL's error set) when the window has no surface.
bool redrawModeViewer(Screens& screens, const ViewSettings& view);

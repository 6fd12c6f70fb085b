// The overview overlay: cyan selection outline, magenta CLUT line, and the clamps behind them.
#pragma once

#include "present/screens.h"
#include "present/view_settings.h"

// Keeps the selection inside VRAM: width 8*step..384, height 8*step..512-step, then the position.
// Each clamp tests its upper limit first.
void clampSelection(SDL_Rect& selection, int moveStep);

// Rounds marker.x down to a multiple of step (towards minus infinity) and keeps a run of
// `entries` words inside the row: 0 <= x <= 1024 - entries, 0 <= y <= 511.
void alignClutMarker(ClutMarker& marker, int step, int entries);

// Draws the one-pixel outline of the selection and, when drawClutLine, the run of marker.count
// words at the marker, in the surface's own format and pitch, clipped to the surface.
void drawOverlayMarks(SDL_Surface* overview, const SDL_Rect& selection, const ClutMarker& marker,
                      bool drawClutLine);

// Repaints from vramSurface the pixels under the marks as the last drawOverview left them: the
// selection's frame and the CLUT marker's run of marker.count words. drawOverview's margins only
// cover a change by one step; a mark that jumps (the pointer placed it) is erased with this first.
void eraseOverlayMarks(const Screens& screens, const ViewSettings& view);

// Clamps the selection and the marker, sets clutStep, repaints the margins around the new marks
// from vramSurface and draws the marks into overviewSurface.
void drawOverview(const Screens& screens, ViewSettings& view);

// Copies the whole VRAM image into the overview's surface, marks and all covered.
void paintOverviewImage(const Screens& screens);

// Fetches the overview's surface afresh and paints all of it: the VRAM image and the marks as
// the last drawOverview left them. False when the window has no surface (SDL's error set).
bool redrawWholeOverview(Screens& screens, const ViewSettings& view);

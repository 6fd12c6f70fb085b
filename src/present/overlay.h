// The overview overlay: cyan selection outline and magenta CLUT line over the VRAM image.
#pragma once

#include "present/screens.h"
#include "settings/view_settings.h"

// Draws the one-pixel outline of the selection and, when drawClutLine, the run of marker.count
// words at the marker, in the surface's own format and pitch, clipped to the surface.
void drawOverlayMarks(SDL_Surface* overview, const WordRect& selection, const ClutMarker& marker,
                      bool drawClutLine);

// Repaints from vramSurface the pixels under marks drawn for this selection and marker: the
// selection's frame and the CLUT marker's run of marker.count words. drawOverview's margins only
// cover a change by one step; a mark that jumps (the pointer placed it) is erased with this first.
void eraseOverlayMarks(const Screens& screens, const WordRect& selection, const ClutMarker& marker);

// Repaints the margins around the marks from vramSurface, a step of the last press wide and a
// CLUT of the view on either side of the marker's line, and draws the marks into
// overviewSurface. The settings are drawn as they are, already clamped.
void drawOverview(const Screens& screens, const ViewSettings& view);

// Copies the whole VRAM image into the overview's surface, marks and all covered.
void paintOverviewImage(const Screens& screens);

// Palettes of the indexed views: a CLUT read from VRAM, or a grayscale ramp.
#pragma once

#include "settings/view_settings.h"

#include <SDL.h>

// One VRAM word as a colour: each 5-bit component shifted left by 3, bit 15 ignored, alpha 255.
SDL_Color colorFromVramWord(Uint16 word);

// Fills colors[0..entries) for the view and returns entries. With useClut the colours are the
// words at (marker.x + i, marker.y), which must lie in the marker's row; otherwise the grayscale
// ramp with step 16 (4 BPP) or 1 (8 BPP), from 0 up, or from 255 down when grayReversed.
int fillPaletteColors(SDL_Color* colors, const Uint8* vram, const ClutMarker& marker,
                      ViewMode mode, bool useClut, bool grayReversed);

// Loads the view's colours, from the VRAM image's bytes or the ramp, into the surface's own
// palette and returns how many it loaded (the view's CLUT width); entries past them keep what
// they had.
int buildPalette(const Uint8* vram, const ViewSettings& view, SDL_Surface* indexSurface);

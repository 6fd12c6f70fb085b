// A bitmap font of the project's own: printable ASCII in 5 x 9 cells (7 rows above the
// baseline, 2 below for descenders), drawn at a whole-number scale into any SDL surface.
#pragma once

#include <SDL.h>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9;
constexpr int kGlyphAdvance = 6;  // the glyph and one column between characters
constexpr int kLineAdvance = 11;  // the glyph and two rows between lines

// The glyph's rows, top first; bit 4 is the leftmost column. A character outside printable
// ASCII (a byte of UTF-8 among them) has the glyph of '?'.
const Uint8* glyphRows(char character);

// Width in pixels of the text drawn at the scale: from the first glyph's left edge to the last
// one's right edge; 0 for an empty text.
int textWidth(const char* text, int scale);

// Draws the text's ink in `pixel` (a value of the surface's format) with its top-left at (x, y),
// each font pixel a scale x scale square; what falls outside the surface is left out. Pixels
// between the ink are not touched.
void drawText(SDL_Surface* surface, int x, int y, const char* text, Uint32 pixel, int scale);

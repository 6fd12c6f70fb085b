// What the user chose: the selection, the CLUT marker, the view and its flags, and the steps the
// last press left. The presentation reads these to draw; only the clamps write them back.
#pragma once

#include <SDL.h>

// The view modes carry SDL pixel-format values, used only as tags.
enum class ViewMode : Uint32 {
    Bpp4 = SDL_PIXELFORMAT_INDEX4MSB,   // 0x12200400: four 4-bit indices per word
    Bpp8 = SDL_PIXELFORMAT_INDEX8,      // 0x13000801: two 8-bit indices per word
    Bpp15 = SDL_PIXELFORMAT_ABGR1555,   // 0x15731002: whole VRAM as 15-bit colour
    Bpp24 = SDL_PIXELFORMAT_BGR888,     // 0x16561804: whole VRAM as packed 24-bit colour
};

inline bool isIndexedView(ViewMode mode) {
    return mode == ViewMode::Bpp4 || mode == ViewMode::Bpp8;
}

// The width in words of a view's CLUT, which is also its palette's entries and the CLUT
// marker's step: 256 in the 8 BPP view, 16 in every other.
inline int clutWidthFor(ViewMode mode) {
    return mode == ViewMode::Bpp8 ? 256 : 16;
}

// Where a CLUT is read, in VRAM words; count is the size of the palette last built (0, 16 or 256).
struct ClutMarker {
    int x;
    int y;
    int count;
};

struct ViewSettings {
    SDL_Rect selection = {384, 192, 256, 128};
    ClutMarker clutMarker = {384, 192, 0};

    ViewMode viewMode = ViewMode::Bpp15;
    bool useClut = false;       // palette from VRAM at clutMarker instead of a grayscale ramp
    bool grayReversed = false;  // grayscale ramp runs from white to black
    int moveStep = 0;           // step of the last key press (1 or 8); 0 before the first
    int clutStep = 16;          // horizontal step and alignment of the CLUT marker
};

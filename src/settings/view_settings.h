// What the user chose: the selection, the CLUT marker, the view and its flags, and the step of
// the last key press. Only applyIntent (settings/intent.h) writes them; the windows are drawn
// from them as they are.
#pragma once

enum class ViewMode {
    Bpp4,   // four 4-bit indices per word
    Bpp8,   // two 8-bit indices per word
    Bpp15,  // whole VRAM as 15-bit colour
    Bpp24,  // whole VRAM as packed 24-bit colour
};

inline bool isIndexedView(ViewMode mode) {
    return mode == ViewMode::Bpp4 || mode == ViewMode::Bpp8;
}

// The width in words of a view's CLUT, which is also its palette's entries and the CLUT
// marker's step: 256 in the 8 BPP view, 16 in every other.
inline int clutWidthFor(ViewMode mode) {
    return mode == ViewMode::Bpp8 ? 256 : 16;
}

// A rectangle of VRAM words: its top-left word and its size in words and rows.
struct WordRect {
    int x;
    int y;
    int w;
    int h;
};

// One VRAM word's place.
struct WordPoint {
    int x;
    int y;
};

inline bool sameWordRect(const WordRect& a, const WordRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Where a CLUT is read, in VRAM words; count is the size of the palette of the indexed view last
// switched to (0 before the first, 16 or 256 after), which bounds the marker and its line.
struct ClutMarker {
    int x;
    int y;
    int count;
};

struct ViewSettings {
    WordRect selection = {384, 192, 256, 128};
    ClutMarker clutMarker = {384, 192, 0};

    ViewMode viewMode = ViewMode::Bpp15;
    bool useClut = false;       // palette from VRAM at clutMarker instead of a grayscale ramp
    bool grayReversed = false;  // grayscale ramp runs down from white (255)
    int moveStep = 0;           // step of the last key press (1 or 8); 0 before the first
};

// The CLUT marker's horizontal step and alignment in the view shown.
inline int clutStepOf(const ViewSettings& view) {
    return clutWidthFor(view.viewMode);
}

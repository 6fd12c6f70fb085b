// ViewerState: everything the running viewer holds, owned by runViewer for the whole run.
#pragma once

#include "core/key_bindings.h"
#include "pixels/pixel_loops.h"
#include "pixels/vram_layout.h"

#include <SDL.h>

#include <string>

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

// What a button pressed over the overview drags until its release: the selection's top-left
// corner (left), its bottom-right corner (Shift with left) or the CLUT marker (right).
enum class PointerDrag { None, Selection, SelectionCorner, ClutMarker };

// Client positions of both windows as the viewer last placed them, where it last asked the
// window system to put them (SDL_WINDOWPOS_UNDEFINED: never), and until when (SDL ticks) a
// move is still the system's answer.
struct WindowPlaces {
    SDL_Point overview;
    SDL_Point mode;
    SDL_Point overviewAsked;
    SDL_Point modeAsked;
    SDL_Point modeAskedSize;  // the Mode viewer's size then: a new size may be let in
    Uint32 settlingUntil;
};

struct ViewerState {
    // The pixel loops for this CPU, chosen once when the state is made (once a run).
    PixelLoops pixelLoops = choosePixelLoops(availableKernelLevel());

    // Windows and their surfaces. The overview is window ID 1, the Mode viewer ID 2.
    SDL_Window* overviewWindow = nullptr;
    SDL_Surface* overviewSurface = nullptr;
    SDL_Window* modeWindow = nullptr;
    SDL_Surface* modeSurface = nullptr;  // valid in the 15 and 24 BPP views only

    std::string inputPath;  // chosen once, reopened on every reload
    bool imageLoaded = false;  // a dump has been read into vramBuffer (a short one keeps the rest)
    // What the last load has to tell the user (an image shorter than VRAM); empty when nothing.
    std::string loadNotice;

    // Buffers, allocated once (zeroed) and freed at teardown.
    Uint8* vramBuffer = nullptr;   // kVramBytes
    Uint8* rgb24Buffer = nullptr;  // kRgb24Bytes

    // Surfaces over the buffers, recreated on every load.
    SDL_Surface* vramSurface = nullptr;
    SDL_Surface* rgb24Surface = nullptr;
    // 8-bit indexed surfaces of the two indexed views, each with its own palette.
    SDL_Surface* index4Surface = nullptr;  // (4 * selection.w) x selection.h
    SDL_Surface* index8Surface = nullptr;  // (2 * selection.w) x selection.h

    SDL_Rect selection = {384, 192, 256, 128};
    ClutMarker clutMarker = {384, 192, 0};

    ViewMode viewMode = ViewMode::Bpp15;
    bool useClut = false;       // palette from VRAM at clutMarker instead of a grayscale ramp
    bool grayReversed = false;  // grayscale ramp runs from white to black
    int moveStep = 0;           // step of the last key press (1 or 8); 0 before the first
    int clutStep = 16;          // horizontal step and alignment of the CLUT marker
    bool running = true;
    // The drag a button press over the overview started, the button that drags, and where the
    // selection's top-left corner was when a corner drag began (its size is measured from there).
    PointerDrag pointerDrag = PointerDrag::None;
    Uint8 dragButton = 0;
    SDL_Point dragAnchor = {0, 0};
    // Which bound characters the keyboard layout types: read at start-up and on every keymap
    // change, for the bindings that fall back to their US key.
    LayoutCharacters layoutCharacters;
    // Set once both windows have been placed for their real frames; never again.
    bool modeViewerPlaced = false;
    // A window found elsewhere has been moved by the user, whose places are then kept.
    WindowPlaces windowsPlacedAt = {{0, 0},
                                    {0, 0},
                                    {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED},
                                    {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED},
                                    {0, 0},
                                    0};

    // Why the run has to end with exit code 1; empty while everything works.
    std::string failure;
};

// Records why the run cannot go on and stops the event loop; the first reason is kept.
// Returns false, so a failing step can end with `return failRun(...)`.
inline bool failRun(ViewerState& state, const std::string& reason) {
    if (state.failure.empty()) state.failure = reason;
    state.running = false;
    return false;
}

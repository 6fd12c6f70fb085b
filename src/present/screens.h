// What shows the views: both windows and their surfaces, the image buffers and the surfaces over
// them, the indexed surfaces, and the pixel loops that copy between them.
#pragma once

#include "pixels/pixel_loops.h"

#include <SDL.h>

struct Screens {
    // The pixel loops for this CPU, chosen once when the record is made (once a run).
    PixelLoops pixelLoops = choosePixelLoops(kernelLevelToRun());

    // Windows and their surfaces. The overview is window ID 1, the Mode viewer ID 2.
    SDL_Window* overviewWindow = nullptr;
    SDL_Surface* overviewSurface = nullptr;
    SDL_Window* modeWindow = nullptr;
    SDL_Surface* modeSurface = nullptr;  // valid in the 15 and 24 BPP views only
    // Where the window system has the last word on a window's size (a Wayland compositor that
    // tiles it), the Mode viewer keeps a size the viewer did not ask for, and its view shows
    // at its top left. modeSizeAsked is the size last asked for, kept by the drawing calls
    // that take the record as it is.
    bool resizeOnViewChangeOnly = false;
    mutable SDL_Point modeSizeAsked = {0, 0};
    // The copies into each window's surface, planned when that surface is fetched. A resize
    // keeps a window's pixel format, so a plan still fits the surface fetched after one; one
    // that does not fit leaves the copies to SDL.
    SurfaceCopyPlan overviewCopies;
    SurfaceCopyPlan modeCopies;

    // Buffers, allocated once (zeroed) and freed at teardown.
    Uint8* vramBuffer = nullptr;   // kVramBytes: the VRAM image, the one copy of its bytes
    Uint8* rgb24Buffer = nullptr;  // kRgb24Bytes

    // Surfaces over the buffers, recreated on every load.
    SDL_Surface* vramSurface = nullptr;
    SDL_Surface* rgb24Surface = nullptr;
    // 8-bit indexed surfaces of the two indexed views, each with its own palette.
    SDL_Surface* index4Surface = nullptr;  // (4 * selection.w) x selection.h
    SDL_Surface* index8Surface = nullptr;  // (2 * selection.w) x selection.h
};

// A window's surface fetched afresh into surface, and the copies into it planned with it; false
// (SDL's error set) when the window has none.
inline bool fetchWindowSurface(const Screens& screens, SDL_Window* window, SDL_Surface*& surface,
                               SurfaceCopyPlan& copies) {
    surface = SDL_GetWindowSurface(window);
    copies = planSurfaceCopies(screens.pixelLoops, surface);
    return surface != nullptr;
}

// Black over whatever of a window surface lies right of or below its picture: a window that the
// window system made another size than asked shows the picture at its top left, unscaled, and
// nothing a larger view left there.
inline void clearOutsidePicture(SDL_Surface* surface, SDL_Point picture) {
    if (surface->w > picture.x) {
        SDL_Rect right = {picture.x, 0, surface->w - picture.x, surface->h};
        SDL_FillRect(surface, &right, 0);
    }
    if (surface->h > picture.y) {
        SDL_Rect below = {0, picture.y, surface->w < picture.x ? surface->w : picture.x,
                          surface->h - picture.y};
        SDL_FillRect(surface, &below, 0);
    }
}

inline bool fetchOverviewSurface(Screens& screens) {
    return fetchWindowSurface(screens, screens.overviewWindow, screens.overviewSurface,
                              screens.overviewCopies);
}

// What shows the views: both windows and their surfaces, the image buffers and the surfaces over
// them, the indexed surfaces, and the pixel loops that copy between them.
#pragma once

#include "pixels/pixel_loops.h"

#include <SDL.h>

struct Screens {
    // The pixel loops for this CPU, chosen once when the record is made (once a run).
    PixelLoops pixelLoops = choosePixelLoops(availableKernelLevel());

    // Windows and their surfaces. The overview is window ID 1, the Mode viewer ID 2.
    SDL_Window* overviewWindow = nullptr;
    SDL_Surface* overviewSurface = nullptr;
    SDL_Window* modeWindow = nullptr;
    SDL_Surface* modeSurface = nullptr;  // valid in the 15 and 24 BPP views only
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

inline bool fetchOverviewSurface(Screens& screens) {
    return fetchWindowSurface(screens, screens.overviewWindow, screens.overviewSurface,
                              screens.overviewCopies);
}

// What shows the views: both windows and their surfaces, the image buffers and the surfaces over
// them, the indexed surfaces, and the pixel loops that copy between them; made, loaded and freed
// by the functions below alone.
#pragma once

#include "pixels/pixel_loops.h"
#include "settings/view_settings.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct WindowDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct BufferFree {
    void operator()(Uint8* buffer) const { std::free(buffer); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceFree>;
using WindowHandle = std::unique_ptr<SDL_Window, WindowDestroy>;
using BufferHandle = std::unique_ptr<Uint8, BufferFree>;

// Both pictures in one window, where the viewer cannot place two: the overview's window holds
// the frame, and overviewSurface and modeSurface are parts of its surface (surfaces over its
// pixels, with its pitch), so the copies and marks draw into them as into two windows.
struct JoinedScreen {
    bool on = false;  // chosen at start-up (Wayland), or at the first place refused (X11)
    SDL_Rect usable = {0, 0, 0, 0};  // the display's usable area, which the layout rule reads
    // The layout rule for one frame: the window's size and where the Mode viewer's picture goes
    // in it, for a picture of modeSize.
    void (*layFrame)(const SDL_Rect& usable, SDL_Point modeSize, SDL_Point& windowSize,
                     SDL_Point& modeAt) = nullptr;
    SDL_Point modeSize = {0, 0};  // the Mode viewer's picture the parts are laid for
    SDL_Point modeAt = {0, 0};
    SDL_Point windowAsked = {0, 0};  // the window's size last asked for
    SurfaceHandle overviewPart;
    SurfaceHandle modePart;
};

struct Screens {
    // The pixel loops for this CPU, chosen once, when the overview is taken (once a run).
    PixelLoops pixelLoops = {};

    // Windows and their surfaces, which belong to their windows. The overview is window ID 1,
    // the Mode viewer ID 2.
    WindowHandle overviewWindow;
    SDL_Surface* overviewSurface = nullptr;
    WindowHandle modeWindow;
    SDL_Surface* modeSurface = nullptr;  // valid in the 15 and 24 BPP views only
    // Where the window system has the last word on a window's size (a Wayland compositor that
    // tiles it), the Mode viewer keeps a size the viewer did not ask for, and its view shows
    // at its top left. modeSizeAsked is the size last asked for.
    bool resizeOnViewChangeOnly = false;
    SDL_Point modeSizeAsked = {0, 0};
    // The copies into each window's surface, planned when that surface is fetched. A resize
    // keeps a window's pixel format, so a plan still fits the surface fetched after one; one
    // that does not fit leaves the copies to SDL.
    SurfaceCopyPlan overviewCopies;
    SurfaceCopyPlan modeCopies;

    JoinedScreen joined;

    // Buffers, allocated once (zeroed).
    BufferHandle vramBuffer;   // kVramBytes: the VRAM image, the one copy of its bytes
    BufferHandle rgb24Buffer;  // kRgb24Bytes

    // Surfaces over the buffers, made anew on every load.
    SurfaceHandle vramSurface;
    SurfaceHandle rgb24Surface;
    // 8-bit indexed surfaces of the two indexed views, each with its own palette.
    SurfaceHandle index4Surface;  // (4 * selection.w) x selection.h
    SurfaceHandle index8Surface;  // (2 * selection.w) x selection.h
};

// Takes the overview window (null: none could be made), chooses the pixel loops for this CPU and
// fetches the window's surface; false (SDL's error set) when there is no window or surface.
bool takeOverview(Screens& screens, SDL_Window* window);

// Takes the Mode viewer window, shown first at the whole image's size, and fetches its surface;
// false (SDL's error set) when there is no window or surface.
bool takeModeViewer(Screens& screens, SDL_Window* window, bool resizeOnViewChangeOnly);

// Where both pictures share the overview's window: sizes it for a Mode viewer's picture of
// modeSize as the layout rule frames the two, fetches its surface, lays both parts over it and
// paints it black; the pictures are drawn into the parts afterwards. False (SDL's error set)
// when the window has no surface.
bool layJoinedParts(Screens& screens, SDL_Point modeSize);

// Allocates both image buffers, zeroed, so a short first dump never shows what the allocation
// happened to hold; false when memory runs out.
bool allocateImageBuffers(Screens& screens);

// Makes both indexed surfaces at the sizes the selection gives them; false (SDL's error set)
// when one cannot be made.
bool makeIndexSurfaces(Screens& screens, const WordRect& selection);

// Lays vramSurface over the VRAM buffer anew; false (SDL's error set) when it cannot be made.
bool layVramSurface(Screens& screens);

// Converts the 24-bit view from the VRAM buffer into its buffer and lays rgb24Surface over it
// anew; false (SDL's error set) when the surface cannot be made.
bool convertRgb24View(Screens& screens);

// Frees the two surfaces each load lays over the buffers anew; the buffers stay.
void freeImageSurfaces(Screens& screens);

// Frees whatever exists, in the order surfaces, windows, buffers.
void freeScreens(Screens& screens);

// A window's surface fetched afresh into surface, and the copies into it planned with it; false
// (SDL's error set) when the window has none.
bool fetchWindowSurface(const Screens& screens, SDL_Window* window, SDL_Surface*& surface,
                        SurfaceCopyPlan& copies);

// The overview's surface fetched afresh, with its copies planned.
bool fetchOverviewSurface(Screens& screens);

// Black over whatever of a window surface lies right of or below its picture: a window that the
// window system made another size than asked shows the picture at its top left, unscaled, and
// nothing a larger view left there.
void clearOutsidePicture(SDL_Surface* surface, SDL_Point picture);

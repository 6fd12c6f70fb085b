// The screens' life: the windows taken, the buffers and surfaces made, the surfaces over the
// buffers laid anew on every load, and everything freed.
#include "present/screens.h"

#include "present/mode_view.h"

#include <algorithm>

bool takeOverview(Screens& screens, SDL_Window* window) {
    // The loops are chosen before the surface is fetched, because fetching plans the copies from
    // screens.pixelLoops. Chosen later, the overview's plan would be made from the empty default
    // loops.
    screens.pixelLoops = choosePixelLoops(kernelLevelToRun());
    screens.overviewWindow.reset(window);
    return window && fetchOverviewSurface(screens);
}

// Must run after takeOverview: the copies planned here use the loops that it stored.
// layJoinedParts reads the flag kept here too.
bool takeModeViewer(Screens& screens, SDL_Window* window, bool resizeOnViewChangeOnly) {
    screens.modeWindow.reset(window);
    screens.resizeOnViewChangeOnly = resizeOnViewChangeOnly;
    screens.modeSizeAsked = {kVramWidth, kVramHeight};
    return window && fetchWindowSurface(screens, window, screens.modeSurface, screens.modeCopies);
}

// A part of a window surface: its pixels from at on, clipped to the surface, with its pitch.
static SurfaceHandle partOf(SDL_Surface* surface, SDL_Point at, SDL_Point size) {
    // A part reaching past the edge is cut, and one wholly outside becomes empty. On a surface 800
    // wide, a part 256 wide at x 700 keeps 100 columns; at x 900 the difference is -100 and the
    // width becomes 0.
    const int w = std::max(0, std::min(size.x, surface->w - at.x));
    const int h = std::max(0, std::min(size.y, surface->h - at.y));
    const int bytesPerPixel = surface->format->BytesPerPixel;
    Uint8* first = static_cast<Uint8*>(surface->pixels);
    // An empty part may start outside the surface, so its pointer stays at the first pixel instead
    // of being moved out of range.
    if (w > 0 && h > 0) first += at.y * surface->pitch + at.x * bytesPerPixel;
    // The new surface borrows the frame's pixels and does not own them: freeing it leaves them
    // alone, and it must not be drawn into once the window's surface is gone.
    return SurfaceHandle(SDL_CreateRGBSurfaceWithFormatFrom(
        first, w, h, surface->format->BitsPerPixel, surface->pitch, surface->format->format));
}

bool layJoinedParts(Screens& screens, SDL_Point modeSize) {
    JoinedScreen& joined = screens.joined;
    SDL_Window* window = screens.overviewWindow.get();
    SDL_Point windowSize = {0, 0};
    // layFrame is null by default and has to be set before this call. It fills in windowSize and
    // joined.modeAt.
    joined.layFrame(joined.usable, modeSize, windowSize, joined.modeAt);
    // Kept so that layFrameIfNeeded can tell when the picture's size changes, and
    // fetchOverviewSurface can lay the same frame again.
    joined.modeSize = modeSize;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A size the viewer did not ask for is the compositor's (a tile): it stays. Setting an
    // unchanged size would still make SDL throw the window surface away.
    const bool compositors =
        screens.resizeOnViewChangeOnly && (w != joined.windowAsked.x || h != joined.windowAsked.y);
    if (!compositors && (w != windowSize.x || h != windowSize.y)) {
        joined.windowAsked = windowSize;
        SDL_SetWindowSize(window, windowSize.x, windowSize.y);
    }
    // The plain pointers are cleared before the parts they point to are freed, so a failed return
    // below leaves them null, not dangling. The parts go before the fetch, which may replace the
    // pixels under them.
    screens.overviewSurface = screens.modeSurface = nullptr;
    joined.overviewPart.reset();
    joined.modePart.reset();
    SDL_Surface* frame = SDL_GetWindowSurface(window);
    if (!frame) return false;
    SDL_FillRect(frame, nullptr, 0);
    joined.overviewPart = partOf(frame, {0, 0}, {kVramWidth, kVramHeight});
    joined.modePart = partOf(frame, joined.modeAt, modeSize);
    if (!joined.overviewPart || !joined.modePart) return false;
    screens.overviewSurface = joined.overviewPart.get();
    screens.modeSurface = joined.modePart.get();
    screens.overviewCopies = planSurfaceCopies(screens.pixelLoops, screens.overviewSurface);
    screens.modeCopies = planSurfaceCopies(screens.pixelLoops, screens.modeSurface);
    return true;
}

bool allocateImageBuffers(Screens& screens) {
    screens.vramBuffer.reset(static_cast<Uint8*>(std::calloc(kVramBytes, 1)));
    screens.rgb24Buffer.reset(static_cast<Uint8*>(std::calloc(kRgb24Bytes, 1)));
    return screens.vramBuffer && screens.rgb24Buffer;
}

// The second surface is not tried when the first fails.
bool makeIndexSurfaces(Screens& screens, const WordRect& selection) {
    return recreateIndexSurface(screens, ViewMode::Bpp8, selection) &&
           recreateIndexSurface(screens, ViewMode::Bpp4, selection);
}

// The buffer is used in place and must outlive the surface. The alpha mask of 0 makes the surface
// opaque, so SDL does not turn blending on for it, which the direct copy loops require.
static SurfaceHandle surfaceOver(Uint8* buffer, int width, int pitch, const SourceFormat& format) {
    return SurfaceHandle(SDL_CreateRGBSurfaceFrom(buffer, width, kVramHeight,
                                                  8 * format.bytesPerPixel, pitch, format.rmask,
                                                  format.gmask, format.bmask, 0));
}

bool layVramSurface(Screens& screens) {
    screens.vramSurface =
        surfaceOver(screens.vramBuffer.get(), kVramWidth, kVramRowBytes, kVram15Source);
    return screens.vramSurface != nullptr;
}

bool convertRgb24View(Screens& screens) {
    // Reads the whole VRAM buffer, so the dump must be in it, and both buffers allocated, before
    // this call.
    screens.pixelLoops.convertRgb24Pixels(screens.vramBuffer.get(), screens.rgb24Buffer.get());
    screens.rgb24Surface =
        surfaceOver(screens.rgb24Buffer.get(), kRgb24Width, kRgb24Pitch, kRgb24Source);
    return screens.rgb24Surface != nullptr;
}

void freeImageSurfaces(Screens& screens) {
    screens.vramSurface.reset();
    screens.rgb24Surface.reset();
}

void freeScreens(Screens& screens) {
    // These surfaces point into the image buffers, so they go first and the buffers last.
    // Resetting an empty handle does nothing, so this also works after a start-up that stopped
    // halfway.
    freeImageSurfaces(screens);
    screens.index4Surface.reset();
    screens.index8Surface.reset();
    // Window surfaces belong to their windows; the parts of one go before it.
    screens.modeSurface = screens.overviewSurface = nullptr;
    screens.joined.overviewPart.reset();
    screens.joined.modePart.reset();
    screens.modeWindow.reset();
    screens.overviewWindow.reset();
    screens.vramBuffer.reset();
    screens.rgb24Buffer.reset();
}

bool fetchWindowSurface(const Screens& screens, SDL_Window* window, SDL_Surface*& surface,
                        SurfaceCopyPlan& copies) {
    surface = SDL_GetWindowSurface(window);
    copies = planSurfaceCopies(screens.pixelLoops, surface);
    return surface != nullptr;
}

bool fetchOverviewSurface(Screens& screens) {
    // This lays both parts anew and blackens the whole frame, so the Mode viewer's picture has to
    // be painted again as well.
    if (screens.joined.on) return layJoinedParts(screens, screens.joined.modeSize);
    return fetchWindowSurface(screens, screens.overviewWindow.get(), screens.overviewSurface,
                              screens.overviewCopies);
}

void clearOutsidePicture(SDL_Surface* surface, SDL_Point picture) {
    if (surface->w > picture.x) {
        SDL_Rect right = {picture.x, 0, surface->w - picture.x, surface->h};
        SDL_FillRect(surface, &right, 0);
    }
    if (surface->h > picture.y) {
        // The strip below stops at the picture's right edge, as the right strip already covers the
        // full height. For a surface of 1200 x 700 and a picture of 1000 x 500, the strips are 200
        // x 700 and 1000 x 200.
        SDL_Rect below = {0, picture.y, surface->w < picture.x ? surface->w : picture.x,
                          surface->h - picture.y};
        SDL_FillRect(surface, &below, 0);
    }
}

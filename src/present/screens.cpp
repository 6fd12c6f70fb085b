// The screens' life: the windows taken, the buffers and surfaces made, the surfaces over the
// buffers laid anew on every load, and everything freed.
#include "present/screens.h"

#include "present/mode_view.h"

bool takeOverview(Screens& screens, SDL_Window* window) {
    screens.pixelLoops = choosePixelLoops(kernelLevelToRun());
    screens.overviewWindow.reset(window);
    return window && fetchOverviewSurface(screens);
}

bool takeModeViewer(Screens& screens, SDL_Window* window, bool resizeOnViewChangeOnly) {
    screens.modeWindow.reset(window);
    screens.resizeOnViewChangeOnly = resizeOnViewChangeOnly;
    screens.modeSizeAsked = {kVramWidth, kVramHeight};
    return window && fetchWindowSurface(screens, window, screens.modeSurface, screens.modeCopies);
}

bool allocateImageBuffers(Screens& screens) {
    screens.vramBuffer.reset(static_cast<Uint8*>(std::calloc(kVramBytes, 1)));
    screens.rgb24Buffer.reset(static_cast<Uint8*>(std::calloc(kRgb24Bytes, 1)));
    return screens.vramBuffer && screens.rgb24Buffer;
}

bool makeIndexSurfaces(Screens& screens, const WordRect& selection) {
    return recreateIndexSurface(screens, ViewMode::Bpp8, selection) &&
           recreateIndexSurface(screens, ViewMode::Bpp4, selection);
}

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
    freeImageSurfaces(screens);
    screens.index4Surface.reset();
    screens.index8Surface.reset();
    // Window surfaces belong to their windows.
    screens.modeSurface = screens.overviewSurface = nullptr;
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
    return fetchWindowSurface(screens, screens.overviewWindow.get(), screens.overviewSurface,
                              screens.overviewCopies);
}

void clearOutsidePicture(SDL_Surface* surface, SDL_Point picture) {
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

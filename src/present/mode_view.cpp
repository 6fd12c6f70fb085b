// Mode view renderer: the indexed surfaces and the Mode viewer sized for the view, the selection
// unpacked into them, and the whole images copied.
#include "present/mode_view.h"

#include "pixels/pixel_loops.h"
#include "present/palette.h"

SDL_Point modeViewSize(ViewMode mode, const WordRect& selection) {
    switch (mode) {
        case ViewMode::Bpp4: return {4 * selection.w, selection.h};
        case ViewMode::Bpp8: return {2 * selection.w, selection.h};
        case ViewMode::Bpp24: return {kRgb24Width, kVramHeight};
        case ViewMode::Bpp15: break;
    }
    return {kVramWidth, kVramHeight};
}

SDL_Surface* indexSurfaceFor(const Screens& screens, ViewMode mode) {
    if (mode == ViewMode::Bpp4) return screens.index4Surface.get();
    if (mode == ViewMode::Bpp8) return screens.index8Surface.get();
    return nullptr;
}

bool recreateIndexSurface(Screens& screens, ViewMode mode, const WordRect& selection) {
    SurfaceHandle& surface = mode == ViewMode::Bpp4 ? screens.index4Surface : screens.index8Surface;
    surface.reset();
    SDL_Point size = modeViewSize(mode, selection);
    surface.reset(SDL_CreateRGBSurface(0, size.x, size.y, 8, 0, 0, 0, 0));
    return surface != nullptr;
}

static void resizeWindow(Screens& screens, SDL_Point size) {
    int w = 0, h = 0;
    SDL_GetWindowSize(screens.modeWindow.get(), &w, &h);
    if (screens.resizeOnViewChangeOnly) {
        // A size the viewer did not ask for is the compositor's (a tile): it stays.
        if (w != screens.modeSizeAsked.x || h != screens.modeSizeAsked.y) return;
        screens.modeSizeAsked = size;
    }
    // Setting an unchanged size would still make SDL throw the window surface away.
    if (w != size.x || h != size.y) SDL_SetWindowSize(screens.modeWindow.get(), size.x, size.y);
}

SDL_Surface* resizeAndFetchSurface(Screens& screens, SDL_Point size) {
    // In one window the redraw laid the parts for this size before drawing either picture.
    if (screens.joined.on) return screens.modeSurface;
    resizeWindow(screens, size);
    SDL_Surface* surface = SDL_GetWindowSurface(screens.modeWindow.get());
    if (surface) clearOutsidePicture(surface, size);
    return surface;
}

bool renderModeView(Screens& screens, const ViewSettings& view, SDL_Surface* indexSurface) {
    const WordRect& sel = view.selection;
    SDL_Surface* windowSurface = resizeAndFetchSurface(screens, modeViewSize(view.viewMode, sel));
    const Uint8* vram = screens.vramBuffer.get();
    // The selection is unpacked straight into both surfaces when the copy is a plain whole
    // one: one pass over it instead of a second one over the indexed surface.
    const IndexPacking packing =
        view.viewMode == ViewMode::Bpp8 ? IndexPacking::Bytes : IndexPacking::Nibbles;
    if (windowSurface &&
        unpackIndexedAndCopy(screens.modeCopies, packing,
                             vram + sel.y * kVramRowBytes + sel.x * 2, kVramRowBytes, 2 * sel.w,
                             sel.h, indexSurface, windowSurface)) {
        return true;
    }
    Uint8* pixels = static_cast<Uint8*>(indexSurface->pixels);
    const SDL_Rect area = {sel.x, sel.y, sel.w, sel.h};
    if (view.viewMode == ViewMode::Bpp8) {
        decodeIndexed8(vram, area, pixels, indexSurface->pitch);
    } else {
        decodeIndexed4(vram, area, pixels, indexSurface->pitch);
    }
    if (!windowSurface) return false;
    copySurface(screens.modeCopies, indexSurface, nullptr, windowSurface, nullptr);
    return true;
}

bool redrawModeViewer(Screens& screens, const ViewSettings& view) {
    if (isIndexedView(view.viewMode)) {
        SDL_Surface* surface = indexSurfaceFor(screens, view.viewMode);
        buildPalette(screens.vramBuffer.get(), view, surface);
        return renderModeView(screens, view, surface);
    }
    // A whole-image view's size never changes, so this resizes only on a switch into it.
    const SDL_Point size = modeViewSize(view.viewMode, view.selection);
    if (!screens.joined.on) {
        resizeWindow(screens, size);
        if (!fetchWindowSurface(screens, screens.modeWindow.get(), screens.modeSurface,
                                screens.modeCopies)) {
            return false;
        }
        clearOutsidePicture(screens.modeSurface, size);
    }
    SDL_Surface* image =
        view.viewMode == ViewMode::Bpp24 ? screens.rgb24Surface.get() : screens.vramSurface.get();
    copySurface(screens.modeCopies, image, nullptr, screens.modeSurface, nullptr);
    return true;
}

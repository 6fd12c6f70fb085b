// Mode view renderer: the indexed surfaces and the Mode viewer sized for the view, and the
// selection unpacked into them.
#include "present/mode_view.h"

#include "pixels/pixel_loops.h"

SDL_Point modeViewSize(ViewMode mode, const SDL_Rect& selection) {
    switch (mode) {
        case ViewMode::Bpp4: return {4 * selection.w, selection.h};
        case ViewMode::Bpp8: return {2 * selection.w, selection.h};
        case ViewMode::Bpp24: return {kRgb24Width, kVramHeight};
        case ViewMode::Bpp15: break;
    }
    return {kVramWidth, kVramHeight};
}

SDL_Surface* indexSurfaceFor(ViewerState& state, ViewMode mode) {
    if (mode == ViewMode::Bpp4) return state.index4Surface;
    if (mode == ViewMode::Bpp8) return state.index8Surface;
    return nullptr;
}

bool recreateIndexSurface(ViewerState& state, ViewMode mode) {
    SDL_Surface*& surface = mode == ViewMode::Bpp4 ? state.index4Surface : state.index8Surface;
    SDL_FreeSurface(surface);
    SDL_Point size = modeViewSize(mode, state.selection);
    surface = SDL_CreateRGBSurface(0, size.x, size.y, 8, 0, 0, 0, 0);
    if (!surface) {
        failRun(state, std::string("cannot create the indexed surface: ") + SDL_GetError());
        return false;
    }
    return true;
}

SDL_Surface* resizeAndFetchSurface(ViewerState& state, SDL_Window* window, SDL_Point size) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Setting an unchanged size would still make SDL throw the window surface away.
    if (w != size.x || h != size.y) SDL_SetWindowSize(window, size.x, size.y);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) failRun(state, std::string("cannot get the window surface: ") + SDL_GetError());
    return surface;
}

bool renderModeView(ViewerState& state, SDL_Surface* indexSurface) {
    const SDL_Rect& sel = state.selection;
    SDL_Surface* windowSurface =
        resizeAndFetchSurface(state, state.modeWindow, modeViewSize(state.viewMode, sel));
    const Uint8* vram = state.vramBuffer;
    // The selection is unpacked straight into both surfaces when the copy is a plain whole
    // one: one pass over it instead of a second one over the indexed surface.
    const IndexPacking packing =
        state.viewMode == ViewMode::Bpp8 ? IndexPacking::Bytes : IndexPacking::Nibbles;
    if (windowSurface &&
        unpackIndexedAndCopy(state.pixelLoops, packing,
                             vram + sel.y * kVramRowBytes + sel.x * 2, kVramRowBytes, 2 * sel.w,
                             sel.h, indexSurface, windowSurface)) {
        return true;
    }
    Uint8* pixels = static_cast<Uint8*>(indexSurface->pixels);
    if (state.viewMode == ViewMode::Bpp8) {
        decodeIndexed8(vram, sel, pixels, indexSurface->pitch);
    } else {
        decodeIndexed4(vram, sel, pixels, indexSurface->pitch);
    }
    if (!windowSurface) return false;
    copySurface(state.pixelLoops, indexSurface, nullptr, windowSurface, nullptr);
    return true;
}

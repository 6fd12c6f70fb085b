// ViewerState: everything the running viewer holds, owned by runViewer for the whole run.
#pragma once

#include <SDL.h>

#include <string>

// PlayStation VRAM: 512 rows of 1024 little-endian 16-bit words.
constexpr int kVramWidth = 1024;
constexpr int kVramHeight = 512;
constexpr int kVramRowBytes = kVramWidth * 2;
constexpr int kVramBytes = kVramRowBytes * kVramHeight;  // 0x100000

// Packed 24-bit view: 682 whole 3-byte pixels fit in a 2048-byte row (682 * 3 = 2046).
constexpr int kRgb24Width = 682;
constexpr int kRgb24Pitch = kRgb24Width * 4;
constexpr int kRgb24Bytes = kRgb24Pitch * kVramHeight;  // 0x155000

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

// Where a CLUT is read, in VRAM words; count is the size of the palette last built (0, 16 or 256).
struct ClutMarker {
    int x;
    int y;
    int count;
};

struct ViewerState {
    // Windows and their surfaces. The overview is window ID 1, the Mode viewer ID 2.
    SDL_Window* overviewWindow = nullptr;
    SDL_Surface* overviewSurface = nullptr;
    SDL_Window* modeWindow = nullptr;
    SDL_Surface* modeSurface = nullptr;  // valid in the 15 and 24 BPP views only

    std::string inputPath;  // chosen once, reopened on every reload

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

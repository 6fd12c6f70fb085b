// Palette builder: CLUT words or grayscale ramps into an indexed surface's palette.
#include "present/palette.h"

#include "pixels/vram_layout.h"

SDL_Color colorFromVramWord(Uint16 word) {
    // Bits 0-4 red, 5-9 green, 10-14 blue; the low three bits stay 0, so 31 gives 248.
    return SDL_Color{static_cast<Uint8>((word & 0x1F) << 3),
                     static_cast<Uint8>(((word >> 5) & 0x1F) << 3),
                     static_cast<Uint8>(((word >> 10) & 0x1F) << 3), 255};
}

int fillPaletteColors(SDL_Color* colors, const Uint8* vram, const ClutMarker& marker,
                      ViewMode mode, bool useClut, bool grayReversed) {
    const int entries = clutWidthFor(mode);
    if (useClut) {
        const Uint8* clut = vram + (marker.y * kVramWidth + marker.x) * 2;
        for (int i = 0; i < entries; ++i) {
            colors[i] = colorFromVramWord(static_cast<Uint16>(clut[2 * i] | clut[2 * i + 1] << 8));
        }
        return entries;
    }
    // The reversed 4 BPP ramp runs 255, 239, ..., 15: it is not the ascending one turned round.
    const int step = mode == ViewMode::Bpp8 ? 1 : 16;
    int value = grayReversed ? 255 : 0;
    for (int i = 0; i < entries; ++i) {
        Uint8 v = static_cast<Uint8>(value);
        colors[i] = SDL_Color{v, v, v, 255};
        value += grayReversed ? -step : step;
    }
    return entries;
}

int buildPalette(const Uint8* vram, const ViewSettings& view, SDL_Surface* indexSurface) {
    SDL_Color colors[256];
    const int entries = fillPaletteColors(colors, vram, view.clutMarker, view.viewMode,
                                          view.useClut, view.grayReversed);
    SDL_SetPaletteColors(indexSurface->format->palette, colors, 0, entries);
    return entries;
}

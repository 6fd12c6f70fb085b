// The drop wait's hint: a few lines in the bitmap font, centred on a black overview.
#include "present/drop_hint.h"

#include "present/bitmap_font.h"

const HintLine kDropHint[kDropHintLines] = {
    {"Drop a VRAM dump on this window", 3},
    {"", 1},
    {"a raw dump, an ePSXe save state or a no$psx snapshot,", 2},
    {"each as it is or gzip-compressed, or a save state of", 2},
    {"RetroArch, Mednafen, DuckStation or PCSX-Redux", 2},
    {"", 2},
    {"Escape quits", 2},
};

void drawDropHint(SDL_Surface* surface) {
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    int height = 0;
    for (const HintLine& line : kDropHint) height += kLineAdvance * line.scale;
    // The last line's spacing below it is not part of the block.
    height -= (kLineAdvance - kGlyphHeight) * kDropHint[kDropHintLines - 1].scale;
    const Uint32 title = SDL_MapRGB(surface->format, 255, 255, 255);
    const Uint32 body = SDL_MapRGB(surface->format, 176, 176, 176);
    int y = (surface->h - height) / 2;
    for (int i = 0; i < kDropHintLines; ++i) {
        const HintLine& line = kDropHint[i];
        const int x = (surface->w - textWidth(line.text, line.scale)) / 2;
        drawText(surface, x, y, line.text, i == 0 ? title : body, line.scale);
        y += kLineAdvance * line.scale;
    }
}

// 24-bit view conversion: one 4-byte read and one 4-byte write per pixel.
#include "vram/rgb24.h"

#include <cstring>

void convertRgb24Pixels(const Uint8* vram, Uint8* rgb24) {
    for (int row = 0; row < kVramHeight; ++row) {
        const Uint8* source = vram + row * kVramRowBytes;
        Uint8* target = rgb24 + row * kRgb24Pitch;
        // The last pixel's read ends at the row's byte 2046, so no read leaves its row.
        for (int i = 0; i < kRgb24Width; ++i) std::memcpy(target + 4 * i, source + 3 * i, 4);
    }
}

bool convertRgb24(ViewerState& state) {
    convertRgb24Pixels(state.vramBuffer, state.rgb24Buffer);
    state.rgb24Surface = SDL_CreateRGBSurfaceFrom(state.rgb24Buffer, kRgb24Width, kVramHeight, 32,
                                                  kRgb24Pitch, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                                  0);
    if (!state.rgb24Surface) {
        failRun(state, std::string("cannot create the 24-bit view surface: ") + SDL_GetError());
        return false;
    }
    return true;
}

// 24-bit view conversion: every pixel is the four bytes at its 3-byte position in the row.
#include "vram/rgb24.h"

#include <cstring>

// Pixels i and i + 1 from one 8-byte read at pixel i: bytes 0-3 are the first, bytes 3-6 the
// second (the host is little-endian, as everywhere in the viewer).
static Uint64 twoPixelsAt(const Uint8* bytes) {
    Uint64 eight;
    std::memcpy(&eight, bytes, 8);
    return (eight & 0xFFFFFFFFu) | (eight << 8 & 0xFFFFFFFF00000000u);
}

void convertRgb24Pixels(const Uint8* vram, Uint8* rgb24) {
    // Four pixels take two reads, the second ending 13 bytes after the first pixel; groups stop
    // at pixel 680, so every read ends by byte 2041 of its row.
    constexpr int kGrouped = 680;
    for (int row = 0; row < kVramHeight; ++row) {
        const Uint8* source = vram + row * kVramRowBytes;
        Uint8* target = rgb24 + row * kRgb24Pitch;
        int i = 0;
        for (; i < kGrouped; i += 4) {
            const Uint64 first = twoPixelsAt(source + 3 * i);
            const Uint64 second = twoPixelsAt(source + 3 * i + 6);
            std::memcpy(target + 4 * i, &first, 8);
            std::memcpy(target + 4 * i + 8, &second, 8);
        }
        // The last pixel's read ends at the row's byte 2046, so no read leaves its row.
        for (; i < kRgb24Width; ++i) std::memcpy(target + 4 * i, source + 3 * i, 4);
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

// The tests' own model of the colours the viewer shows, written from the pixel formats rather
// than from the viewer's code: 0xRRGGBB values.
#pragma once

#include <SDL.h>

#include <vector>

inline Uint32 rgb(int r, int g, int b) {
    return static_cast<Uint32>(r) << 16 | static_cast<Uint32>(g) << 8 | static_cast<Uint32>(b);
}

// A 5-bit component widened to 8 bits the way SDL's 16-to-32-bit copy does it (SDL 2.26): scaled
// to 0..255 and rounded down (8 gives 65, 28 gives 230), not the bit-replicating
// (v << 3) | (v >> 2).
inline Uint32 widen5(Uint32 component) {
    return component * 255 / 31;
}

// A VRAM word as 15-bit colour on the overview and in the 15 BPP view: each component widened.
inline Uint32 shown15(Uint16 word) {
    return rgb(static_cast<int>(widen5(word & 0x1Fu)), static_cast<int>(widen5(word >> 5 & 0x1Fu)),
               static_cast<int>(widen5(word >> 10 & 0x1Fu)));
}

// A VRAM word as a CLUT colour: each 5-bit component shifted left by 3.
inline Uint32 clutColor(Uint16 word) {
    return rgb((word & 31) << 3, (word >> 5 & 31) << 3, (word >> 10 & 31) << 3);
}

// The word at (x, y) of a 1 MiB VRAM image.
inline Uint16 wordOf(const std::vector<Uint8>& vram, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)) * 2;
    return static_cast<Uint16>(vram.at(at) | vram.at(at + 1) << 8);
}

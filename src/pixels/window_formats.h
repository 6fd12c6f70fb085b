// Inside the pixel layer only: what each window format the loops write looks like. Every loop
// has one body, instantiated for each format here; another format is another struct below, one
// more WindowFormat, its member in IndexTable and one more line in forEachWindowFormat.
#pragma once

#include "pixels/pixel_loops.h"

// For the members that every loop must have inlined, its vector forms included.
#if defined(__GNUC__) || defined(__clang__)
#define VRAMVIEW_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define VRAMVIEW_ALWAYS_INLINE inline
#endif

// 32-bit XRGB: red in bits 16-23, green 8-15, blue 0-7; the top byte under no mask.
struct Xrgb8888 {
    using Pixel = Uint32;
    using PixelPair = Uint64;  // two pixels side by side, as they lie in memory
    static constexpr WindowFormat kFormat = WindowFormat::Xrgb8888;
    static constexpr Pixel (IndexTable::*kTable)[256] = &IndexTable::xrgb8888;
    static constexpr Uint32 kMasks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};  // red, green, blue
    // 8-bit components; written on 16-bit values so that vectorised loops keep to 16-bit lanes.
    static VRAMVIEW_ALWAYS_INLINE Pixel pack(Uint16 r, Uint16 g, Uint16 b) {
        return Uint32{r} << 16 | static_cast<Uint16>(g << 8 | b);
    }
    // A packed 24-bit pixel: red and blue change places and, like SDL's own copy, the target
    // keeps its top byte.
    static VRAMVIEW_ALWAYS_INLINE Pixel fromRgb24(Uint32 p, Pixel old) {
        return (old & 0xFF000000u) | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
};

// 16-bit RGB565: red in bits 11-15, green 5-10, blue 0-4; each component the top bits of its
// 8-bit value, as SDL cuts it.
struct Rgb565 {
    using Pixel = Uint16;
    using PixelPair = Uint32;
    static constexpr WindowFormat kFormat = WindowFormat::Rgb565;
    static constexpr Pixel (IndexTable::*kTable)[256] = &IndexTable::rgb565;
    static constexpr Uint32 kMasks[3] = {0xF800, 0x07E0, 0x001F};
    static VRAMVIEW_ALWAYS_INLINE Pixel pack(Uint16 r, Uint16 g, Uint16 b) {
        return static_cast<Uint16>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    }
    // The top 5, 6 and 5 bits of red (bits 0-7), green (8-15) and blue (16-23).
    static VRAMVIEW_ALWAYS_INLINE Pixel fromRgb24(Uint32 p, Pixel) {
        return static_cast<Uint16>((p & 0xF8u) << 8 | (p >> 5 & 0x7E0u) | (p >> 19 & 0x1Fu));
    }
};

// True when a surface format is the window format: its pixel size and masks, no alpha.
template <typename Format>
bool isWindowFormat(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == sizeof(typename Format::Pixel) && f->Rmask == Format::kMasks[0] &&
           f->Gmask == Format::kMasks[1] && f->Bmask == Format::kMasks[2] && f->Amask == 0;
}

// The entries of an index table in the window format.
template <typename Format>
typename Format::Pixel* entriesOf(IndexTable& table) {
    return table.*Format::kTable;
}
template <typename Format>
const typename Format::Pixel* entriesOf(const IndexTable& table) {
    return table.*Format::kTable;
}

// Calls visit(Format{}) for every window format.
template <typename Visit>
void forEachWindowFormat(Visit&& visit) {
    visit(Xrgb8888{});
    visit(Rgb565{});
}

// The row of a table that belongs to a format.
template <typename Format>
WindowLoops& loopsInto(PixelLoops& loops) {
    return loops.into[static_cast<int>(Format::kFormat)];
}

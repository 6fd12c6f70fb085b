// Row copies into 32-bit XRGB and 16-bit RGB565: the 15-bit VRAM image and the packed 24-bit
// view, written once and built for the baseline instruction set and, where the build can, for
// AVX2.
#include "pixels/loop_forms.h"

// A 5-bit component held in bits 9-13 widened to 8 bits as SDL widens it: v * 255 / 31,
// rounded down. (v << 9) * 1053 / 65536 is exactly that for every v below 32, and it is one
// 16-bit high multiply, so the loops below run on 16-bit vector lanes.
SDL_FORCE_INLINE Uint16 widenComponentAt9(Uint16 shifted) {
    return static_cast<Uint16>((Uint32{shifted} * 1053u) >> 16);
}

Uint16 widenComponent5(Uint16 v) {
    return widenComponentAt9(static_cast<Uint16>(v << 9));
}

// One 15-bit word (red bits 0-4, green 5-9, blue 10-14, bit 15 ignored) as an XRGB pixel.
SDL_FORCE_INLINE Uint32 xrgbOfWord(Uint16 word) {
    // Each component is moved to bits 9-13 and cut back to 16 bits before it is masked, so the
    // compiler keeps to 16-bit lanes.
    const Uint16 redAt9 = static_cast<Uint16>(word << 9);
    const Uint16 greenAt9 = static_cast<Uint16>(word << 4);
    const Uint16 blueAt9 = static_cast<Uint16>(word >> 1);
    const Uint16 r = widenComponentAt9(static_cast<Uint16>(redAt9 & 0x3E00));
    const Uint16 g = widenComponentAt9(static_cast<Uint16>(greenAt9 & 0x3E00));
    const Uint16 b = widenComponentAt9(static_cast<Uint16>(blueAt9 & 0x3E00));
    return Uint32{r} << 16 | static_cast<Uint16>(g << 8 | b);
}

Uint16 packRgb565(Uint8 r, Uint8 g, Uint8 b) {
    return static_cast<Uint16>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

// One 15-bit word as an RGB565 pixel: SDL widens each component to 8 bits and then drops the
// low bits, which for green is not the same as doubling it (16 gives 131, so 32, not 33).
SDL_FORCE_INLINE Uint16 rgb565OfWord(Uint16 word) {
    const Uint16 r = widenComponentAt9(static_cast<Uint16>(static_cast<Uint16>(word << 9) & 0x3E00));
    const Uint16 g = widenComponentAt9(static_cast<Uint16>(static_cast<Uint16>(word << 4) & 0x3E00));
    const Uint16 b = widenComponentAt9(static_cast<Uint16>(static_cast<Uint16>(word >> 1) & 0x3E00));
    return static_cast<Uint16>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

SDL_FORCE_INLINE void copyVram15RowTo565(const Uint16* __restrict in, Uint16* __restrict out,
                                         int width) {
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        for (int j = 0; j < 16; ++j) out[i + j] = rgb565OfWord(in[i + j]);
    }
    for (; i < width; ++i) out[i] = rgb565OfWord(in[i]);
}

// The top 5, 6 and 5 bits of red (bits 0-7), green (8-15) and blue (16-23).
SDL_FORCE_INLINE void copyRgb24RowTo565(const Uint32* __restrict in, Uint16* __restrict out,
                                        int width) {
    for (int i = 0; i < width; ++i) {
        const Uint32 p = in[i];
        out[i] = static_cast<Uint16>((p & 0xF8u) << 8 | (p >> 5 & 0x7E0u) | (p >> 19 & 0x1Fu));
    }
}

SDL_FORCE_INLINE void copyVram15Row(const Uint16* __restrict in, Uint32* __restrict out, int width) {
    int i = 0;
    // Blocks of a fixed count let the compiler vectorise at -O2 as well.
    for (; i + 16 <= width; i += 16) {
        for (int j = 0; j < 16; ++j) out[i + j] = xrgbOfWord(in[i + j]);
    }
    for (; i < width; ++i) out[i] = xrgbOfWord(in[i]);
}

// Red and blue change places; like SDL's own copy, the target keeps its top byte.
SDL_FORCE_INLINE void copyRgb24Row(const Uint32* __restrict in, Uint32* __restrict out, int width) {
    for (int i = 0; i < width; ++i) {
        const Uint32 p = in[i];
        out[i] = (out[i] & 0xFF000000u) | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
}

SDL_FORCE_INLINE void copyVram15RowsInline(const Uint8* source, int sourcePitch, Uint8* target,
                                           int targetPitch, int width, int rows) {
    for (int row = 0; row < rows; ++row) {
        copyVram15Row(reinterpret_cast<const Uint16*>(source + row * sourcePitch),
                      reinterpret_cast<Uint32*>(target + row * targetPitch), width);
    }
}

SDL_FORCE_INLINE void copyRgb24RowsInline(const Uint8* source, int sourcePitch, Uint8* target,
                                          int targetPitch, int width, int rows) {
    for (int row = 0; row < rows; ++row) {
        copyRgb24Row(reinterpret_cast<const Uint32*>(source + row * sourcePitch),
                     reinterpret_cast<Uint32*>(target + row * targetPitch), width);
    }
}

SDL_FORCE_INLINE void copyVram15RowsTo565Inline(const Uint8* source, int sourcePitch,
                                                Uint8* target, int targetPitch, int width,
                                                int rows) {
    for (int row = 0; row < rows; ++row) {
        copyVram15RowTo565(reinterpret_cast<const Uint16*>(source + row * sourcePitch),
                           reinterpret_cast<Uint16*>(target + row * targetPitch), width);
    }
}

SDL_FORCE_INLINE void copyRgb24RowsTo565Inline(const Uint8* source, int sourcePitch,
                                               Uint8* target, int targetPitch, int width,
                                               int rows) {
    for (int row = 0; row < rows; ++row) {
        copyRgb24RowTo565(reinterpret_cast<const Uint32*>(source + row * sourcePitch),
                          reinterpret_cast<Uint16*>(target + row * targetPitch), width);
    }
}

void copyVram15RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                            int width, int rows) {
    copyVram15RowsInline(source, sourcePitch, target, targetPitch, width, rows);
}

void copyRgb24RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                           int width, int rows) {
    copyRgb24RowsInline(source, sourcePitch, target, targetPitch, width, rows);
}

void copyVram15RowsTo565Portable(const Uint8* source, int sourcePitch, Uint8* target,
                                 int targetPitch, int width, int rows) {
    copyVram15RowsTo565Inline(source, sourcePitch, target, targetPitch, width, rows);
}

void copyRgb24RowsTo565Portable(const Uint8* source, int sourcePitch, Uint8* target,
                                int targetPitch, int width, int rows) {
    copyRgb24RowsTo565Inline(source, sourcePitch, target, targetPitch, width, rows);
}

#if VRAMVIEW_WIDE_KERNELS
// The same loops where the compiler's vectors are twice as wide.
__attribute__((target("avx2"))) void copyVram15RowsAvx2(const Uint8* source, int sourcePitch,
                                                        Uint8* target, int targetPitch, int width,
                                                        int rows) {
    copyVram15RowsInline(source, sourcePitch, target, targetPitch, width, rows);
}

__attribute__((target("avx2"))) void copyRgb24RowsAvx2(const Uint8* source, int sourcePitch,
                                                       Uint8* target, int targetPitch, int width,
                                                       int rows) {
    copyRgb24RowsInline(source, sourcePitch, target, targetPitch, width, rows);
}

__attribute__((target("avx2"))) void copyVram15RowsTo565Avx2(const Uint8* source,
                                                             int sourcePitch, Uint8* target,
                                                             int targetPitch, int width,
                                                             int rows) {
    copyVram15RowsTo565Inline(source, sourcePitch, target, targetPitch, width, rows);
}

__attribute__((target("avx2"))) void copyRgb24RowsTo565Avx2(const Uint8* source, int sourcePitch,
                                                            Uint8* target, int targetPitch,
                                                            int width, int rows) {
    copyRgb24RowsTo565Inline(source, sourcePitch, target, targetPitch, width, rows);
}
#endif

// Row copies into every window format: the 15-bit VRAM image and the packed 24-bit view, one
// body each, built for the baseline instruction set and, where the build can, for AVX2.
#include "pixels/loop_forms.h"
#include "pixels/window_formats.h"

// A 5-bit component held in bits 9-13 widened to 8 bits as SDL widens it: v * 255 / 31,
// rounded down. (v << 9) * 1053 / 65536 is exactly that for every v below 32, and it is one
// 16-bit high multiply, so the loops below run on 16-bit vector lanes.
SDL_FORCE_INLINE Uint16 widenComponentAt9(Uint16 shifted) {
    return static_cast<Uint16>((Uint32{shifted} * 1053u) >> 16);
}

Uint16 widenComponent5(Uint16 v) {
    return widenComponentAt9(static_cast<Uint16>(v << 9));
}

Uint16 packRgb565(Uint8 r, Uint8 g, Uint8 b) {
    return Rgb565::pack(r, g, b);
}

// One 15-bit word (red bits 0-4, green 5-9, blue 10-14, bit 15 ignored) as a pixel: SDL widens
// each component to 8 bits and the format then takes what it keeps of them (for RGB565 green
// that is not the same as doubling it: 16 gives 131, so 32, not 33).
template <typename Format>
SDL_FORCE_INLINE typename Format::Pixel pixelOfWord(Uint16 word) {
    // Each component is moved to bits 9-13 and cut back to 16 bits before it is masked, so the
    // compiler keeps to 16-bit lanes.
    const Uint16 redAt9 = static_cast<Uint16>(word << 9);
    const Uint16 greenAt9 = static_cast<Uint16>(word << 4);
    const Uint16 blueAt9 = static_cast<Uint16>(word >> 1);
    return Format::pack(widenComponentAt9(static_cast<Uint16>(redAt9 & 0x3E00)),
                        widenComponentAt9(static_cast<Uint16>(greenAt9 & 0x3E00)),
                        widenComponentAt9(static_cast<Uint16>(blueAt9 & 0x3E00)));
}

template <typename Format>
SDL_FORCE_INLINE void copyVram15Row(const Uint16* __restrict in,
                                    typename Format::Pixel* __restrict out, int width) {
    int i = 0;
    // Blocks of a fixed count let the compiler vectorise at -O2 as well.
    for (; i + 16 <= width; i += 16) {
        for (int j = 0; j < 16; ++j) out[i + j] = pixelOfWord<Format>(in[i + j]);
    }
    for (; i < width; ++i) out[i] = pixelOfWord<Format>(in[i]);
}

template <typename Format>
SDL_FORCE_INLINE void copyRgb24Row(const Uint32* __restrict in,
                                   typename Format::Pixel* __restrict out, int width) {
    for (int i = 0; i < width; ++i) out[i] = Format::fromRgb24(in[i], out[i]);
}

// A copy of whole rows, each by the row loop copyRow from pixels In to pixels Out.
template <typename In, typename Out, void (*copyRow)(const In*, Out*, int)>
SDL_FORCE_INLINE void copyRowsInline(const Uint8* source, int sourcePitch, Uint8* target,
                                     int targetPitch, int width, int rows) {
    for (int row = 0; row < rows; ++row) {
        copyRow(reinterpret_cast<const In*>(source + row * sourcePitch),
                reinterpret_cast<Out*>(target + row * targetPitch), width);
    }
}

template <typename Format>
void copyVram15RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                            int width, int rows) {
    copyRowsInline<Uint16, typename Format::Pixel, copyVram15Row<Format>>(
        source, sourcePitch, target, targetPitch, width, rows);
}

template <typename Format>
void copyRgb24RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                           int width, int rows) {
    copyRowsInline<Uint32, typename Format::Pixel, copyRgb24Row<Format>>(
        source, sourcePitch, target, targetPitch, width, rows);
}

#if VRAMVIEW_WIDE_KERNELS
// The same loops where the compiler's vectors are twice as wide.
template <typename Format>
__attribute__((target("avx2"))) void copyVram15RowsAvx2(const Uint8* source, int sourcePitch,
                                                        Uint8* target, int targetPitch,
                                                        int width, int rows) {
    copyRowsInline<Uint16, typename Format::Pixel, copyVram15Row<Format>>(
        source, sourcePitch, target, targetPitch, width, rows);
}

template <typename Format>
__attribute__((target("avx2"))) void copyRgb24RowsAvx2(const Uint8* source, int sourcePitch,
                                                       Uint8* target, int targetPitch, int width,
                                                       int rows) {
    copyRowsInline<Uint32, typename Format::Pixel, copyRgb24Row<Format>>(
        source, sourcePitch, target, targetPitch, width, rows);
}
#endif

// The forms of every window format, for the table of loops.
template void copyVram15RowsPortable<Xrgb8888>(const Uint8*, int, Uint8*, int, int, int);
template void copyVram15RowsPortable<Rgb565>(const Uint8*, int, Uint8*, int, int, int);
template void copyRgb24RowsPortable<Xrgb8888>(const Uint8*, int, Uint8*, int, int, int);
template void copyRgb24RowsPortable<Rgb565>(const Uint8*, int, Uint8*, int, int, int);
#if VRAMVIEW_WIDE_KERNELS
template void copyVram15RowsAvx2<Xrgb8888>(const Uint8*, int, Uint8*, int, int, int);
template void copyVram15RowsAvx2<Rgb565>(const Uint8*, int, Uint8*, int, int, int);
template void copyRgb24RowsAvx2<Xrgb8888>(const Uint8*, int, Uint8*, int, int, int);
template void copyRgb24RowsAvx2<Rgb565>(const Uint8*, int, Uint8*, int, int, int);
#endif


// Surface copies into a 32-bit XRGB window surface without SDL's general blitter: the viewer's
// three sources get a direct loop, every other case goes to SDL_BlitSurface. The indexed views
// can also unpack their selection and copy it in one pass. Where the CPU has them, the loops
// run on SSSE3, AVX2 or AVX-512 VBMI; the portable loops are kept for every other CPU.
#include "present/surface_copy.h"

#include <cstring>

#if VRAMVIEW_X86_KERNELS
#include <immintrin.h>
#endif

PixelKernels availablePixelKernels() {
#if VRAMVIEW_X86_KERNELS
    if (!__builtin_cpu_supports("ssse3")) return PixelKernels::Portable;
#if VRAMVIEW_WIDE_KERNELS
    if (!__builtin_cpu_supports("avx2")) return PixelKernels::Ssse3;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
        return PixelKernels::Avx512Vbmi;
    }
    return PixelKernels::Avx2;
#endif
    return PixelKernels::Ssse3;
#else
    return PixelKernels::Portable;
#endif
}

// A 5-bit component held in bits 9-13 widened to 8 bits as SDL widens it: v * 255 / 31,
// rounded down. (v << 9) * 1053 / 65536 is exactly that for every v below 32, and it is one
// 16-bit high multiply, so the loops below run on 16-bit vector lanes.
SDL_FORCE_INLINE Uint16 widenComponentAt9(Uint16 shifted) {
    return static_cast<Uint16>((Uint32{shifted} * 1053u) >> 16);
}

Uint16 widenComponent5(Uint16 v) {
    return widenComponentAt9(static_cast<Uint16>(v << 9));
}

// The clipping of SDL_BlitSurface: the source rectangle (whole source when null) is cut to the
// source, the target position (0, 0 when null) moves with it, and the result is cut to the
// target's clip rectangle. Sets both areas; false when nothing is left to copy.
static bool clipSurfaceCopy(const SDL_Surface* source, const SDL_Rect* sourceRect,
                            const SDL_Surface* target, SDL_Rect& sourceArea,
                            SDL_Rect& targetArea) {
    int sx = 0, sy = 0, w = source->w, h = source->h;
    if (sourceRect) {
        sx = sourceRect->x;
        w = sourceRect->w;
        if (sx < 0) {
            w += sx;
            targetArea.x -= sx;
            sx = 0;
        }
        if (source->w - sx < w) w = source->w - sx;
        sy = sourceRect->y;
        h = sourceRect->h;
        if (sy < 0) {
            h += sy;
            targetArea.y -= sy;
            sy = 0;
        }
        if (source->h - sy < h) h = source->h - sy;
    }
    const SDL_Rect& clip = target->clip_rect;
    int d = clip.x - targetArea.x;
    if (d > 0) {
        w -= d;
        targetArea.x += d;
        sx += d;
    }
    d = targetArea.x + w - clip.x - clip.w;
    if (d > 0) w -= d;
    d = clip.y - targetArea.y;
    if (d > 0) {
        h -= d;
        targetArea.y += d;
        sy += d;
    }
    d = targetArea.y + h - clip.y - clip.h;
    if (d > 0) h -= d;
    if (w <= 0 || h <= 0) {
        targetArea.w = targetArea.h = 0;
        return false;
    }
    sourceArea = {sx, sy, w, h};
    targetArea.w = w;
    targetArea.h = h;
    return true;
}

// True when SDL would copy the source's colours unchanged: no blending, no colour key, no
// colour modulation, and neither surface locked or run-length encoded.
static bool isPlainCopy(SDL_Surface* source, SDL_Surface* target) {
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 r = 0, g = 0, b = 0;
    return !source->locked && !target->locked && !SDL_MUSTLOCK(source) && !SDL_MUSTLOCK(target) &&
           SDL_GetSurfaceBlendMode(source, &blend) == 0 && blend == SDL_BLENDMODE_NONE &&
           !SDL_HasColorKey(source) && SDL_GetSurfaceColorMod(source, &r, &g, &b) == 0 &&
           r == 255 && g == 255 && b == 255;
}

// The window surface of X11 at depth 24, of Windows and of the offscreen driver: 32-bit XRGB.
static bool isDirectTarget(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 &&
           f->Bmask == 0x000000FF && f->Amask == 0;
}

static bool isVram15Source(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 2 && f->Rmask == 0x001F && f->Gmask == 0x03E0 &&
           f->Bmask == 0x7C00 && f->Amask == 0;
}

// The packed 24-bit view: red in the low byte, blue in the third, the top byte under no mask.
static bool isRgb24Source(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x000000FF && f->Gmask == 0x0000FF00 &&
           f->Bmask == 0x00FF0000 && f->Amask == 0;
}

static bool isIndex8Source(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 1 && f->BitsPerPixel == 8 && f->palette != nullptr;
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

SDL_FORCE_INLINE void copyVram15Row(const Uint16* __restrict in, Uint32* __restrict out, int width) {
    int i = 0;
    // Blocks of a fixed count let the compiler vectorise at -O2 as well.
    for (; i + 16 <= width; i += 16) {
        for (int j = 0; j < 16; ++j) out[i + j] = xrgbOfWord(in[i + j]);
    }
    for (; i < width; ++i) out[i] = xrgbOfWord(in[i]);
}

static void copyIndex8Row(const Uint8* __restrict in, Uint32* __restrict out, int width,
                          const Uint32* __restrict table) {
    for (int i = 0; i < width; ++i) out[i] = table[in[i]];
}

// Red and blue change places; like SDL's own copy, the target keeps its top byte.
SDL_FORCE_INLINE void copyRgb24Row(const Uint32* __restrict in, Uint32* __restrict out, int width) {
    for (int i = 0; i < width; ++i) {
        const Uint32 p = in[i];
        out[i] = (out[i] & 0xFF000000u) | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
}

static const Uint8* pixelRow(const SDL_Surface* surface, int y) {
    return static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
}

static Uint8* pixelRow(SDL_Surface* surface, int y) {
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
}

// The two whole-image sources' loops are written once and built twice: as they stand for the
// baseline instruction set, and where the build can for AVX2, where the compiler's vectors are
// twice as wide.
SDL_FORCE_INLINE void copyVram15Rows(const SDL_Surface* source, const SDL_Rect& from,
                                     SDL_Surface* target, const SDL_Rect& to) {
    for (int row = 0; row < from.h; ++row) {
        copyVram15Row(reinterpret_cast<const Uint16*>(pixelRow(source, from.y + row)) + from.x,
                      reinterpret_cast<Uint32*>(pixelRow(target, to.y + row)) + to.x, from.w);
    }
}

SDL_FORCE_INLINE void copyRgb24Rows(const SDL_Surface* source, const SDL_Rect& from,
                                    SDL_Surface* target, const SDL_Rect& to) {
    for (int row = 0; row < from.h; ++row) {
        copyRgb24Row(reinterpret_cast<const Uint32*>(pixelRow(source, from.y + row)) + from.x,
                     reinterpret_cast<Uint32*>(pixelRow(target, to.y + row)) + to.x, from.w);
    }
}

#if VRAMVIEW_WIDE_KERNELS
__attribute__((target("avx2"))) static void copyVram15RowsAvx2(const SDL_Surface* source,
                                                               const SDL_Rect& from,
                                                               SDL_Surface* target,
                                                               const SDL_Rect& to) {
    copyVram15Rows(source, from, target, to);
}

__attribute__((target("avx2"))) static void copyRgb24RowsAvx2(const SDL_Surface* source,
                                                              const SDL_Rect& from,
                                                              SDL_Surface* target,
                                                              const SDL_Rect& to) {
    copyRgb24Rows(source, from, target, to);
}
#endif

static void copyVram15RowsWith(PixelKernels kernels, const SDL_Surface* source,
                               const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to) {
#if VRAMVIEW_WIDE_KERNELS
    if (kernels >= PixelKernels::Avx2) {
        copyVram15RowsAvx2(source, from, target, to);
        return;
    }
#endif
    (void)kernels;
    copyVram15Rows(source, from, target, to);
}

static void copyRgb24RowsWith(PixelKernels kernels, const SDL_Surface* source,
                              const SDL_Rect& from, SDL_Surface* target, const SDL_Rect& to) {
#if VRAMVIEW_WIDE_KERNELS
    if (kernels >= PixelKernels::Avx2) {
        copyRgb24RowsAvx2(source, from, target, to);
        return;
    }
#endif
    (void)kernels;
    copyRgb24Rows(source, from, target, to);
}

// An XRGB pixel for each index through the palette; indices past the palette's colours give 0,
// as in SDL's own table.
static void fillIndexTable(const SDL_Palette* palette, Uint32* table) {
    std::memset(table, 0, 256 * sizeof(Uint32));
    const int colors = palette->ncolors < 256 ? palette->ncolors : 256;
    for (int i = 0; i < colors; ++i) {
        const SDL_Color& c = palette->colors[i];
        table[i] = Uint32{c.r} << 16 | Uint32{c.g} << 8 | Uint32{c.b};
    }
}

static void copyIndex8Rows(const SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target,
                           const SDL_Rect& to) {
    Uint32 table[256];
    fillIndexTable(source->format->palette, table);
    for (int row = 0; row < from.h; ++row) {
        copyIndex8Row(pixelRow(source, from.y + row) + from.x,
                      reinterpret_cast<Uint32*>(pixelRow(target, to.y + row)) + to.x, from.w,
                      table);
    }
}

int copySurfaceWith(PixelKernels kernels, SDL_Surface* source, const SDL_Rect* sourceRect,
                    SDL_Surface* target, SDL_Rect* targetRect) {
    if (!source || !target || !source->pixels || !target->pixels ||
        !isDirectTarget(target->format) || !isPlainCopy(source, target)) {
        return SDL_BlitSurface(source, sourceRect, target, targetRect);
    }
    const SDL_PixelFormat* format = source->format;
    const bool vram15 = isVram15Source(format), rgb24 = isRgb24Source(format);
    if (!vram15 && !rgb24 && !isIndex8Source(format)) {
        return SDL_BlitSurface(source, sourceRect, target, targetRect);
    }
    SDL_Rect whole = {0, 0, target->w, target->h};
    SDL_Rect& to = targetRect ? *targetRect : whole;
    SDL_Rect from;
    if (!clipSurfaceCopy(source, sourceRect, target, from, to)) return 0;
    if (vram15) copyVram15RowsWith(kernels, source, from, target, to);
    else if (rgb24) copyRgb24RowsWith(kernels, source, from, target, to);
    else copyIndex8Rows(source, from, target, to);
    return 0;
}

int copySurface(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* target,
                SDL_Rect* targetRect) {
    return copySurfaceWith(availablePixelKernels(), source, sourceRect, target, targetRect);
}

// Packed 4-bit indices: for each source byte b, the indices b & 15 then b >> 4, and their two
// pixels from pairs[b], the eight bytes that table[b & 15] and table[b >> 4] make in memory.
static void fillNibblePairs(const Uint32* table, Uint64* pairs) {
    for (int b = 0; b < 256; ++b) {
        const Uint32 both[2] = {table[b & 0x0F], table[b >> 4]};
        std::memcpy(&pairs[b], both, 8);
    }
}

static void unpackNibbleRow(const Uint8* __restrict source, int bytes, Uint8* __restrict indices,
                            Uint8* __restrict pixels, const Uint64* __restrict pairs) {
    for (int b = 0; b < bytes; ++b) {
        const Uint8 v = source[b];
        indices[2 * b] = v & 0x0F;
        indices[2 * b + 1] = v >> 4;
        std::memcpy(pixels + 8 * b, &pairs[v], 8);
    }
}

// The rows of an unpack-and-copy: rows of packed indices in, and rows of the indexed surface
// and of the target out, all from their top-left corners.
struct UnpackRows {
    const Uint8* source;
    int sourcePitch;
    int sourceBytes;
    int rows;
    Uint8* indices;
    int indexPitch;
    Uint8* pixels;
    int pixelPitch;
};

static void unpackNibbleRows(const UnpackRows& r, const Uint64* pairs, int fromByte) {
    for (int row = 0; row < r.rows; ++row) {
        unpackNibbleRow(r.source + row * r.sourcePitch + fromByte, r.sourceBytes - fromByte,
                        r.indices + row * r.indexPitch + 2 * fromByte,
                        r.pixels + row * r.pixelPitch + 8 * fromByte, pairs);
    }
}

#if VRAMVIEW_X86_KERNELS
// Sixteen source bytes at a time: their 32 nibbles interleaved into index order, each index
// looked up in four 16-byte tables (one for each byte of the pixel) by a byte shuffle, and the
// four bytes interleaved back into pixels. The bytes after the last whole block go the
// portable way.
__attribute__((target("ssse3"))) static void unpackNibbleRowsSsse3(const UnpackRows& r,
                                                                  const Uint32* table,
                                                                  const Uint64* pairs) {
    Uint8 planes[4][16];
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) planes[c][i] = static_cast<Uint8>(table[i] >> (8 * c));
    }
    const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[0]));
    const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[1]));
    const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[2]));
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[3]));
    const __m128i lowNibbles = _mm_set1_epi8(0x0F);
    const int blocked = r.sourceBytes & ~15;
    for (int row = 0; row < r.rows; ++row) {
        const Uint8* source = r.source + row * r.sourcePitch;
        Uint8* indices = r.indices + row * r.indexPitch;
        Uint8* pixels = r.pixels + row * r.pixelPitch;
        for (int b = 0; b < blocked; b += 16) {
            const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + b));
            const __m128i low = _mm_and_si128(packed, lowNibbles);
            const __m128i high = _mm_and_si128(_mm_srli_epi16(packed, 4), lowNibbles);
            const __m128i halves[2] = {_mm_unpacklo_epi8(low, high), _mm_unpackhi_epi8(low, high)};
            for (int h = 0; h < 2; ++h) {
                const __m128i index = halves[h];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 2 * b + 16 * h), index);
                const __m128i b0 = _mm_shuffle_epi8(blue, index);
                const __m128i b1 = _mm_shuffle_epi8(green, index);
                const __m128i b2 = _mm_shuffle_epi8(red, index);
                const __m128i b3 = _mm_shuffle_epi8(top, index);
                const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
                const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
                __m128i* out = reinterpret_cast<__m128i*>(pixels + 8 * b + 64 * h);
                _mm_storeu_si128(out, _mm_unpacklo_epi16(low01, low23));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low01, low23));
                _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high01, high23));
                _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high01, high23));
            }
        }
    }
    if (blocked < r.sourceBytes) unpackNibbleRows(r, pairs, blocked);
}
#endif

// Packed 8-bit indices: each source byte is its own index.
static void unpackByteRows(const UnpackRows& r, const Uint32* table, int fromByte) {
    for (int row = 0; row < r.rows; ++row) {
        const Uint8* source = r.source + row * r.sourcePitch;
        std::memcpy(r.indices + row * r.indexPitch + fromByte, source + fromByte,
                   r.sourceBytes - fromByte);
        copyIndex8Row(source + fromByte,
                      reinterpret_cast<Uint32*>(r.pixels + row * r.pixelPitch) + fromByte,
                      r.sourceBytes - fromByte, table);
    }
}

#if VRAMVIEW_WIDE_KERNELS
// 64 source bytes at a time, each looked up in four 256-byte tables (one for each byte of the
// pixel) held in registers: two 128-entry byte permutes chosen by the index's top bit. The
// in-lane interleaves that turn the four looked-up bytes back into pixels take bytes 4j to
// 4j + 3 of each 16-byte lane L as pixels 16j + 4L to 16j + 4L + 3, so the indices are first
// put into that order. The bytes after the last whole block go the portable way.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static void unpackByteRowsAvx512Vbmi(
    const UnpackRows& r, const Uint32* table) {
    alignas(64) Uint8 planes[4][256];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 4; ++c) planes[c][i] = static_cast<Uint8>(table[i] >> (8 * c));
    }
    __m512i plane[4][4];
    for (int c = 0; c < 4; ++c) {
        for (int q = 0; q < 4; ++q) plane[c][q] = _mm512_load_si512(planes[c] + 64 * q);
    }
    alignas(64) Uint8 order[64];
    for (int lane = 0; lane < 4; ++lane) {
        for (int j = 0; j < 4; ++j) {
            for (int m = 0; m < 4; ++m) {
                order[16 * lane + 4 * j + m] = static_cast<Uint8>(16 * j + 4 * lane + m);
            }
        }
    }
    const __m512i pixelOrder = _mm512_load_si512(order);
    const int blocked = r.sourceBytes & ~63;
    for (int row = 0; row < r.rows; ++row) {
        const Uint8* source = r.source + row * r.sourcePitch;
        Uint8* indices = r.indices + row * r.indexPitch;
        Uint8* pixels = r.pixels + row * r.pixelPitch;
        for (int b = 0; b < blocked; b += 64) {
            const __m512i index = _mm512_loadu_si512(source + b);
            _mm512_storeu_si512(indices + b, index);
            // The zero-masking form with every lane kept: GCC 12 warns about the plain form's
            // undefined pass-through register.
            const __m512i ordered = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixelOrder, index);
            const __mmask64 upperHalf = _mm512_movepi8_mask(ordered);
            __m512i byte[4];
            for (int c = 0; c < 4; ++c) {
                byte[c] = _mm512_mask_blend_epi8(
                    upperHalf, _mm512_permutex2var_epi8(plane[c][0], ordered, plane[c][1]),
                    _mm512_permutex2var_epi8(plane[c][2], ordered, plane[c][3]));
            }
            const __m512i low01 = _mm512_unpacklo_epi8(byte[0], byte[1]);
            const __m512i high01 = _mm512_unpackhi_epi8(byte[0], byte[1]);
            const __m512i low23 = _mm512_unpacklo_epi8(byte[2], byte[3]);
            const __m512i high23 = _mm512_unpackhi_epi8(byte[2], byte[3]);
            Uint8* out = pixels + 4 * b;
            _mm512_storeu_si512(out, _mm512_unpacklo_epi16(low01, low23));
            _mm512_storeu_si512(out + 64, _mm512_unpackhi_epi16(low01, low23));
            _mm512_storeu_si512(out + 128, _mm512_unpacklo_epi16(high01, high23));
            _mm512_storeu_si512(out + 192, _mm512_unpackhi_epi16(high01, high23));
        }
    }
    if (blocked < r.sourceBytes) unpackByteRows(r, table, blocked);
}
#endif

bool unpackIndexedAndCopy(PixelKernels kernels, IndexPacking packing, const Uint8* source,
                          int sourcePitch, int sourceBytes, int rows, SDL_Surface* indexed,
                          SDL_Surface* target) {
    const int perByte = packing == IndexPacking::Nibbles ? 2 : 1;
    if (!indexed || !target || !indexed->pixels || !target->pixels || sourceBytes <= 0 ||
        rows <= 0 || indexed->w != perByte * sourceBytes || indexed->h != rows ||
        !isIndex8Source(indexed->format) || !isDirectTarget(target->format) ||
        !isPlainCopy(indexed, target)) {
        return false;
    }
    // Only a copy that copySurface's clipping leaves whole (and so at the target's origin) is
    // done here.
    SDL_Rect from, to = {0, 0, target->w, target->h};
    if (!clipSurfaceCopy(indexed, nullptr, target, from, to) || from.w != indexed->w ||
        from.h != indexed->h) {
        return false;
    }
    const UnpackRows r = {source,      sourcePitch, sourceBytes,
                          rows,        static_cast<Uint8*>(indexed->pixels),
                          indexed->pitch, static_cast<Uint8*>(target->pixels), target->pitch};
    Uint32 table[256];
    fillIndexTable(indexed->format->palette, table);
    if (packing == IndexPacking::Bytes) {
#if VRAMVIEW_WIDE_KERNELS
        if (kernels >= PixelKernels::Avx512Vbmi) {
            unpackByteRowsAvx512Vbmi(r, table);
            return true;
        }
#endif
        unpackByteRows(r, table, 0);
        return true;
    }
    Uint64 pairs[256];
    fillNibblePairs(table, pairs);
#if VRAMVIEW_X86_KERNELS
    if (kernels >= PixelKernels::Ssse3) {
        unpackNibbleRowsSsse3(r, table, pairs);
        return true;
    }
#endif
    (void)kernels;
    unpackNibbleRows(r, pairs, 0);
    return true;
}

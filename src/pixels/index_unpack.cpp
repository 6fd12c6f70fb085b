// Palette indices out of VRAM and into pixels of every window format: the 4 and 8 BPP views'
// one-pass unpack (portable, SSSE3 for the nibbles into XRGB, AVX-512 VBMI for the bytes), the
// decoding of the indices alone, and the lookup of indices already unpacked.
#include "pixels/loop_forms.h"
#include "pixels/window_formats.h"

#include <cstring>

#if VRAMVIEW_X86_KERNELS
#include <immintrin.h>
#endif

void decodeIndexed4(const Uint8* vram, const SDL_Rect& selection, Uint8* pixels, int pitch) {
    const Uint8* start = vram + selection.y * kVramRowBytes + selection.x * 2;
    const int rowBytes = selection.w * 2;
    for (int r = 0; r < selection.h; ++r) {
        const Uint8* source = start + r * kVramRowBytes;
        Uint8* target = pixels + r * pitch;
        for (int b = 0; b < rowBytes; ++b) {
            target[2 * b] = source[b] & 0x0F;
            target[2 * b + 1] = source[b] >> 4;
        }
    }
}

void decodeIndexed8(const Uint8* vram, const SDL_Rect& selection, Uint8* pixels, int pitch) {
    const Uint8* start = vram + selection.y * kVramRowBytes + selection.x * 2;
    for (int r = 0; r < selection.h; ++r) {
        std::memcpy(pixels + r * pitch, start + r * kVramRowBytes, selection.w * 2);
    }
}

template <typename Format>
void fillIndexTable(const SDL_Palette* palette, IndexTable& entries) {
    typename Format::Pixel* table = entriesOf<Format>(entries);
    std::memset(table, 0, 256 * sizeof table[0]);
    const int colors = palette->ncolors < 256 ? palette->ncolors : 256;
    for (int i = 0; i < colors; ++i) {
        const SDL_Color& c = palette->colors[i];
        table[i] = Format::pack(c.r, c.g, c.b);
    }
}

template <typename Format>
static void lookUpIndexRow(const Uint8* __restrict in, typename Format::Pixel* __restrict out,
                           int width, const typename Format::Pixel* __restrict table) {
    for (int i = 0; i < width; ++i) out[i] = table[in[i]];
}

template <typename Format>
void lookUpIndexRows(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                            int width, int rows, const IndexTable& table) {
    for (int row = 0; row < rows; ++row) {
        lookUpIndexRow<Format>(
            source + row * sourcePitch,
            reinterpret_cast<typename Format::Pixel*>(target + row * targetPitch), width,
            entriesOf<Format>(table));
    }
}

// Packed 4-bit indices: for each source byte b, the indices b & 15 then b >> 4, and their two
// pixels from pairs[b], the bytes that table[b & 15] and table[b >> 4] make side by side.
template <typename Format>
static void fillNibblePairs(const typename Format::Pixel* table,
                            typename Format::PixelPair* pairs) {
    for (int b = 0; b < 256; ++b) {
        const typename Format::Pixel both[2] = {table[b & 0x0F], table[b >> 4]};
        std::memcpy(&pairs[b], both, sizeof both);
    }
}

template <typename Format>
static void unpackNibbleRow(const Uint8* __restrict source, int bytes, Uint8* __restrict indices,
                            Uint8* __restrict pixels,
                            const typename Format::PixelPair* __restrict pairs) {
    constexpr int kPairBytes = sizeof(typename Format::PixelPair);
    for (int b = 0; b < bytes; ++b) {
        const Uint8 v = source[b];
        indices[2 * b] = v & 0x0F;
        indices[2 * b + 1] = v >> 4;
        std::memcpy(pixels + kPairBytes * b, &pairs[v], kPairBytes);
    }
}

// The portable unpack of each row from source byte fromByte on.
template <typename Format>
static void unpackNibbleRowsFrom(const IndexRows& r, const typename Format::Pixel* table,
                                 int fromByte) {
    typename Format::PixelPair pairs[256];
    fillNibblePairs<Format>(table, pairs);
    constexpr int kPairBytes = sizeof pairs[0];
    for (int row = 0; row < r.rows; ++row) {
        unpackNibbleRow<Format>(r.source + row * r.sourcePitch + fromByte,
                                r.sourceBytes - fromByte,
                                r.indices + row * r.indexPitch + 2 * fromByte,
                                r.pixels + row * r.pixelPitch + kPairBytes * fromByte, pairs);
    }
}

template <typename Format>
void unpackNibbleRowsPortable(const IndexRows& rows, const IndexTable& table) {
    unpackNibbleRowsFrom<Format>(rows, entriesOf<Format>(table), 0);
}

// Packed 8-bit indices: each source byte is its own index; the portable unpack from source
// byte fromByte on.
template <typename Format>
static void unpackByteRowsFrom(const IndexRows& r, const typename Format::Pixel* table,
                               int fromByte) {
    using Pixel = typename Format::Pixel;
    for (int row = 0; row < r.rows; ++row) {
        const Uint8* source = r.source + row * r.sourcePitch;
        std::memcpy(r.indices + row * r.indexPitch + fromByte, source + fromByte,
                    r.sourceBytes - fromByte);
        lookUpIndexRow<Format>(source + fromByte,
                               reinterpret_cast<Pixel*>(r.pixels + row * r.pixelPitch) + fromByte,
                               r.sourceBytes - fromByte, table);
    }
}

template <typename Format>
void unpackByteRowsPortable(const IndexRows& rows, const IndexTable& table) {
    unpackByteRowsFrom<Format>(rows, entriesOf<Format>(table), 0);
}

#if VRAMVIEW_X86_KERNELS
// Into XRGB, sixteen source bytes at a time: their 32 nibbles interleaved into index order,
// each index looked up in four 16-byte tables (one for each byte of the pixel) by a byte
// shuffle, and the four bytes interleaved back into pixels. The bytes after the last whole
// block go the portable way.
__attribute__((target("ssse3"))) void unpackNibbleRowsSsse3(const IndexRows& r,
                                                                  const IndexTable& entries) {
    const Uint32* table = entries.xrgb8888;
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
    if (blocked < r.sourceBytes) unpackNibbleRowsFrom<Xrgb8888>(r, table, blocked);
}
#endif

#if VRAMVIEW_WIDE_KERNELS
// 64 source bytes at a time, each looked up in one 256-byte table for each byte of the pixel
// (four for XRGB, two for RGB565), held in registers: two 128-entry byte permutes chosen by the
// index's top bit. The in-lane interleaves that turn the looked-up bytes back into pixels take,
// of each 16-byte lane L, the G = 16 / B bytes from G * j on as pixels (64 / B) * j + G * L on,
// for pixels of B bytes; so the indices are first put into that order. The bytes after the
// last whole block go the portable way.
template <typename Format>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void unpackByteRowsAvx512Vbmi(
    const IndexRows& r, const IndexTable& entries) {
    const typename Format::Pixel* table = entriesOf<Format>(entries);
    constexpr int kBytes = sizeof(typename Format::Pixel);
    static_assert(kBytes == 2 || kBytes == 4, "the interleaves below are for 2- and 4-byte pixels");
    constexpr int kGroup = 16 / kBytes;
    alignas(64) Uint8 planes[kBytes][256];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < kBytes; ++c) planes[c][i] = static_cast<Uint8>(table[i] >> (8 * c));
    }
    __m512i plane[kBytes][4];
    for (int c = 0; c < kBytes; ++c) {
        for (int q = 0; q < 4; ++q) plane[c][q] = _mm512_load_si512(planes[c] + 64 * q);
    }
    alignas(64) Uint8 order[64];
    for (int lane = 0; lane < 4; ++lane) {
        for (int j = 0; j < kBytes; ++j) {
            for (int m = 0; m < kGroup; ++m) {
                order[16 * lane + kGroup * j + m] =
                    static_cast<Uint8>(64 / kBytes * j + kGroup * lane + m);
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
            __m512i byte[kBytes];
            for (int c = 0; c < kBytes; ++c) {
                byte[c] = _mm512_mask_blend_epi8(
                    upperHalf, _mm512_permutex2var_epi8(plane[c][0], ordered, plane[c][1]),
                    _mm512_permutex2var_epi8(plane[c][2], ordered, plane[c][3]));
            }
            Uint8* out = pixels + kBytes * b;
            if constexpr (kBytes == 4) {
                const __m512i low01 = _mm512_unpacklo_epi8(byte[0], byte[1]);
                const __m512i high01 = _mm512_unpackhi_epi8(byte[0], byte[1]);
                const __m512i low23 = _mm512_unpacklo_epi8(byte[2], byte[3]);
                const __m512i high23 = _mm512_unpackhi_epi8(byte[2], byte[3]);
                _mm512_storeu_si512(out, _mm512_unpacklo_epi16(low01, low23));
                _mm512_storeu_si512(out + 64, _mm512_unpackhi_epi16(low01, low23));
                _mm512_storeu_si512(out + 128, _mm512_unpacklo_epi16(high01, high23));
                _mm512_storeu_si512(out + 192, _mm512_unpackhi_epi16(high01, high23));
            } else {
                _mm512_storeu_si512(out, _mm512_unpacklo_epi8(byte[0], byte[1]));
                _mm512_storeu_si512(out + 64, _mm512_unpackhi_epi8(byte[0], byte[1]));
            }
        }
    }
    if (blocked < r.sourceBytes) unpackByteRowsFrom<Format>(r, table, blocked);
}
#endif

// The forms of every window format, for the table of loops.
template void fillIndexTable<Xrgb8888>(const SDL_Palette*, IndexTable&);
template void fillIndexTable<Rgb565>(const SDL_Palette*, IndexTable&);
template void lookUpIndexRows<Xrgb8888>(const Uint8*, int, Uint8*, int, int, int,
                                        const IndexTable&);
template void lookUpIndexRows<Rgb565>(const Uint8*, int, Uint8*, int, int, int, const IndexTable&);
template void unpackNibbleRowsPortable<Xrgb8888>(const IndexRows&, const IndexTable&);
template void unpackNibbleRowsPortable<Rgb565>(const IndexRows&, const IndexTable&);
template void unpackByteRowsPortable<Xrgb8888>(const IndexRows&, const IndexTable&);
template void unpackByteRowsPortable<Rgb565>(const IndexRows&, const IndexTable&);
#if VRAMVIEW_WIDE_KERNELS
template void unpackByteRowsAvx512Vbmi<Xrgb8888>(const IndexRows&, const IndexTable&);
template void unpackByteRowsAvx512Vbmi<Rgb565>(const IndexRows&, const IndexTable&);
#endif

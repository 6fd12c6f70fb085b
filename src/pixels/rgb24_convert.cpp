// The 24-bit view's conversion: every pixel is the four bytes at its 3-byte position in the row.
#include "pixels/loop_forms.h"

#include <cstring>

#if VRAMVIEW_X86_KERNELS
#include <tmmintrin.h>
#endif

// Pixels i and i + 1 from one 8-byte read at pixel i: bytes 0-3 are the first, bytes 3-6 the
// second (the host is little-endian, as loop_forms.h makes sure).
static Uint64 twoPixelsAt(const Uint8* bytes) {
    Uint64 eight;
    std::memcpy(&eight, bytes, 8);
    return (eight & 0xFFFFFFFFu) | (eight << 8 & 0xFFFFFFFF00000000u);
}

// Both loops below work in groups of four pixels up to pixel 680; their reads end by byte 2043
// of a row. The last two pixels are read one by one, the last ending at byte 2046, so no read
// leaves its row.
constexpr int kGrouped = 680;

static void convertRowTail(const Uint8* source, Uint8* target) {
    for (int i = kGrouped; i < kRgb24Width; ++i) std::memcpy(target + 4 * i, source + 3 * i, 4);
}

void convertRgb24PixelsPortable(const Uint8* vram, Uint8* rgb24) {
    for (int row = 0; row < kVramHeight; ++row) {
        const Uint8* source = vram + row * kVramRowBytes;
        Uint8* target = rgb24 + row * kRgb24Pitch;
        // Four pixels take two reads, the second ending 13 bytes after the first pixel.
        for (int i = 0; i < kGrouped; i += 4) {
            const Uint64 first = twoPixelsAt(source + 3 * i);
            const Uint64 second = twoPixelsAt(source + 3 * i + 6);
            std::memcpy(target + 4 * i, &first, 8);
            std::memcpy(target + 4 * i + 8, &second, 8);
        }
        convertRowTail(source, target);
    }
}

#if VRAMVIEW_X86_KERNELS
// One 16-byte read at pixel i holds pixels i to i + 3 in its bytes 0-3, 3-6, 6-9 and 9-12; one
// byte shuffle lays them out as four 32-bit pixels.
__attribute__((target("ssse3"))) void convertRgb24PixelsSsse3(const Uint8* vram,
                                                              Uint8* rgb24) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12);
    for (int row = 0; row < kVramHeight; ++row) {
        const Uint8* source = vram + row * kVramRowBytes;
        Uint8* target = rgb24 + row * kRgb24Pitch;
        for (int i = 0; i < kGrouped; i += 4) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * i),
                             _mm_shuffle_epi8(bytes, spread));
        }
        convertRowTail(source, target);
    }
}
#endif

// The 24 BPP (MDEC) view's surface: laid over the converted buffer, red in the low byte.
#include "vram/rgb24.h"

#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Plants known bytes in a VRAM buffer, converts it, and checks through SDL's own pixel format that
// the surface lies directly over the converted buffer with the expected size, pitch and colours.
TEST(Rgb24, SurfaceShowsTheBytesAsRedGreenBlue) {
    std::vector<Uint8> vram(kVramBytes, 0);
    std::memcpy(vram.data() + 5 * 2048, "\x10\x20\x30", 3);          // row 5 begins 0x10 0x20 0x30
    // A 2048-byte row holds 682 whole pixels of 3 bytes; the last starts at 681 * 3 = 2043 and
    // leaves 2 bytes over.
    std::memcpy(vram.data() + 511 * 2048 + 2043, "\xC1\xC2\xC3", 3);  // last pixel of row 511
    // The 0xEE fill differs from every expected colour, so a pixel the conversion skipped cannot
    // pass, not even the black one at (1, 5).
    std::vector<Uint8> rgb24(kRgb24Bytes, 0xEE);
    ViewerState state;
    state.vramBuffer = vram.data();
    state.rgb24Buffer = rgb24.data();
    ASSERT_TRUE(convertRgb24(state));
    SurfacePtr surface = ownSurface(state.rgb24Surface);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->pixels, static_cast<void*>(rgb24.data()));
    EXPECT_EQ(surface->w, 682);
    EXPECT_EQ(surface->h, 512);
    EXPECT_EQ(surface->pitch, 2728);

    struct Case {
        int x, y;
        Uint8 r, g, b;
    };
    const Case cases[] = {{0, 5, 0x10, 0x20, 0x30}, {681, 511, 0xC1, 0xC2, 0xC3}, {1, 5, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        Uint32 pixel = 0;
        std::memcpy(&pixel, static_cast<Uint8*>(surface->pixels) + c.y * surface->pitch + c.x * 4, 4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

}  // namespace

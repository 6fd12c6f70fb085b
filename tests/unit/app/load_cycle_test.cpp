// The load's image steps on the state: the surface over the VRAM buffer and its copy on the
// overview, a read that fails, and the 24 BPP (MDEC) view's surface over the converted buffer.
#include "app/load_cycle.h"

#include "present/overlay.h"
#include "synthetic_vram.h"
#include "surface_fixtures.h"
#include "vram/dump_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

TEST(LoadCycle, LoadLaysTheSurfaceOverTheBufferAndShowsItOnTheOverview) {
    const std::vector<Uint8> image = makeNoiseVram(16);
    const std::vector<Uint8> before = makeNoiseVram(17);
    SurfacePtr overview = makeOverviewSurface();
    ASSERT_TRUE(overview);
    ViewerState state;
    ASSERT_TRUE(allocateImageBuffers(state.screens));
    Uint8* vram = state.screens.vramBuffer.get();
    std::memcpy(vram, before.data(), kVramBytes);
    state.screens.overviewSurface = overview.get();
    state.inputPath = "raw";

    std::FILE* file = temporaryFileWith(wrapAsNoPsx(image));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(loadVramDump(state, file));  // closes the file
    SDL_Surface* surface = state.screens.vramSurface.get();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(state.failure.empty());
    EXPECT_EQ(std::memcmp(vram, image.data(), kVramBytes), 0);

    EXPECT_EQ(surface->pixels, static_cast<void*>(vram));
    EXPECT_EQ(surface->w, 1024);
    EXPECT_EQ(surface->h, 512);
    EXPECT_EQ(surface->pitch, 2048);
    EXPECT_EQ(surface->format->BytesPerPixel, 2);
    EXPECT_EQ(surface->format->Rmask, 0x001Fu);
    EXPECT_EQ(surface->format->Gmask, 0x03E0u);
    EXPECT_EQ(surface->format->Bmask, 0x7C00u);
    EXPECT_EQ(surface->format->Amask, 0u);
    EXPECT_TRUE(surface->flags & SDL_PREALLOC) << "the surface must not own the buffer";

    // The redraw after a load paints the overview from the surface laid over the buffer.
    paintOverviewImage(state.screens);
    const std::vector<Uint32> shown = pixelsOf32(overview.get());
    const std::vector<Uint32> expected = overviewImageOf(image);
    EXPECT_TRUE(shown == expected) << firstDifference(shown, expected, 1024);
}

TEST(LoadCycle, ReadErrorEndsTheRunNamingThePathAndTheReason) {
    std::filesystem::path dir = makeScratchDirectory("vramview-load");
    ASSERT_FALSE(dir.empty());
    const std::vector<Uint8> previous = makeNoiseVram(15);

    // Opening a directory for reading works on POSIX; reading it fails, for a reason of the
    // reader's own that the load must pass on.
    std::FILE* file = std::fopen(dir.string().c_str(), "rb");
    if (file) {
        std::vector<Uint8> buffer = previous;
        errno = 0;
        VramReadResult result = readVramImage(file, buffer.data());
        std::fclose(file);

        // Through the load: no surface, the reason names the path, and the run stops.
        ViewerState state;
        SurfacePtr overview = makeOverviewSurface();
        ASSERT_TRUE(allocateImageBuffers(state.screens));
        std::memcpy(state.screens.vramBuffer.get(), previous.data(), kVramBytes);
        state.screens.overviewSurface = overview.get();
        state.inputPath = dir.string();
        std::FILE* again = std::fopen(dir.string().c_str(), "rb");
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(loadVramDump(state, again));  // closes the file
        EXPECT_EQ(state.screens.vramSurface.get(), nullptr);
        EXPECT_FALSE(state.running);
        EXPECT_NE(state.failure.find(dir.string()), std::string::npos) << state.failure;
        EXPECT_NE(state.failure.find(std::strerror(result.error)), std::string::npos)
            << state.failure;
    }
    std::error_code error;
    std::filesystem::remove(dir, error);
    if (!file) GTEST_SKIP() << "this system does not open directories as files";
}

TEST(LoadCycle, Rgb24SurfaceShowsTheBytesAsRedGreenBlue) {
    ViewerState state;
    state.screens.pixelLoops = choosePixelLoops(kernelLevelToRun());
    ASSERT_TRUE(allocateImageBuffers(state.screens));
    Uint8* vram = state.screens.vramBuffer.get();
    Uint8* rgb24 = state.screens.rgb24Buffer.get();
    std::memcpy(vram + 5 * 2048, "\x10\x20\x30", 3);          // row 5 begins 0x10 0x20 0x30
    std::memcpy(vram + 511 * 2048 + 2043, "\xC1\xC2\xC3", 3);  // last pixel of row 511
    std::memset(rgb24, 0xEE, kRgb24Bytes);
    ASSERT_TRUE(convertRgb24(state));
    SDL_Surface* surface = state.screens.rgb24Surface.get();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->pixels, static_cast<void*>(rgb24));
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

// The indexed views: the selection's words expanded into one palette index per byte, and the
// Mode viewer's size in each view.
#include "present/mode_view.h"

#include "synthetic_vram.h"
#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Uint8 kPadding = 0xAB;

std::string rectText(const SDL_Rect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + "}";
}

// The test's own decoding of one selection: row r of the view, pixel p, as an index.
Uint8 expectedIndex(const std::vector<Uint8>& vram, const SDL_Rect& s, bool fourBits, int p, int r) {
    const int wordX = s.x + (fourBits ? p / 4 : p / 2);
    const Uint16 word = wordOf(vram, wordX, s.y + r);
    if (fourBits) return static_cast<Uint8>((word >> (4 * (p % 4))) & 0x0F);
    return static_cast<Uint8>((word >> (8 * (p % 2))) & 0xFF);
}

TEST(DecodeIndexed, WorkedExample) {
    std::vector<Uint8> vram(kVramBytes, 0);
    const SDL_Rect selection = {384, 192, 256, 128};
    putVramWord(vram, 384, 192, 0x3210);  // low byte 0x10, high byte 0x32
    putVramWord(vram, 385, 192, 0xFEDC);

    std::vector<Uint8> four(4 * 256 * 128, kPadding);
    decodeIndexed4(vram.data(), selection, four.data(), 4 * 256);
    EXPECT_EQ(std::vector<Uint8>(four.begin(), four.begin() + 9),
              (std::vector<Uint8>{0, 1, 2, 3, 0xC, 0xD, 0xE, 0xF, 0}));

    std::vector<Uint8> eight(2 * 256 * 128, kPadding);
    decodeIndexed8(vram.data(), selection, eight.data(), 2 * 256);
    EXPECT_EQ(std::vector<Uint8>(eight.begin(), eight.begin() + 5),
              (std::vector<Uint8>{0x10, 0x32, 0xDC, 0xFE, 0}));
}

TEST(DecodeIndexed, WholeSelectionsAgainstTheTestsOwnDecoding) {
    // The image fills a buffer of exactly 1 MiB, so reading past its last byte is an overread.
    const std::vector<Uint8> vram = makeNoiseVram(51);
    ASSERT_EQ(vram.size(), static_cast<size_t>(kVramBytes));
    struct Case {
        const char* name;
        SDL_Rect selection;
        int extraPitch;  // bytes after each row that must stay as they were
    };
    const Case cases[] = {
        {"initial selection, rows back to back", {384, 192, 256, 128}, 0},
        {"top-left corner", {0, 0, 64, 64}, 0},
        {"bottom-right corner, ends at the buffer's last byte", {640, 8, 384, 504}, 0},
        {"bottom-right corner, one row", {960, 511, 64, 1}, 0},
        {"rows stepped by a wider pitch", {8, 100, 72, 40}, 24},
        {"tallest at step 1", {1016, 1, 8, 511}, 3},
    };
    for (bool fourBits : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fourBits ? "4 BPP, " : "8 BPP, ") + c.name + " " +
                         rectText(c.selection));
            const SDL_Rect& s = c.selection;
            const int width = (fourBits ? 4 : 2) * s.w;
            const int pitch = width + c.extraPitch;
            std::vector<Uint8> pixels(static_cast<size_t>(pitch) * s.h, kPadding);
            if (fourBits) {
                decodeIndexed4(vram.data(), s, pixels.data(), pitch);
            } else {
                decodeIndexed8(vram.data(), s, pixels.data(), pitch);
            }
            for (int r = 0; r < s.h; ++r) {
                for (int p = 0; p < pitch; ++p) {
                    const Uint8 expected = p < width ? expectedIndex(vram, s, fourBits, p, r) : kPadding;
                    ASSERT_EQ(pixels[static_cast<size_t>(r) * pitch + p], expected)
                        << "pixel " << p << " of row " << r;
                }
            }
        }
    }
}

TEST(ModeViewSize, EachView) {
    struct Case {
        const char* name;
        ViewMode mode;
        SDL_Rect selection;
        int w, h;
    };
    const Case cases[] = {
        {"4 BPP, initial selection", ViewMode::Bpp4, {384, 192, 256, 128}, 1024, 128},
        {"8 BPP, initial selection", ViewMode::Bpp8, {384, 192, 256, 128}, 512, 128},
        {"4 BPP, widest selection", ViewMode::Bpp4, {640, 0, 384, 64}, 1536, 64},
        {"8 BPP, widest selection", ViewMode::Bpp8, {640, 0, 384, 64}, 768, 64},
        {"4 BPP, tallest at step 8", ViewMode::Bpp4, {0, 8, 64, 504}, 256, 504},
        {"15 BPP, whatever the selection", ViewMode::Bpp15, {0, 8, 64, 504}, 1024, 512},
        {"24 BPP, whatever the selection", ViewMode::Bpp24, {0, 8, 64, 504}, 682, 512},
    };
    for (const Case& c : cases) {
        SDL_Point size = modeViewSize(c.mode, c.selection);
        EXPECT_EQ(size.x, c.w) << c.name;
        EXPECT_EQ(size.y, c.h) << c.name;
    }
}

TEST(RecreateIndexSurface, NewSurfaceFitsTheSelectionWithRowsBackToBack) {
    ViewerState state;
    state.selection = {640, 8, 384, 504};
    struct Case {
        ViewMode mode;
        int w;
    };
    const Case cases[] = {{ViewMode::Bpp4, 1536}, {ViewMode::Bpp8, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ASSERT_TRUE(recreateIndexSurface(state, c.mode));
        SDL_Surface* surface = c.mode == ViewMode::Bpp4 ? state.index4Surface : state.index8Surface;
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface, indexSurfaceFor(state, c.mode));
        EXPECT_EQ(surface->w, c.w);
        EXPECT_EQ(surface->h, 504);
        EXPECT_EQ(surface->pitch, c.w);
        EXPECT_EQ(surface->format->BitsPerPixel, 8);
        ASSERT_NE(surface->format->palette, nullptr);
        EXPECT_EQ(surface->format->palette->ncolors, 256);
    }
    // A second call replaces the surface at the new size.
    state.selection = {384, 192, 256, 128};
    ASSERT_TRUE(recreateIndexSurface(state, ViewMode::Bpp4));
    EXPECT_EQ(state.index4Surface->w, 1024);
    EXPECT_EQ(state.index4Surface->h, 128);
    EXPECT_EQ(state.index8Surface->w, 768) << "the other view's surface is left alone";
    EXPECT_EQ(indexSurfaceFor(state, ViewMode::Bpp15), nullptr);
    EXPECT_EQ(indexSurfaceFor(state, ViewMode::Bpp24), nullptr);
    SDL_FreeSurface(state.index4Surface);
    SDL_FreeSurface(state.index8Surface);
}

}  // namespace

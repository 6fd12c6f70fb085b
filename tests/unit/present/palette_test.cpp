// Palettes of the indexed views: CLUT words from VRAM, or the two grayscale ramps.
#include "present/palette.h"

#include "synthetic_vram.h"
#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how one 16-bit VRAM word becomes a colour, then what buildPalette writes into the palette
// of an indexed surface and the count it returns. Each buildPalette case takes a fresh PaletteRig,
// has setUpRig fill it with an image and 256 sentinel colours, sets the view, calls buildPalette
// and compares all 256 entries. Entries below the count must hold the expected colour and those
// above must still hold the sentinel, so writing too many fails as surely as writing too few.
// setUpRig has to come first, because the rig's surfaces are null until then.
TEST(ColorFromVramWord, ComponentsTimesEightAndBit15Ignored) {
    struct Case {
        Uint16 word;
        Uint8 r, g, b;
    };
    // Red is the low five bits, green the next five, blue the five above. 0x1234 gives 20, 17 and
    // 4, which times 8 are 160, 136 and 32.
    const Case cases[] = {
        {0x7FFF, 248, 248, 248}, {0xFFFF, 248, 248, 248}, {0x001F, 248, 0, 0},
        {0x03E0, 0, 248, 0},     {0x7C00, 0, 0, 248},     {0x8000, 0, 0, 0},
        {0x0000, 0, 0, 0},       {0x0421, 8, 8, 8},       {0x8C63, 24, 24, 24},
        {0x4210, 128, 128, 128}, {0x1234, 160, 136, 32},
    };
    for (const Case& c : cases) {
        SDL_Color colour = colorFromVramWord(c.word);
        EXPECT_EQ(colour.r, c.r) << std::hex << c.word;
        EXPECT_EQ(colour.g, c.g) << std::hex << c.word;
        EXPECT_EQ(colour.b, c.b) << std::hex << c.word;
        EXPECT_EQ(colour.a, 255) << std::hex << c.word;
    }
}

// The pieces buildPalette works on: an image, the surface over it and an indexed surface whose
// 256 palette entries all start as a colour no palette of the viewer makes.
struct PaletteRig {
    // Members are destroyed in reverse order, so both surfaces are gone before these bytes are.
    std::vector<Uint8> vram;
    SurfacePtr vramSurface = ownSurface(nullptr);
    SurfacePtr indexSurface = ownSurface(nullptr);
    ViewSettings view;
};

// CLUT components are multiples of 8, gray ones are equal to each other and alpha is 255 in both,
// so no expected colour can match this one.
const SDL_Color kUntouched = {1, 2, 3, 4};

// Returns void because the ASSERT macros leave the function without a value. The image is moved
// into the rig before the surface is made, so the surface is built from the same bytes the tests
// later pass to buildPalette.
void setUpRig(PaletteRig& rig, std::vector<Uint8> vram) {
    rig.vram = std::move(vram);
    rig.vramSurface = makeVramSurface(rig.vram);
    // A depth of 8 makes SDL attach a palette of 256 entries, which is the part the tests look at.
    rig.indexSurface = ownSurface(SDL_CreateRGBSurface(0, 64, 8, 8, 0, 0, 0, 0));
    ASSERT_TRUE(rig.vramSurface && rig.indexSurface);
    std::vector<SDL_Color> untouched(256, kUntouched);
    ASSERT_EQ(SDL_SetPaletteColors(rig.indexSurface->format->palette, untouched.data(), 0, 256), 0);
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The pointer belongs to the rig's surface and is good only while the rig lives.
const SDL_Color* paletteOf(const PaletteRig& rig) {
    return rig.indexSurface->format->palette->colors;
}

TEST(BuildPalette, ClutIsReadAtTheMarker) {
    struct Case {
        const char* name;
        ViewMode mode;
        int x, y, count;
    };
    const Case cases[] = {
        {"4 BPP at the row start", ViewMode::Bpp4, 0, 0, 16},
        {"4 BPP at x 1008 reads words 1008..1023", ViewMode::Bpp4, 1008, 7, 16},
        {"4 BPP on the last row", ViewMode::Bpp4, 1008, 511, 16},
        {"8 BPP in the middle", ViewMode::Bpp8, 256, 192, 256},
        {"8 BPP up to the last word of VRAM", ViewMode::Bpp8, 768, 511, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteRig rig;
        // Noise that is zero on the marker's row outside the CLUT, so a read beside it shows.
        std::vector<Uint8> vram = makeNoiseVram(41);
        for (int x = 0; x < 1024; ++x) {
            if (x < c.x || x >= c.x + c.count) putVramWord(vram, x, c.y, 0);
        }
        setUpRig(rig, vram);
        rig.view.viewMode = c.mode;
        rig.view.useClut = true;
        rig.view.grayReversed = true;  // no effect on a CLUT
        rig.view.clutMarker = {c.x, c.y, 0};
        EXPECT_EQ(buildPalette(rig.vram.data(), rig.view, rig.indexSurface.get()), c.count);
        // These markers already leave room for their whole CLUT, so the position must come back as
        // it went in.
        EXPECT_EQ(rig.view.clutMarker.x, c.x);
        EXPECT_EQ(rig.view.clutMarker.y, c.y);
        const SDL_Color* palette = paletteOf(rig);
        for (int i = 0; i < 256; ++i) {
            SDL_Color expected = kUntouched;
            if (i < c.count) {
                // The word is decoded here by hand rather than with colorFromVramWord, so a
                // mistake there cannot hide itself. The shift binds tighter than the mask: word >>
                // 5 & 31 is (word >> 5) & 31.
                Uint16 word = wordOf(rig.vram, c.x + i, c.y);
                expected = {static_cast<Uint8>((word & 31) * 8), static_cast<Uint8>((word >> 5 & 31) * 8),
                            static_cast<Uint8>((word >> 10 & 31) * 8), 255};
            }
            ASSERT_TRUE(sameColour(palette[i], expected))
                << "entry " << i << ": " << int(palette[i].r) << "," << int(palette[i].g) << ","
                << int(palette[i].b) << "," << int(palette[i].a);
        }
    }
}

TEST(BuildPalette, GrayscaleRamps) {
    struct Case {
        const char* name;
        ViewMode mode;
        bool reversed;
        int count, first, step;
    };
    const Case cases[] = {
        {"4 BPP, 0 up to 240", ViewMode::Bpp4, false, 16, 0, 16},
        {"4 BPP reversed, 255 down to 15", ViewMode::Bpp4, true, 16, 255, -16},
        {"8 BPP, 0 up to 255", ViewMode::Bpp8, false, 256, 0, 1},
        {"8 BPP reversed, 255 down to 0", ViewMode::Bpp8, true, 256, 255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker sits at a place a CLUT could not be read from; the ramp must not care.
        for (ClutMarker marker : {ClutMarker{384, 192, 0}, ClutMarker{1008, 511, 256}}) {
            PaletteRig rig;
            setUpRig(rig, makeNoiseVram(42));
            rig.view.viewMode = c.mode;
            rig.view.useClut = false;
            rig.view.grayReversed = c.reversed;
            // With its count of 256 the second marker would need words 1008 to 1263, past the
            // row's last word, 1023.
            rig.view.clutMarker = marker;
            EXPECT_EQ(buildPalette(rig.vram.data(), rig.view, rig.indexSurface.get()), c.count);
            const SDL_Color* palette = paletteOf(rig);
            for (int i = 0; i < 256; ++i) {
                SDL_Color expected = kUntouched;
                if (i < c.count) {
                    // The ramps end at 15 * 16 = 240, 255 - 15 * 16 = 15, 255 and 0, so the cast
                    // to eight bits loses nothing.
                    Uint8 v = static_cast<Uint8>(c.first + i * c.step);
                    expected = {v, v, v, 255};
                }
                ASSERT_TRUE(sameColour(palette[i], expected))
                    << "entry " << i << ": " << int(palette[i].r) << "," << int(palette[i].g) << ","
                    << int(palette[i].b) << "," << int(palette[i].a);
            }
        }
    }
}

}  // namespace

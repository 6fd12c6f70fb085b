// The bitmap font and the drop wait's hint drawn with it: glyphs as written out here by hand,
// scaling, clipping at every edge in each surface format, and the hint's layout.
#include "present/bitmap_font.h"
#include "present/drop_hint.h"

#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Which pixels of a surface differ from `background`, as one string per row ('#' for ink).
std::vector<std::string> inkOf(const SDL_Surface* surface, Uint32 background) {
    std::vector<std::string> rows;
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        std::string row;
        for (int x = 0; x < surface->w; ++x) {
            const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                              x * bytes;
            Uint32 value = 0;
            std::memcpy(&value, at, static_cast<size_t>(bytes));
            row += value == background ? '.' : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

SurfacePtr blankSurface(int w, int h, Uint32 format) {
    SurfacePtr surface = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format));
    if (surface) SDL_FillRect(surface.get(), nullptr, 0);
    return surface;
}

// Glyphs as they must look, written out here rather than taken from the font's table: a wrong
// bit there shows as a wrong pixel here.
TEST(BitmapFont, GlyphsDrawnAtScaleOneAreTheirBitmaps) {
    struct Case {
        std::string text;
        std::vector<std::string> ink;  // 9 rows; each glyph 5 columns and one between
    };
    const Case cases[] = {
        {"A", {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
        // A descender reaches the two rows under the baseline.
        {"g", {".....", ".....", ".####", "#...#", "#...#", "#..##", ".##.#", "....#", ".###."}},
        {"$", {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#..", ".....", "....."}},
        {"1.", {"..#........", ".##........", "..#........", "..#........", "..#........",
                "..#....##..", ".###...##..", "...........", "..........."}},
        // A byte outside printable ASCII (here the first of a UTF-8 sequence) is drawn as '?'.
        {"\xC3", {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#..", ".....", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int width = static_cast<int>(c.ink[0].size());
        SurfacePtr surface = blankSurface(width, kGlyphHeight, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(surface);
        drawText(surface.get(), 0, 0, c.text.c_str(), 0xFFFFFF, 1);
        EXPECT_EQ(inkOf(surface.get(), 0), c.ink);
        EXPECT_EQ(textWidth(c.text.c_str(), 1), width);
    }
}

// Every printable character has a glyph of its own, and only the space has no ink.
TEST(BitmapFont, PrintableCharactersAreAllDistinct) {
    std::set<std::vector<Uint8>> seen;
    for (int code = 32; code <= 126; ++code) {
        const Uint8* rows = glyphRows(static_cast<char>(code));
        std::vector<Uint8> glyph(rows, rows + kGlyphHeight);
        EXPECT_TRUE(seen.insert(glyph).second) << "'" << static_cast<char>(code) << "'";
        bool ink = false;
        for (Uint8 row : glyph) {
            EXPECT_EQ(row & ~0x1F, 0) << "'" << static_cast<char>(code) << "' wider than 5";
            ink = ink || row != 0;
        }
        EXPECT_EQ(ink, code != ' ') << "'" << static_cast<char>(code) << "'";
    }
}

TEST(BitmapFont, ScaleMakesEachFontPixelASquare) {
    for (int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        SurfacePtr one = blankSurface(2 * kGlyphAdvance, kGlyphHeight, SDL_PIXELFORMAT_RGB888);
        SurfacePtr big = blankSurface(2 * kGlyphAdvance * scale, kGlyphHeight * scale,
                                      SDL_PIXELFORMAT_RGB888);
        drawText(one.get(), 0, 0, "Wy", 0xFFFFFF, 1);
        drawText(big.get(), 0, 0, "Wy", 0xFFFFFF, scale);
        const std::vector<std::string> small = inkOf(one.get(), 0), large = inkOf(big.get(), 0);
        for (int y = 0; y < big->h; ++y) {
            for (int x = 0; x < big->w; ++x) {
                ASSERT_EQ(large[y][x], small[y / scale][x / scale])
                    << "at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(textWidth("Wy", scale), (kGlyphAdvance + kGlyphWidth) * scale);
    }
}

// Text that runs over each edge writes only inside the surface, in each pixel size: the surface
// lies in the middle of a larger buffer whose other bytes must keep their guard value.
TEST(BitmapFont, TextOverTheEdgesStaysInsideTheSurface) {
    struct Format {
        Uint32 format;
        int bytes;
    };
    const Format formats[] = {{SDL_PIXELFORMAT_RGB565, 2},
                              {SDL_PIXELFORMAT_RGB24, 3},
                              {SDL_PIXELFORMAT_RGB888, 4}};
    const SDL_Point places[] = {{-7, 3}, {30, 3}, {5, -6}, {5, 14}, {-100, -100}, {-3, -4}};
    constexpr int kW = 40, kH = 20, kMargin = 16;
    for (const Format& f : formats) {
        for (const SDL_Point& at : places) {
            SCOPED_TRACE(std::to_string(f.bytes) + " bytes a pixel, text at (" +
                         std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
            const int pitch = (kW + 2 * kMargin) * f.bytes;
            std::vector<Uint8> buffer(static_cast<size_t>(pitch) * (kH + 2 * kMargin), 0xA5);
            Uint8* origin = buffer.data() + kMargin * pitch + kMargin * f.bytes;
            SurfacePtr inner = ownSurface(SDL_CreateRGBSurfaceWithFormatFrom(
                origin, kW, kH, f.bytes * 8, pitch, f.format));
            ASSERT_TRUE(inner);
            SDL_FillRect(inner.get(), nullptr, 0);
            drawText(inner.get(), at.x, at.y, "M@g#", 0xFFFFFFFF, 2);
            for (int y = 0; y < kH + 2 * kMargin; ++y) {
                for (int x = 0; x < (kW + 2 * kMargin) * f.bytes; ++x) {
                    const bool inside = y >= kMargin && y < kMargin + kH &&
                                        x >= kMargin * f.bytes && x < (kMargin + kW) * f.bytes;
                    if (inside) continue;
                    ASSERT_EQ(buffer[y * pitch + x], 0xA5) << "byte " << x << ", row " << y;
                }
            }
        }
    }
    // Partly inside, the ink that falls inside is there.
    SurfacePtr surface = blankSurface(kW, kH, SDL_PIXELFORMAT_RGB888);
    drawText(surface.get(), -3, -4, "M", 0xFFFFFF, 2);
    const std::vector<std::string> ink = inkOf(surface.get(), 0);
    // Row 0 is M's third row, "#.#.#", at scale 2 from x -3: its first column falls outside.
    EXPECT_EQ(ink[0].substr(0, 8), ".##..##.");
}

// The hint: black around it, every line centred, the block in the middle, nothing at the edges,
// and the same ink in the two window formats.
TEST(DropHint, CentredLinesOnBlackInEitherFormat) {
    std::vector<std::vector<std::string>> inks;
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565}) {
        SurfacePtr surface = blankSurface(1024, 512, format);
        SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 9, 99, 199));
        drawDropHint(surface.get());
        inks.push_back(inkOf(surface.get(), 0));
    }
    EXPECT_EQ(inks[0], inks[1]);
    const std::vector<std::string>& ink = inks[0];

    // The lines are bands of rows with ink, black rows between them.
    struct Band {
        int top, bottom, left, right;
    };
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = 0; y < 512; ++y) {
        const size_t first = ink[y].find('#');
        if (first == std::string::npos) {
            inBand = false;
            continue;
        }
        const int left = static_cast<int>(first), right = static_cast<int>(ink[y].rfind('#'));
        if (!inBand) bands.push_back({y, y, left, right});
        Band& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inBand = true;
    }
    int textLines = 0;
    for (const HintLine& line : kDropHint) textLines += *line.text != '\0';
    ASSERT_EQ(static_cast<int>(bands.size()), textLines);
    for (const Band& band : bands) {
        SCOPED_TRACE("rows " + std::to_string(band.top) + " to " + std::to_string(band.bottom));
        // Centred to within the blank columns a first or last glyph may have (2 at scale 3).
        EXPECT_LE(std::abs(band.left - (1023 - band.right)), 2 * 3);
        EXPECT_GT(band.left, 32);
    }
    const int top = bands.front().top, bottom = bands.back().bottom;
    EXPECT_LE(std::abs(top - (511 - bottom)), 2 * 3) << top << " to " << bottom;
}

}  // namespace

// The indexed views' decoding: the selection's words expanded into one palette index per byte.
#include "pixels/pixel_loops.h"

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

}  // namespace

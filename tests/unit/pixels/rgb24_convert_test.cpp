// The 24 BPP (MDEC) view's conversion: every VRAM row read as 682 packed 3-byte pixels.
#include "pixels/pixel_loops.h"

#include "kernel_levels.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kGuardBytes = 32;
constexpr Uint8 kGuard = 0x6B;

// Red, green and blue of output pixel (i, row), bits 0-23 of its little-endian word.
Uint32 colourBitsAt(const std::vector<Uint8>& rgb24, int i, int row) {
    const Uint8* at = rgb24.data() + (static_cast<size_t>(row) * 682 + i) * 4;
    return static_cast<Uint32>(at[0]) | static_cast<Uint32>(at[1]) << 8 |
           static_cast<Uint32>(at[2]) << 16;
}

// The colour the view must show at (i, row): the row's bytes 3i, 3i+1, 3i+2.
Uint32 expectedColour(const std::vector<Uint8>& vram, int i, int row) {
    const Uint8* at = vram.data() + static_cast<size_t>(row) * 2048 + 3 * i;
    return static_cast<Uint32>(at[0]) | static_cast<Uint32>(at[1]) << 8 |
           static_cast<Uint32>(at[2]) << 16;
}

// Converts into an output buffer first filled with `fill`, with guard bytes after its end.
std::vector<Uint8> convert(const std::vector<Uint8>& vram, Uint8 fill) {
    std::vector<Uint8> rgb24(kRgb24Bytes, fill);
    rgb24.resize(kRgb24Bytes + kGuardBytes, kGuard);
    choosePixelLoops(availableKernelLevel()).convertRgb24Pixels(vram.data(), rgb24.data());
    return rgb24;
}

int mismatchedPixels(const std::vector<Uint8>& vram, const std::vector<Uint8>& rgb24) {
    int mismatches = 0;
    for (int row = 0; row < 512; ++row) {
        for (int i = 0; i < 682; ++i) {
            if (colourBitsAt(rgb24, i, row) != expectedColour(vram, i, row)) ++mismatches;
        }
    }
    return mismatches;
}

TEST(Rgb24, EveryPixelTakesThreeBytesOfItsOwnRow) {
    // The image sits in a buffer of exactly 1 MiB, so a read past its end is an overread.
    const std::vector<Uint8> vram = makeNoiseVram(21);
    ASSERT_EQ(vram.size(), static_cast<size_t>(kVramBytes));
    const std::vector<Uint8> rgb24 = convert(vram, 0);
    EXPECT_EQ(mismatchedPixels(vram, rgb24), 0);
    for (size_t i = kRgb24Bytes; i < rgb24.size(); ++i) ASSERT_EQ(rgb24[i], kGuard) << i;
}

TEST(Rgb24, FirstAndLastRowsComeFromTheirOwnVramRows) {
    // Rows 0, 5 and 511 carry their own patterns; the rest is zero, so a row taken from the
    // wrong place shows up.
    std::vector<Uint8> vram(kVramBytes, 0);
    struct Case {
        int row;
        Uint8 r, g, b;
    };
    const Case cases[] = {{0, 0xA1, 0xA2, 0xA3}, {5, 0x10, 0x20, 0x30}, {511, 0xF1, 0xF2, 0xF3}};
    for (const Case& c : cases) {
        Uint8* row = vram.data() + c.row * 2048;
        for (int i = 0; i < 682; ++i) {
            row[3 * i] = c.r;
            row[3 * i + 1] = c.g;
            row[3 * i + 2] = static_cast<Uint8>(c.b ^ (i & 0x0F));
        }
    }
    const std::vector<Uint8> rgb24 = convert(vram, 0x77);
    EXPECT_EQ(mismatchedPixels(vram, rgb24), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(colourBitsAt(rgb24, 0, c.row),
                  static_cast<Uint32>(c.r) | static_cast<Uint32>(c.g) << 8 |
                      static_cast<Uint32>(c.b) << 16);
        EXPECT_EQ(colourBitsAt(rgb24, 681, c.row),
                  static_cast<Uint32>(c.r) | static_cast<Uint32>(c.g) << 8 |
                      static_cast<Uint32>(c.b ^ (681 & 0x0F)) << 16);
    }
}

TEST(Rgb24, LastTwoBytesOfARowChangeNothingShown) {
    const std::vector<Uint8> vram = makeNoiseVram(22);
    std::vector<Uint8> changed = vram;
    for (int row = 0; row < 512; ++row) {
        changed[row * 2048 + 2046] ^= 0xFF;
        changed[row * 2048 + 2047] ^= 0x5A;
    }
    const std::vector<Uint8> before = convert(vram, 0);
    const std::vector<Uint8> after = convert(changed, 0);
    int differing = 0;
    for (int row = 0; row < 512; ++row) {
        for (int i = 0; i < 682; ++i) {
            if (colourBitsAt(before, i, row) != colourBitsAt(after, i, row)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(Rgb24, EveryByteOfTheOutputIsWritten) {
    // Two runs over the same image from different fills: a byte that the conversion skips keeps
    // its fill and makes the two outputs differ.
    const std::vector<Uint8> vram = makeNoiseVram(23);
    const std::vector<Uint8> fromZeros = convert(vram, 0x00);
    const std::vector<Uint8> fromOnes = convert(vram, 0xFF);
    size_t firstUnwritten = kRgb24Bytes;
    for (size_t i = 0; i < kRgb24Bytes; ++i) {
        if (fromZeros[i] != fromOnes[i]) {
            firstUnwritten = i;
            break;
        }
    }
    EXPECT_EQ(firstUnwritten, static_cast<size_t>(kRgb24Bytes)) << "byte " << firstUnwritten;
}

// Every kernel level this CPU runs, the portable loops included, on its own: each whole 32-bit
// word is the row's four bytes from 3i (the colour and the byte after it), every byte of the
// output is written, and nothing after it.
class Rgb24AtLevel : public ::testing::TestWithParam<KernelLevel> {};

TEST_P(Rgb24AtLevel, GivesTheRowsFourBytesAtEachPixel) {
    const std::vector<Uint8> vram = makeNoiseVram(24);
    const PixelLoops loops = choosePixelLoops(GetParam());
    std::vector<Uint8> fromZeros(kRgb24Bytes, 0x00), fromOnes(kRgb24Bytes, 0xFF);
    fromZeros.resize(kRgb24Bytes + kGuardBytes, kGuard);
    fromOnes.resize(kRgb24Bytes + kGuardBytes, kGuard);
    loops.convertRgb24Pixels(vram.data(), fromZeros.data());
    loops.convertRgb24Pixels(vram.data(), fromOnes.data());
    int wrong = 0, firstWrong = -1;
    for (int row = 0; row < 512; ++row) {
        for (int i = 0; i < 682; ++i) {
            const size_t in = static_cast<size_t>(row) * 2048 + 3 * i;
            const size_t out = (static_cast<size_t>(row) * 682 + i) * 4;
            for (int b = 0; b < 4; ++b) {
                if (fromZeros[out + b] != vram[in + b] || fromOnes[out + b] != vram[in + b]) {
                    if (wrong++ == 0) firstWrong = row * 682 + i;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel (" << firstWrong % 682 << ", "
                        << firstWrong / 682 << ")";
    for (size_t i = kRgb24Bytes; i < fromZeros.size(); ++i) {
        ASSERT_EQ(fromZeros[i], kGuard) << i;
        ASSERT_EQ(fromOnes[i], kGuard) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsThisCpuRuns, Rgb24AtLevel, ::testing::ValuesIn(levelsThisCpuRuns()),
                         levelTestName);

}  // namespace

// Synthetic VRAM images: a small scene of the kinds of data a game leaves in VRAM.
#include "synthetic_vram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

static const int kWidth = 1024;
static const int kHeight = 512;
static const int kFramebufferWidth = 256;
// The 4-bit pages leave the band of rows 160-191 empty but for the sprites' CLUT row, which lies
// there one marker step (8 rows) above the initial selection {384, 192, 256, 128}: the CLUT is
// neither among the texels the selection decodes nor under the outline's top edge.
static const int kSpriteBandTop = 160;
static const int kSpriteBandBottom = 192;
static const int kSpriteClutRow = 184;

void putVramWord(std::vector<Uint8>& vram, int x, int y, Uint16 word) {
    size_t at = (static_cast<size_t>(y) * kWidth + x) * 2;
    vram[at] = static_cast<Uint8>(word);
    vram[at + 1] = static_cast<Uint8>(word >> 8);
}

Uint16 getVramWord(const std::vector<Uint8>& vram, int x, int y) {
    size_t at = (static_cast<size_t>(y) * kWidth + x) * 2;
    return static_cast<Uint16>(vram[at] | vram[at + 1] << 8);
}

static int clamp31(double v) {
    int i = static_cast<int>(v);
    return i < 0 ? 0 : i > 31 ? 31 : i;
}

// A 256 x 240 framebuffer (a common PlayStation display width): sky, sun, hills and a checkered
// ground, shifted by `scroll`.
static void drawFramebuffer(std::vector<Uint8>& vram, int originY, int scroll) {
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < kFramebufferWidth; ++x) {
            double hill = 150 + 18 * std::sin((x + scroll) * 0.035) + 9 * std::sin((x + scroll) * 0.11);
            double sunDx = x - 190, sunDy = y - 60;
            Uint16 c;
            if (y > 190) {
                // Ground in perspective: the checker cells widen towards the viewer.
                double depth = 40.0 / (y - 185);
                int u = static_cast<int>(std::floor((x - 128) * depth / 8 + scroll * 0.1));
                int v = static_cast<int>(std::floor(depth * 12));
                bool dark = ((u + v) & 1) != 0;
                c = dark ? vramColor(6, 14, 4) : vramColor(10, 22, 6);
            } else if (y > hill) {
                c = vramColor(clamp31(4 + (y - hill) / 8), clamp31(12 + (y - hill) / 6), 5);
            } else if (sunDx * sunDx + sunDy * sunDy < 22 * 22) {
                c = vramColor(31, 28, 10);
            } else {
                c = vramColor(clamp31(8 + y / 12.0), clamp31(14 + y / 10.0), 30);
            }
            putVramWord(vram, x, originY + y, c);
        }
    }
}

// One 4-bit texel (0-15) of a 32 x 32 sprite cell; 0 is the transparent index.
static int spriteTexel(int kind, int u, int v) {
    int du = u - 16, dv = v - 16;
    int r2 = du * du + dv * dv;
    switch (kind % 6) {
        case 0:  // shaded ball
            return r2 < 15 * 15 ? 15 - (r2 + (du + dv) * 12) / 60 % 15 : 0;
        case 1:  // diamond
            return std::abs(du) + std::abs(dv) < 15 ? 1 + (std::abs(du) + std::abs(dv)) % 14 : 0;
        case 2:  // bricks
            return ((v % 8 == 0) || ((u + (v / 8 % 2) * 8) % 16 == 0)) ? 3 : 9 + (u * 7 + v * 3) % 3;
        case 3:  // ring
            return r2 > 9 * 9 && r2 < 14 * 14 ? 4 + (u / 4) % 8 : 0;
        case 4:  // stripes
            return 1 + ((u + v) / 3) % 15;
        default:  // star
            return (std::abs(du) < 2 || std::abs(dv) < 2 || std::abs(du - dv) < 2 ||
                    std::abs(du + dv) < 2) && r2 < 15 * 15
                       ? 15 - r2 / 20
                       : 0;
    }
}

// 4-bit texture pages at x 384-639, rows 0-159 and 192-511: four texels per word, lowest bits
// leftmost, in rows of 32 x 32 sprite cells.
static void drawTexturePages4(std::vector<Uint8>& vram) {
    for (int y = 0; y < kHeight; ++y) {
        if (y >= kSpriteBandTop && y < kSpriteBandBottom) continue;
        for (int x = 384; x < 640; ++x) {
            Uint16 word = 0;
            for (int t = 0; t < 4; ++t) {
                int texel = (x - 384) * 4 + t;
                int cell = (texel / 32) + (y / 32) * 7;
                word |= static_cast<Uint16>(spriteTexel(cell, texel % 32, y % 32) << (4 * t));
            }
            putVramWord(vram, x, y, word);
        }
    }
}

// An 8-bit texture at x 640-767, rows 0-255: a plasma of 256 indices, two texels per word.
static void drawTexture8(std::vector<Uint8>& vram) {
    for (int y = 0; y < 256; ++y) {
        for (int x = 640; x < 768; ++x) {
            Uint16 word = 0;
            for (int t = 0; t < 2; ++t) {
                int u = (x - 640) * 2 + t;
                double p = std::sin(u * 0.05) + std::sin(y * 0.07) + std::sin((u + y) * 0.04);
                int index = static_cast<int>((p + 3) / 6 * 255.99);
                word |= static_cast<Uint16>((index & 0xFF) << (8 * t));
            }
            putVramWord(vram, x, y, word);
        }
    }
}

// 15-bit textures at x 768-1023, rows 0-255: soft gradients and a grid.
static void drawTextures15(std::vector<Uint8>& vram) {
    for (int y = 0; y < 256; ++y) {
        for (int x = 768; x < 1024; ++x) {
            int u = x - 768;
            bool grid = (u % 64 == 0) || (y % 64 == 0);
            putVramWord(vram, x, y, grid ? vramColor(31, 31, 31) : vramColor(u / 8, y / 8, 31 - u / 8));
        }
    }
}

// A packed 24-bit picture of 256 x 240 pixels at word (640, 256): 384 words a row.
static void drawPicture24(std::vector<Uint8>& vram) {
    for (int y = 0; y < 240; ++y) {
        Uint8* row = vram.data() + (static_cast<size_t>(256 + y) * kWidth + 640) * 2;
        for (int px = 0; px < 256; ++px) {
            double dx = px - 128, dy = y - 120;
            double angle = std::atan2(dy, dx), radius = std::sqrt(dx * dx + dy * dy);
            row[3 * px] = static_cast<Uint8>(127 + 127 * std::sin(angle * 3 + radius * 0.05));
            row[3 * px + 1] = static_cast<Uint8>(127 + 127 * std::sin(angle * 3 + 2.1 + radius * 0.05));
            row[3 * px + 2] = static_cast<Uint8>(radius > 118 ? 20 : 255 - radius * 2);
        }
    }
}

// CLUTs at rows 480-511, x 0-383: 16-colour ramps, then 256-colour rainbows.
static void drawCluts(std::vector<Uint8>& vram) {
    for (int row = 480; row < 496; ++row) {
        for (int clut = 0; clut < 24; ++clut) {
            int hue = (clut * 5 + row) % 6;
            for (int i = 0; i < 16; ++i) {
                int v = i * 2, w = 31 - i * 2;
                Uint16 c = hue == 0 ? vramColor(v, v / 2, 0)
                         : hue == 1 ? vramColor(0, v, v / 2)
                         : hue == 2 ? vramColor(v / 2, 0, v)
                         : hue == 3 ? vramColor(v, v, v)
                         : hue == 4 ? vramColor(w, v, 4)
                                    : vramColor(4, w, v);
                putVramWord(vram, clut * 16 + i, row, i == 0 ? 0 : c);
            }
        }
    }
    for (int row = 496; row < 512; ++row) {
        for (int i = 0; i < 384; ++i) {
            double h = (i % 256) / 256.0 * 6.283 + row * 0.3;
            putVramWord(vram, i, row,
                        vramColor(clamp31(16 + 15 * std::sin(h)), clamp31(16 + 15 * std::sin(h + 2.09)),
                                  clamp31(16 + 15 * std::sin(h + 4.19))));
        }
    }
}

// One colour of HSV (hue in turns, saturation and value 0-1) as a 15-bit word.
static Uint16 hsvColor(double hue, double saturation, double value) {
    hue -= std::floor(hue);
    const double h = hue * 6, f = h - std::floor(h);
    const double p = value * (1 - saturation), q = value * (1 - saturation * f),
                 t = value * (1 - saturation * (1 - f));
    double r = value, g = t, b = p;
    switch (static_cast<int>(h) % 6) {
        case 1: r = q, g = value, b = p; break;
        case 2: r = p, g = value, b = t; break;
        case 3: r = p, g = q, b = value; break;
        case 4: r = t, g = p, b = value; break;
        case 5: r = value, g = p, b = q; break;
        default: break;
    }
    return vramColor(clamp31(r * 31.99), clamp31(g * 31.99), clamp31(b * 31.99));
}

// A row of sixteen 16-colour CLUTs at (256, 184)-(511, 184), as games keep their sprite palettes
// side by side. Entry 0 of each is 0, the transparent colour; 1-15 run from dark to light in a
// hue of their own. The one at (384, 184) is the palette the 4-bit sprites are drawn for, and
// the whole row, read as one 256-colour CLUT, gives every 8-bit index a colour.
static void drawSpritePaletteRow(std::vector<Uint8>& vram) {
    for (int clut = 0; clut < 16; ++clut) {
        const double hue = 0.07 + (clut - 8) / 16.0;
        putVramWord(vram, 256 + clut * 16, kSpriteClutRow, 0);
        for (int i = 1; i < 16; ++i) {
            const double level = i / 15.0;
            const Uint16 colour =
                hsvColor(hue + 0.08 * level, 0.9 - 0.55 * level * level, 0.2 + 0.8 * level);
            putVramWord(vram, 256 + clut * 16 + i, kSpriteClutRow, colour);
        }
    }
}

std::vector<Uint8> makeDemoVram() {
    std::vector<Uint8> vram(kSyntheticVramBytes, 0);
    drawFramebuffer(vram, 0, 0);
    drawFramebuffer(vram, 240, 6);  // the second buffer of a double-buffered display
    drawTexturePages4(vram);
    drawTexture8(vram);
    drawTextures15(vram);
    drawPicture24(vram);
    drawCluts(vram);
    drawSpritePaletteRow(vram);
    return vram;
}

std::vector<Uint8> makeNoiseVram(Uint32 seed) {
    std::vector<Uint8> vram(kSyntheticVramBytes);
    Uint32 state = seed ? seed : 1;
    for (Uint8& byte : vram) {
        state ^= state << 13;  // xorshift32
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<Uint8>(state >> 24);
    }
    return vram;
}

static std::vector<Uint8> wrapAt(const char* magic, size_t offset, const std::vector<Uint8>& vram) {
    // Filler before the image, then the image, then the rest of a save state (never read).
    std::vector<Uint8> file(offset + vram.size() + 4096, 0xA5);
    std::fill(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(offset), Uint8{0x5A});
    std::copy(magic, magic + 5, file.begin());
    std::copy(vram.begin(), vram.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    return file;
}

std::vector<Uint8> wrapAsEpsxe(const std::vector<Uint8>& vram) { return wrapAt("ePSXe", 2569183, vram); }
std::vector<Uint8> wrapAsNoPsx(const std::vector<Uint8>& vram) { return wrapAt("NO$PS", 2658416, vram); }

bool writeFileBytes(const std::string& path, const std::vector<Uint8>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Helpers shared by the unit tests: owned surfaces, files on disk and the test's own model of
// how a VRAM word looks on the overview.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

inline SurfacePtr ownSurface(SDL_Surface* surface) {
    return SurfacePtr(surface, &SDL_FreeSurface);
}

// The 15-bit surface a load lays over a VRAM image (red in the low bits, bit 15 under no mask).
inline SurfacePtr makeVramSurface(std::vector<Uint8>& vram) {
    return ownSurface(SDL_CreateRGBSurfaceFrom(vram.data(), 1024, 512, 16, 2048, 0x001F, 0x03E0,
                                               0x7C00, 0));
}

// A plain 32-bit XRGB surface of the overview's size, like the window surface of the overview.
inline SurfacePtr makeOverviewSurface() {
    return ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, SDL_PIXELFORMAT_RGB888));
}

// A real file on disk holding `bytes`, positioned at byte 0; it disappears when closed.
inline std::FILE* temporaryFileWith(const std::vector<Uint8>& bytes) {
    std::FILE* file = std::tmpfile();
    if (!file) return nullptr;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    return file;
}

inline Uint16 wordOf(const std::vector<Uint8>& vram, int x, int y) {
    size_t at = (static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)) * 2;
    return static_cast<Uint16>(vram[at] | vram[at + 1] << 8);
}

// A 5-bit component widened to 8 bits the way SDL's 16-to-32-bit copy does it here: scaled to
// 0..255 and rounded down (8 gives 65, 28 gives 230), not the bit-replicating (v << 3) | (v >> 2).
inline Uint32 widen5(Uint32 component) {
    return component * 255 / 31;
}

// The XRGB pixel that a VRAM word becomes when the 15-bit image is copied into the overview.
inline Uint32 overviewPixelOf(Uint16 word) {
    Uint32 r = widen5(word & 0x1Fu), g = widen5((word >> 5) & 0x1Fu),
           b = widen5((word >> 10) & 0x1Fu);
    return r << 16 | g << 8 | b;
}

// The whole VRAM image as the overview shows it with no marks, row-major, 1024 pixels a row.
inline std::vector<Uint32> overviewImageOf(const std::vector<Uint8>& vram) {
    std::vector<Uint32> image(1024 * 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) image[y * 1024 + x] = overviewPixelOf(wordOf(vram, x, y));
    }
    return image;
}

// The 1024 x 512 pixels of a 32-bit surface, read through its pitch.
inline std::vector<Uint32> pixelsOf32(const SDL_Surface* surface) {
    std::vector<Uint32> pixels(static_cast<size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) pixels[y * surface->w + x] = row[x];
    }
    return pixels;
}

// "(x, y)" of the first pixel where two row-major images of the given width differ, for messages.
inline std::string firstDifference(const std::vector<Uint32>& actual,
                                   const std::vector<Uint32>& expected, int width) {
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            char text[128];
            std::snprintf(text, sizeof text, "first difference at (%d, %d): 0x%08X, expected 0x%08X",
                          static_cast<int>(i % width), static_cast<int>(i / width), actual[i],
                          expected[i]);
            return text;
        }
    }
    return actual.size() == expected.size() ? "none" : "sizes differ";
}

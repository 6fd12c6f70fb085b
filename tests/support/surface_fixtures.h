// Fixtures for the tests on plain buffers and surfaces: owned surfaces, files on disk, and
// images read back.
#pragma once

#include "colour_model.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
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

// A fresh empty directory under the system's temporary directory, removed by the caller.
inline std::filesystem::path makeScratchDirectory(const char* tag) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path dir = base / (std::string(tag) + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(dir, error)) return dir;
    }
    return {};
}

// The whole VRAM image as the overview shows it with no marks, row-major, 1024 pixels a row.
inline std::vector<Uint32> overviewImageOf(const std::vector<Uint8>& vram) {
    std::vector<Uint32> image(1024 * 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) image[y * 1024 + x] = shown15(wordOf(vram, x, y));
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

// Index of the first byte where two buffers differ: a.size() when they are equal, 0 when only
// their sizes differ.
inline size_t firstDifferentByte(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) return i;
    }
    return a.size() == b.size() ? a.size() : 0;
}

// A failed copy's first different byte and its pixel, in rows of `width` pixels of
// `bytesPerPixel` bytes each, for messages: "first different byte 8 (pixel 2, 0)".
inline std::string differentByteReport(size_t at, int bytesPerPixel, int width) {
    const size_t pixel = at / static_cast<size_t>(bytesPerPixel);
    return "first different byte " + std::to_string(at) + " (pixel " +
           std::to_string(pixel % static_cast<size_t>(width)) + ", " +
           std::to_string(pixel / static_cast<size_t>(width)) + ")";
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

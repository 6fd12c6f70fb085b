// Synthetic VRAM images made by the project itself, for the demonstration and the tests.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

constexpr int kSyntheticVramBytes = 1024 * 512 * 2;

// One 15-bit colour word from 5-bit components.
inline Uint16 vramColor(int r, int g, int b) {
    return static_cast<Uint16>((r & 31) | (g & 31) << 5 | (b & 31) << 10);
}

// A realistic image: a 15-bit framebuffer picture at (0, 0) 320 x 240, 4-bit texture pages
// with their 16-colour CLUTs (the initial selection {384, 192, 256, 128} lies on 4-bit data),
// an 8-bit texture with a 256-colour CLUT, and a packed 24-bit picture.
std::vector<Uint8> makeDemoVram();

// Word-level access to an image held as little-endian bytes.
void putVramWord(std::vector<Uint8>& vram, int x, int y, Uint16 word);
Uint16 getVramWord(const std::vector<Uint8>& vram, int x, int y);

// A deterministic pseudo-random image (every byte from a seed), for tests that need no pattern.
std::vector<Uint8> makeNoiseVram(Uint32 seed);

// Save-state wrappers around an image: the magic, filler, then the image at the kind's offset.
std::vector<Uint8> wrapAsEpsxe(const std::vector<Uint8>& vram);
std::vector<Uint8> wrapAsNoPsx(const std::vector<Uint8>& vram);

// Writes bytes to a file; false when it cannot.
bool writeFileBytes(const std::string& path, const std::vector<Uint8>& bytes);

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

// A realistic image: two 256 x 240 15-bit framebuffers at (0, 0) and (0, 240), 4-bit texture
// pages at x 384-639, rows 0-159 and 192-511 (the initial selection {384, 192, 256, 128} lies on
// them), with the 16-colour CLUT they are drawn for at (384, 184), one Up from the initial CLUT
// marker, in a row of sixteen such CLUTs from (256, 184) that also serves as a 256-colour one
// where the 8 BPP view then puts the marker; an 8-bit texture, more CLUTs at rows 480-511,
// 15-bit textures and a packed 24-bit picture.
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

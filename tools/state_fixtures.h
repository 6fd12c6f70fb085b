// Save states of today's emulators made from their layouts around a VRAM image, for the tests,
// the fuzz seeds and the benchmark: what each emulator writes before, around and after the
// image, filled with bytes of their own so that no walk finds the image by luck.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// Compressed data as the libraries write it: one zlib stream, one zstd frame, one xz stream.
std::vector<Uint8> zlibBytes(const std::vector<Uint8>& bytes, int level = 6);
std::vector<Uint8> zstdBytes(const std::vector<Uint8>& bytes, int level = 3);
std::vector<Uint8> xzBytes(const std::vector<Uint8>& bytes, std::uint32_t preset = 0);

// RetroArch's RZIP around any bytes: the magic, the chunk size, the size of the whole, then
// each chunk of `chunkSize` bytes as a u32 length and a zlib stream.
std::vector<Uint8> rzipBytes(const std::vector<Uint8>& bytes, std::uint32_t chunkSize = 131072);

// RetroArch's RASTATE around a core's state: a replay block before it and an achievements
// block after it when asked for, then END.
std::vector<Uint8> rastateBytes(const std::vector<Uint8>& coreState, bool withReplay = true,
                                bool withAchievements = true);

// A PCSX-ReARMed core state: header, screenshot, RAM, ROM, hardware and CPU registers, the GPU
// block (its version word given) with the image, then what follows it (SPU and the rest).
std::vector<Uint8> pcsxRearmedState(const std::vector<Uint8>& vram, std::uint32_t gpuVersion = 1);

// Mednafen's layouts: the standalone emulator's (a preview, its MDFNRINP and BIOS_HASH
// sections) or Beetle PSX's (no preview, zero-padded to 16 MiB), with the older magic or the
// big-endian flag (then the image's words are stored high byte first) when asked for.
struct MednafenLayout {
    bool beetle = false;
    int previewWidth = 0;
    int previewHeight = 0;
    bool olderMagic = false;
    bool bigEndian = false;
};
std::vector<Uint8> mednafenState(const std::vector<Uint8>& vram, const MednafenLayout& layout);

// Byte offsets of a made Mednafen state's GPU section header and its image, for the tests that
// damage them.
struct MednafenPlaces {
    size_t gpuSectionAt = 0;
    size_t vramAt = 0;
};
MednafenPlaces mednafenPlaces(const std::vector<Uint8>& state);

// A DuckStation state: the 216-byte header, then a 256 x 196 RGBA screenshot when asked for
// (compressed as the data is, as version 69 writes it), then the data (CPU, RAM, GPU and its
// VRAM marker, SPU) compressed by `compression`: 0 none, 1 zlib, 2 zstd, 3 xz. Version 58
// writes no screenshot.
std::vector<Uint8> duckstationState(const std::vector<Uint8>& vram, std::uint32_t compression,
                                    std::uint32_t version, bool withScreenshot);

// A PCSX-Redux state: a protobuf message whose fields before the GPU's use every wire type
// (varints of several bytes, 64-bit, 32-bit, a group, nested messages), the gpu message with
// the image as its field 3, and fields after it; gzip-compressed as the emulator writes it
// unless `raw`.
std::vector<Uint8> pcsxReduxState(const std::vector<Uint8>& vram, bool raw = false);

// The save states that real emulators wrote of the console program in tools/psx
// (tests/fixtures/states, made by tools/make_emulator_states.sh), and the VRAM that program drew.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// The VRAM image of the pattern in tools/psx/vram_pattern.h: 1,048,576 bytes, little-endian
// words, row by row.
std::vector<Uint8> patternVram();

// The bytes a gzip stream unpacks to; empty when it is not one, or is damaged.
std::vector<Uint8> gunzipBytes(const std::vector<Uint8>& gzipped);

// The names of the files in tests/fixtures/states, one for each state.
extern const char* const kEmulatorStateFixtures[6];

// A file in tests/fixtures/states as the repository keeps it; empty when it cannot be read whole.
std::vector<Uint8> emulatorStateFileBytes(const std::string& fixture);

// The emulator's bytes of a file in tests/fixtures/states: the file as it is, or for a ".gz" the
// bytes it unpacks to (the repository keeps large uncompressed states gzip'd). Empty when it
// cannot be read whole.
std::vector<Uint8> emulatorStateBytes(const std::string& fixture);

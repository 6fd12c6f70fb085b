// Save states and compressed dumps read out of bytes in memory: the layers around a state
// (RetroArch's RZIP; zlib, zstd and xz; DuckStation's header around its compressed data) peeled,
// the state walked to its VRAM, and the image copied out. Anything else is read by the rules of
// the older kinds (ePSXe, no$psx, raw).
#pragma once

#include "vram/dump_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

// How many of its first bytes the reader looks at to tell a state from an older kind.
constexpr size_t kStateMagicBytes = 16;

// True when the first bytes begin a file read into memory as a state: a RetroArch, PCSX-ReARMed,
// Mednafen or DuckStation state, or zlib, zstd or xz data.
bool startsLikeAState(const std::uint8_t* header, size_t length);

// True for a state whose walk tells, from the start of its bytes, how far it must be read (its
// bytes need not all be read); false for compressed data, read whole.
bool statesItsOwnLength(const std::uint8_t* header, size_t length);

// How long a dump's bytes must be for the reader, given its first `length` bytes: no more than
// `length` when they are enough. The older kinds need the farthest any of them reads, a state
// the end of its image, and compressed data all of itself.
size_t dumpBytesWanted(const std::uint8_t* bytes, size_t length);

// The reading of a whole dump held in memory: its kind, its image (at most kVramBytes, into
// vramBuffer), or why a state's image cannot be had (stateFailure) or compressed data cannot be
// decompressed (inflateFailure).
VramReadResult readDumpFromBytes(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer);

// What the user is told about a state that a compressed layer breaks off: its kind (told from
// the bytes out so far) and the damage, or empty when those bytes are of no state.
std::string brokenStateFailure(const std::uint8_t* bytes, size_t length, bool cutShort,
                               const std::string& libraryReason, const char* codec);

// The kind's name in a line, e.g. "a RetroArch save state of Beetle PSX".
std::string describeState(DumpKind kind, const char* core);

// The walkers of the save states that hold the VRAM at a place their own bytes tell: RetroArch's
// RASTATE blocks, the cores' states inside them (PCSX-ReARMed, Mednafen / Beetle PSX), PCSX-Redux's
// protobuf message, and DuckStation's data once decompressed. Each is a pure function over a
// buffer that may be only the start of the whole, with every length checked before it is used.
#pragma once

#include "vram/dump_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class ProbeOutcome {
    NotThis,  // the bytes are not of this format
    Found,    // the image starts at vramAt; for the save states of today all of it is there
    Short,    // the walk needs the bytes to be `wanted` long to go on (damage says where it stopped)
    Damaged,  // of this format, but the VRAM cannot be had (damage says why)
};

struct StateProbe {
    ProbeOutcome outcome = ProbeOutcome::NotThis;
    DumpKind kind = DumpKind::Raw;
    const char* core = nullptr;  // the core whose state a RetroArch state holds, once known
    size_t vramAt = 0;
    bool bigEndianWords = false;  // the image's words stored high byte first
    size_t wanted = 0;
    std::string damage;
};

// The most of any save state, or of its decompressed data, that is read: a Beetle PSX state,
// zero-padded to 16 MiB, four times over. Sizes past it are refused before any allocation.
constexpr size_t kLongestStateRead = 64u * 1024 * 1024;

// Byte offsets in a PCSX-ReARMed state: its GPU block's version word, and the image after the
// block's status and control words.
constexpr size_t kPcsxRearmedGpuVersionAt = 2724669;
constexpr size_t kPcsxRearmedVramAt = 2725701;

// `final` says the bytes are the whole of what there is; otherwise a walk that runs out asks for
// more (Short). A format recognised only by a walk that reaches its VRAM (PCSX-Redux's message
// has no magic) is NotThis when the whole gives it no VRAM.
StateProbe probeRetroArchState(const std::uint8_t* bytes, size_t length, bool final);
StateProbe probePcsxRearmedState(const std::uint8_t* bytes, size_t length);
StateProbe probeMednafenState(const std::uint8_t* bytes, size_t length);
StateProbe probePcsxReduxState(const std::uint8_t* bytes, size_t length, bool final);

// DuckStation's data: the image follows the first marker 08 00 00 00 "GPU-VRAM". Searches
// bytes [from, length) (a caller searching as data arrives passes where the last search ended);
// returns the image's offset, or kNoDuckstationVram when the marker is not there. A marker cut
// by `length` is found by the next search, which starts 11 bytes back.
constexpr size_t kNoDuckstationVram = SIZE_MAX;
size_t findDuckstationVram(const std::uint8_t* bytes, size_t length, size_t from);

// Where a search of bytes that have grown to `length` should start next time.
size_t duckstationSearchResumesAt(size_t length);

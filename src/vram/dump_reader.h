// Reading the VRAM image out of a raw dump, an ePSXe save state or a no$psx snapshot, or a save
// state of RetroArch, PCSX-ReARMed, Mednafen, Beetle PSX, DuckStation or PCSX-Redux, each of them
// either as it is or compressed.
#pragma once

#include "pixels/vram_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class DumpKind { Raw, Epsxe, NoPsx, RetroArch, PcsxRearmed, Mednafen, DuckStation, PcsxRedux };

// Byte offsets of the VRAM image inside the two save-state formats.
constexpr long kEpsxeVramOffset = 2569183;  // 0x2733DF, odd on purpose: the format packs it so
constexpr long kNoPsxVramOffset = 2658416;  // 0x289070

// Kind of dump from its first bytes; fewer than five bytes is always a raw dump. Case-sensitive.
DumpKind detectDumpKind(const std::uint8_t* header, size_t headerLength);

// Byte at which the kind holds its VRAM image.
long vramOffsetOf(DumpKind kind);

struct VramReadResult {
    DumpKind kind;
    size_t imageBytes;  // bytes of the image taken into the buffer, at most kVramBytes
    int error;          // errno of a failed read or seek, 0 when the file read cleanly
    std::string inflateFailure = {};  // zlib's reason when a gzip stream cannot be inflated
    bool inflated = false;            // the kind and the image came from a gzip stream's bytes
    // A save state whose image cannot be had: its kind and what is wrong, e.g. "a RetroArch
    // save state, cut short in its compressed data".
    std::string stateFailure = {};
};

// The most a dump of any kind is read to: the farthest image offset plus the image. A gzip
// stream is inflated no further.
constexpr size_t kLongestDumpRead = static_cast<size_t>(kNoPsxVramOffset) + kVramBytes;

// Fills vramBuffer from its first byte with at most kVramBytes of the file's image; a short image
// leaves the rest of the buffer as it was. A gzip file is inflated first and its bytes read by the
// same rules; a save state is read whole, and gives its whole image or a stateFailure. Leaves
// the file open.
VramReadResult readVramImage(std::FILE* file, std::uint8_t* vramBuffer);

// The same rules over a dump held in memory: its kind, its image, or why it has none (a gzip
// stream is inflated only from a file; in memory its bytes are a raw dump's).
VramReadResult readVramImageFromBytes(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer);

// 1048576 as "1,048,576", for the lines the user is told.
std::string groupedDigits(std::uint64_t value);

// What the user is told about a dump that cannot be opened, from the open's errno, e.g. "cannot
// open 'x.bin': No such file or directory".
std::string openFailure(const std::string& path, int error);

// What the user is told about a read that took fewer than kVramBytes image bytes, e.g. "'x.bin'
// holds 0 of the 1,048,576 image bytes; the rest stays black" (at the first load; at a later
// one the rest is left as it was); empty when the image is whole. The count is of image bytes:
// those from the kind's offset on, in the inflated bytes for a gzip file.
std::string shortImageNotice(const std::string& path, const VramReadResult& read, bool firstLoad);

// What the user is told about a read of the dump at path: why it gave no image, e.g. "cannot
// read 'x.bin': Is a directory", "cannot decompress 'x.gz': invalid block type" or "cannot read
// 'x.state': a RetroArch save state, cut short in its compressed data" (the notice empty then);
// else nothing wrong and the short-image notice.
struct ReadReport {
    std::string failure;
    std::string notice;
};
ReadReport reportRead(const std::string& path, const VramReadResult& read, bool firstLoad);

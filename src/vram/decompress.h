// In-memory decompression of zlib, zstd and xz data (through zlib, libzstd and liblzma) into a
// bounded buffer, stopping as soon as the caller has all it needs of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class Codec { Zlib, Zstd, Xz };

// How long the output must be for the caller, given what is out so far; a value no greater
// than `produced` means it has enough and decompression stops there.
using OutputWanted = std::function<size_t(const std::uint8_t* out, size_t produced)>;

// Asks `wanted` again only once the output has reached what it last asked for; true when it
// has enough. `asked` starts at 0 and is kept between calls.
bool outputSuffices(const OutputWanted& wanted, const std::uint8_t* out, size_t produced,
                    size_t& asked);

struct Decompression {
    size_t produced = 0;
    bool ended = false;     // the stream ended: all of its data is out
    bool cutShort = false;  // the input ended inside the stream
    std::string failure;    // the library's words for corrupt data (or an unusable library)
};

// Decompresses `in` into `out` (room for `capacity` bytes), straight into it with no window of
// the library's own in between, and fed a slice of input at a time so that it stops soon after
// `wanted` has enough; or at the stream's end, or when the output is full. zstd frames and xz streams written one after
// another are joined; a zlib stream is one stream, and bytes after it are ignored.
Decompression decompress(Codec codec, const std::uint8_t* in, size_t inLength, std::uint8_t* out,
                         size_t capacity, const OutputWanted& wanted);

// The codec's name as the user is told it ("zlib", "zstd", "xz").
const char* codecName(Codec codec);

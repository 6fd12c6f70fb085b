// Gzip-compressed dumps (save states are often written so): inflated into memory, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include "vram/decompress.h"

#include <cstdio>
#include <memory>
#include <string>

enum class GzipOutcome {
    Inflated,  // bytes holds the inflated data, at most the limit
    NotGzip,   // zlib refused the header: bytes holds what was read of the file, for a raw reading
    Failed,    // a corrupt or cut-off stream (reason), or a failed read (error); bytes holds
               // what was inflated before it
};

struct GzipInflation {
    GzipOutcome outcome = GzipOutcome::Failed;
    std::unique_ptr<std::uint8_t[]> bytes;
    size_t length = 0;
    std::string reason;  // zlib's words for a stream that cannot be inflated
    int error = 0;       // errno of a failed read of the file
    bool cutShort = false;  // the file ended inside the stream
};

// True when the bytes begin with the gzip magic, 1F 8B.
bool startsWithGzipMagic(const std::uint8_t* bytes, size_t length);

// Bytes in (`head`, then the rest of `file`), at most `limit` inflated bytes out, or zlib's reason.
// Inflation stops early once `wanted` (asked again whenever the output reaches what it last
// gave) returns no more than what is out. Concatenated members are joined as zcat does; bytes
// after the last member are ignored.
GzipInflation inflateGzip(std::FILE* file, const std::uint8_t* head, size_t headLength, size_t limit,
                          const OutputWanted& wanted);

// Gzip-compressed files made with zlib, for the tests and the fuzz seeds.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// The bytes as one gzip member; with a name, the header carries it (as gzip(1) writes it).
// Level 0 stores the bytes, so the member's size is known: 10 + 5 per block of 65,535 + 8.
std::vector<Uint8> gzipBytes(const std::vector<Uint8>& bytes, const char* name = nullptr,
                             int level = 6);

// A gzip member of `prefix` followed by `zeros` zero bytes, made without holding them: one
// compressed megabyte of zeros repeated. Gigabytes of zeros take a few megabytes.
std::vector<Uint8> gzipZeroBomb(const std::vector<Uint8>& prefix, std::uint64_t zeros);

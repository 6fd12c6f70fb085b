// Little- and big-endian fields read out of a byte buffer, and the bounds arithmetic every
// walker of a save state does before it reads one.
#pragma once

#include <cstddef>
#include <cstdint>

inline std::uint32_t littleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t littleEndian64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(littleEndian32(p)) |
           static_cast<std::uint64_t>(littleEndian32(p + 4)) << 32;
}

// True when [at, at + count) lies inside a buffer of `length` bytes, without overflowing.
inline bool fitsIn(size_t length, size_t at, std::uint64_t count) {
    return at <= length && count <= length - at;
}

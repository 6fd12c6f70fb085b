// The VRAM image's geometry and the packed 24-bit view's, known to every layer.
#pragma once

// PlayStation VRAM: 512 rows of 1024 little-endian 16-bit words.
constexpr int kVramWidth = 1024;
constexpr int kVramHeight = 512;
constexpr int kVramWordBytes = 2;
constexpr int kVramRowBytes = kVramWidth * kVramWordBytes;
constexpr int kVramBytes = kVramRowBytes * kVramHeight;  // 0x100000

// Packed 24-bit view: 682 whole 3-byte pixels fit in a 2048-byte row (682 * 3 = 2046).
constexpr int kRgb24Width = 682;
constexpr int kRgb24Pitch = kRgb24Width * 4;
constexpr int kRgb24Bytes = kRgb24Pitch * kVramHeight;  // 0x155000

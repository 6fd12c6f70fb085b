// Runs every pixel loop at every level this CPU runs on one seeded image and prints a digest of
// each output, one line per loop and level, so that a build for another system (the Windows
// build under Wine) can be compared line for line with the Linux build, whose levels the unit
// tests check. Exits with 1 when a level's output differs from the portable loops'.
#include "pixels/pixel_loops.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// FNV-1a over the bytes: equal outputs give equal lines.
unsigned long long digest(const std::vector<Uint8>& bytes) {
    unsigned long long hash = 14695981039346656037ull;
    for (Uint8 b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

std::vector<Uint8> noise(size_t size, Uint32 seed) {
    std::vector<Uint8> bytes(size);
    for (Uint8& b : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = static_cast<Uint8>(seed >> 24);
    }
    return bytes;
}

const char* levelName(KernelLevel level) {
    switch (level) {
        case KernelLevel::Portable: return "portable";
        case KernelLevel::Ssse3: return "ssse3";
        case KernelLevel::Avx2: return "avx2";
        case KernelLevel::Avx512Vbmi: break;
    }
    return "avx512vbmi";
}

// Odd widths and offsets, so every loop runs its vector body and its tail, from unaligned rows.
constexpr int kWidth = 1021, kRows = 7, kSourcePitch = kVramRowBytes, kTargetPitch = 4096 + 12;

// Every loop's outputs at one level, each as a digest.
std::vector<unsigned long long> runLoops(const PixelLoops& loops, const std::vector<Uint8>& vram,
                                         const Uint32* table, const Uint16* table565) {
    std::vector<unsigned long long> out;
    std::vector<Uint8> target(static_cast<size_t>(kTargetPitch) * kRows + 64, 0x5A);
    loops.copyVram15Rows(vram.data() + 6, kSourcePitch, target.data() + 4, kTargetPitch, kWidth,
                         kRows);
    out.push_back(digest(target));
    target.assign(target.size(), 0x5A);
    loops.copyRgb24Rows(vram.data() + 3, kSourcePitch, target.data() + 8, kTargetPitch, 681,
                        kRows);
    out.push_back(digest(target));
    for (int nibbles = 1; nibbles >= 0; --nibbles) {
        // 4 BPP: two indices a byte; 8 BPP: one. Both give kWidth pixels a row.
        int sourceBytes = nibbles ? 509 : 1019;
        int pixels = nibbles ? 2 * sourceBytes : sourceBytes;
        std::vector<Uint8> indices(static_cast<size_t>(pixels + 5) * kRows, 0xA5);
        target.assign(target.size(), 0x5A);
        IndexRows rows = {vram.data() + 10, kSourcePitch, sourceBytes, kRows, indices.data() + 1,
                          pixels + 5,        target.data() + 4, kTargetPitch};
        (nibbles ? loops.unpackNibbleRows : loops.unpackByteRows)(rows, table);
        out.push_back(digest(indices));
        out.push_back(digest(target));
    }
    std::vector<Uint8> rgb24(kRgb24Bytes, 0x5A);
    loops.convertRgb24Pixels(vram.data(), rgb24.data());
    out.push_back(digest(rgb24));
    // The RGB565 targets: two bytes a pixel.
    constexpr int kPitch565 = 2048 + 6;
    target.assign(target.size(), 0x5A);
    loops.copyVram15RowsTo565(vram.data() + 6, kSourcePitch, target.data() + 2, kPitch565, kWidth,
                              kRows);
    out.push_back(digest(target));
    target.assign(target.size(), 0x5A);
    loops.copyRgb24RowsTo565(vram.data() + 3, kSourcePitch, target.data() + 4, kPitch565, 681,
                             kRows);
    out.push_back(digest(target));
    for (int nibbles = 1; nibbles >= 0; --nibbles) {
        int sourceBytes = nibbles ? 509 : 1019;
        int pixels = nibbles ? 2 * sourceBytes : sourceBytes;
        std::vector<Uint8> indices(static_cast<size_t>(pixels + 5) * kRows, 0xA5);
        target.assign(target.size(), 0x5A);
        IndexRows rows = {vram.data() + 10, kSourcePitch, sourceBytes, kRows, indices.data() + 1,
                          pixels + 5,        target.data() + 2, kPitch565};
        (nibbles ? loops.unpackNibbleRowsTo565 : loops.unpackByteRowsTo565)(rows, table565);
        out.push_back(digest(indices));
        out.push_back(digest(target));
    }
    return out;
}

}  // namespace

int main(int, char**) {
    const char* const names[] = {"copyVram15Rows",         "copyRgb24Rows",
                                 "unpackNibbleRows indices", "unpackNibbleRows pixels",
                                 "unpackByteRows indices",   "unpackByteRows pixels",
                                 "convertRgb24Pixels",       "copyVram15RowsTo565",
                                 "copyRgb24RowsTo565",       "unpackNibbleRowsTo565 indices",
                                 "unpackNibbleRowsTo565 pixels",
                                 "unpackByteRowsTo565 indices",
                                 "unpackByteRowsTo565 pixels"};
    std::vector<Uint8> vram = noise(kVramBytes, 0x9E3779B9u);
    std::vector<Uint8> tableBytes = noise(256 * sizeof(Uint32), 0x2545F491u);
    Uint32 table[256];
    std::memcpy(table, tableBytes.data(), sizeof table);
    Uint16 table565[256];
    std::memcpy(table565, tableBytes.data(), sizeof table565);

    std::vector<unsigned long long> portable;
    int status = 0;
    for (int level = 0; level <= static_cast<int>(availableKernelLevel()); ++level) {
        KernelLevel kernelLevel = static_cast<KernelLevel>(level);
        PixelLoops loops = choosePixelLoops(kernelLevel);
        std::vector<unsigned long long> out = runLoops(loops, vram, table, table565);
        if (level == 0) portable = out;
        for (size_t i = 0; i < out.size(); ++i) {
            std::printf("%-10s %-30s %016llx\n", levelName(kernelLevel), names[i], out[i]);
            if (out[i] != portable[i]) {
                std::printf("%s: %s differs from the portable loop\n", levelName(kernelLevel),
                            names[i]);
                status = 1;
            }
        }
    }
    return status;
}

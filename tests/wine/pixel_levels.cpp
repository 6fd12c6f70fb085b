// Runs every pixel loop at every level this CPU runs on one seeded image and prints a digest of
// each output, one line per loop and level, so that a build for another system (the Windows
// build under Wine) can be compared line for line with the Linux build, whose levels the unit
// tests check. Exits with 1 when a level's output differs from the portable loops'.
#include "pixels/pixel_loops.h"

#include <cstdio>
#include <cstring>
#include <string>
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

// Odd widths and offsets, so every loop runs its vector body and its tail, from unaligned rows.
constexpr int kWidth = 1021, kRows = 7, kSourcePitch = kVramRowBytes;

struct Inputs {
    std::vector<Uint8> vram;
    IndexTable table;  // noise: every format's entries
};

// Where a loop writes into a window format: pixelBytes a pixel, rows three pixels longer than
// the widest copy, the first row one pixel in.
struct TargetRows {
    int pixelBytes;
    int pitch() const { return pixelBytes * (kVramWidth + 3); }
    std::vector<Uint8> fresh() const {
        return std::vector<Uint8>(static_cast<size_t>(pitch()) * kRows + 64, 0x5A);
    }
};

// One index unpack: the indices and the pixels it writes. 4 BPP: two indices a byte; 8 BPP:
// one. Both give kWidth pixels a row.
void runUnpack(void (*unpack)(const IndexRows&, const IndexTable&), bool nibbles,
               const Inputs& in, const TargetRows& t, std::vector<unsigned long long>& out) {
    const int sourceBytes = nibbles ? 509 : 1019;
    const int pixels = nibbles ? 2 * sourceBytes : sourceBytes;
    std::vector<Uint8> indices(static_cast<size_t>(pixels + 5) * kRows, 0xA5);
    std::vector<Uint8> target = t.fresh();
    const IndexRows rows = {in.vram.data() + 10, kSourcePitch,   sourceBytes,
                            kRows,               indices.data() + 1, pixels + 5,
                            target.data() + t.pixelBytes, t.pitch()};
    unpack(rows, in.table);
    out.push_back(digest(indices));
    out.push_back(digest(target));
}

// Every loop into one window format, each with the digests it adds.
struct LoopCase {
    const char* names[2];  // of its digests; the second null when it has one
    void (*run)(const WindowLoops& loops, const Inputs& in, const TargetRows& t,
                std::vector<unsigned long long>& out);
};

const LoopCase kLoopCases[] = {
    {{"copyVram15Rows", nullptr},
     [](const WindowLoops& loops, const Inputs& in, const TargetRows& t,
        std::vector<unsigned long long>& out) {
         std::vector<Uint8> target = t.fresh();
         loops.copyVram15Rows(in.vram.data() + 6, kSourcePitch, target.data() + t.pixelBytes,
                              t.pitch(), kWidth, kRows);
         out.push_back(digest(target));
     }},
    {{"copyRgb24Rows", nullptr},
     [](const WindowLoops& loops, const Inputs& in, const TargetRows& t,
        std::vector<unsigned long long>& out) {
         std::vector<Uint8> target = t.fresh();
         loops.copyRgb24Rows(in.vram.data() + 3, kSourcePitch, target.data() + 2 * t.pixelBytes,
                             t.pitch(), 681, kRows);
         out.push_back(digest(target));
     }},
    {{"unpackNibbleRows indices", "unpackNibbleRows pixels"},
     [](const WindowLoops& loops, const Inputs& in, const TargetRows& t,
        std::vector<unsigned long long>& out) {
         runUnpack(loops.unpackNibbleRows, true, in, t, out);
     }},
    {{"unpackByteRows indices", "unpackByteRows pixels"},
     [](const WindowLoops& loops, const Inputs& in, const TargetRows& t,
        std::vector<unsigned long long>& out) {
         runUnpack(loops.unpackByteRows, false, in, t, out);
     }},
};

struct FormatCase {
    const char* name;
    WindowFormat format;
    int pixelBytes;
};

const FormatCase kFormatCases[] = {{"xrgb", WindowFormat::Xrgb8888, 4},
                                   {"rgb565", WindowFormat::Rgb565, 2}};

// Every loop's outputs at one level, each as a digest with its name.
void runLoops(const PixelLoops& loops, const Inputs& in, std::vector<std::string>& names,
              std::vector<unsigned long long>& out) {
    std::vector<Uint8> rgb24(kRgb24Bytes, 0x5A);
    loops.convertRgb24Pixels(in.vram.data(), rgb24.data());
    names.push_back("convertRgb24Pixels");
    out.push_back(digest(rgb24));
    for (const FormatCase& f : kFormatCases) {
        for (const LoopCase& c : kLoopCases) {
            c.run(loops.into[static_cast<int>(f.format)], in, TargetRows{f.pixelBytes}, out);
            for (const char* name : c.names) {
                if (name) names.push_back(std::string(name) + " " + f.name);
            }
        }
    }
}

}  // namespace

int main(int, char**) {
    Inputs in;
    in.vram = noise(kVramBytes, 0x9E3779B9u);
    std::vector<Uint8> tableBytes = noise(sizeof in.table, 0x2545F491u);
    std::memcpy(&in.table, tableBytes.data(), sizeof in.table);

    std::vector<unsigned long long> portable;
    int status = 0;
    for (int level = 0; level <= static_cast<int>(availableKernelLevel()); ++level) {
        KernelLevel kernelLevel = static_cast<KernelLevel>(level);
        std::vector<std::string> names;
        std::vector<unsigned long long> out;
        runLoops(choosePixelLoops(kernelLevel), in, names, out);
        if (level == 0) portable = out;
        for (size_t i = 0; i < out.size(); ++i) {
            std::printf("%-10s %-30s %016llx\n", kernelLevelName(kernelLevel), names[i].c_str(), out[i]);
            if (out[i] != portable[i]) {
                std::printf("%s: %s differs from the portable loop\n", kernelLevelName(kernelLevel),
                            names[i].c_str());
                status = 1;
            }
        }
    }
    return status;
}

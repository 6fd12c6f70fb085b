#include "emulator_states.h"

#include "pixels/vram_layout.h"
#include "psx/vram_pattern.h"

#include <zlib.h>

#include <cstdio>

std::vector<Uint8> patternVram() {
    std::vector<Uint8> vram(kVramBytes);
    for (int y = 0; y < kVramHeight; ++y) {
        for (int x = 0; x < kVramWidth; ++x) {
            const unsigned short word =
                vram_pattern_word(static_cast<unsigned>(x), static_cast<unsigned>(y));
            const size_t at = (static_cast<size_t>(y) * kVramWidth + x) * kVramWordBytes;
            vram[at] = static_cast<Uint8>(word & 0xFF);
            vram[at + 1] = static_cast<Uint8>(word >> 8);
        }
    }
    return vram;
}

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<Uint8> emulatorStateBytes(const std::string& fixture) {
    const std::string path = std::string(VRAMVIEW_STATE_FIXTURES) + "/" + fixture;
    std::vector<Uint8> bytes;
    Uint8 chunk[65536];
    if (endsWith(fixture, ".gz")) {
        gzFile file = gzopen(path.c_str(), "rb");
        if (!file) return {};
        int got;
        while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
        const bool whole = got == 0;
        gzclose(file);
        return whole ? bytes : std::vector<Uint8>{};
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool whole = std::ferror(file) == 0;
    std::fclose(file);
    return whole ? bytes : std::vector<Uint8>{};
}

/*
 * Builds the VRAM image the test pattern defines and loads the save states to compare with it. A
 * fixture name becomes a path, the file is read whole, and a ".gz" ending sends its bytes through
 * zlib. Failures at each of these steps come back as an empty vector, so callers have one check to
 * make.
 */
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
            // Pixel (3, 1) starts at byte (1 * 1024 + 3) * 2 = 2054.
            const size_t at = (static_cast<size_t>(y) * kVramWidth + x) * kVramWordBytes;
            vram[at] = static_cast<Uint8>(word & 0xFF);
            vram[at + 1] = static_cast<Uint8>(word >> 8);
        }
    }
    return vram;
}

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first, as the subtraction would wrap for a shorter text.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<Uint8> gunzipBytes(const std::vector<Uint8>& gzipped) {
    z_stream stream = {};
    // 16 + the largest window: a gzip header and trailer around the deflate stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
    stream.next_in = const_cast<Bytef*>(gzipped.data());
    stream.avail_in = static_cast<uInt>(gzipped.size());
    std::vector<Uint8> bytes;
    Uint8 chunk[65536];
    int status;
    do {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        // When cut-short input runs out, inflate can make no progress and returns Z_BUF_ERROR,
        // which ends the loop.
        status = inflate(&stream, Z_NO_FLUSH);
        bytes.insert(bytes.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (status == Z_OK);
    inflateEnd(&stream);
    // Z_STREAM_END comes only after the trailer's checksum and length match; otherwise the partial
    // output is dropped.
    return status == Z_STREAM_END ? bytes : std::vector<Uint8>{};
}

const char* const kEmulatorStateFixtures[6] = {
    "mednafen-slot.mc0",           "mednafen-autosave.mca",     "retroarch-beetle-rzip.state",
    "retroarch-beetle.state.gz",   "web-pcsx-rearmed.state.gz", "web-beetle.state.gz",
};

std::vector<Uint8> emulatorStateFileBytes(const std::string& fixture) {
    const std::string path = std::string(VRAMVIEW_STATE_FIXTURES) + "/" + fixture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    std::vector<Uint8> bytes;
    Uint8 chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and needs the file
    // still open.
    const bool whole = std::ferror(file) == 0;
    std::fclose(file);
    return whole ? bytes : std::vector<Uint8>{};
}

std::vector<Uint8> emulatorStateBytes(const std::string& fixture) {
    const std::vector<Uint8> bytes = emulatorStateFileBytes(fixture);
    return endsWith(fixture, ".gz") && !bytes.empty() ? gunzipBytes(bytes) : bytes;
}

// Save-state fixtures, written field by field after each emulator's layout.
#include "state_fixtures.h"

#include "gzip_fixtures.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

// Filler that differs from its neighbours and from every image the tests use: a pseudo-random
// block of a prime length repeated, so that the compressors shrink it as they shrink a game's
// RAM, and compressed states stay small.
std::vector<Uint8> filler(size_t length, Uint32 seed) {
    // The block length is odd as well as prime, so repeats drift against power-of-two boundaries
    // instead of lining up with them.
    constexpr size_t kBlock = 4099;
    std::vector<Uint8> bytes(length);
    Uint32 state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        // Blocks 0 to 63 restart from the same state and are identical. The quotient then raises
        // the start state by 1 for each further 64 blocks, so the content first changes at byte
        // 262336 (64 * 4099).
        if (i % kBlock == 0) state = seed * 2654435761u + 1 + static_cast<Uint32>(i / (kBlock * 64));
        state = state * 1103515245u + 12345u;
        // Bits 23-30 are taken because the low bits of a generator modulo a power of two repeat
        // after very short periods.
        bytes[i] = static_cast<Uint8>(state >> 23);
    }
    return bytes;
}

void append(std::vector<Uint8>& out, const std::vector<Uint8>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendText(std::vector<Uint8>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

void append32(std::vector<Uint8>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<Uint8>(value >> (8 * i)));
}

void append64(std::vector<Uint8>& out, std::uint64_t value) {
    append32(out, static_cast<std::uint32_t>(value));
    append32(out, static_cast<std::uint32_t>(value >> 32));
}

// Overwrites four bytes in place, low byte first, for header fields known only once later parts
// are built. The bytes must already exist: the vector does not grow here.
void put32(std::vector<Uint8>& out, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<Uint8>(value >> (8 * i));
}

// --- Mednafen sections and variables.
void appendVariable(std::vector<Uint8>& section, const char* name, const std::vector<Uint8>& data) {
    // The name length is a single byte, so a name can have at most 255 characters, and no
    // terminator follows it. "GPR" with 128 bytes of data becomes 3, 'G', 'P', 'R', 128, 0, 0, 0,
    // then the data.
    section.push_back(static_cast<Uint8>(std::strlen(name)));
    appendText(section, name);
    append32(section, static_cast<std::uint32_t>(data.size()));
    append(section, data);
}

void appendSection(std::vector<Uint8>& state, const char* name, const std::vector<Uint8>& body) {
    // The name field is a fixed 32 bytes, zero-filled after the text, so a name must not be longer
    // than that. The size written after it counts the body alone, not this 36-byte header.
    Uint8 padded[32] = {};
    std::memcpy(padded, name, std::strlen(name));
    state.insert(state.end(), padded, padded + 32);
    append32(state, static_cast<std::uint32_t>(body.size()));
    append(state, body);
}

// --- Protobuf fields.
void appendVarint(std::vector<Uint8>& out, std::uint64_t value) {
    // Seven bits go out at a time, lowest first, with the top bit set while more follow. 300
    // (0x12C) gives 0xAC, then 300 >> 7 = 2 gives 0x02. Zero skips the loop and still writes one
    // byte.
    while (value >= 0x80) {
        out.push_back(static_cast<Uint8>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<Uint8>(value));
}

void appendTag(std::vector<Uint8>& out, std::uint32_t field, unsigned type) {
    // The shift binds before the OR, and widening first keeps the top bits of a large field
    // number. Field 3 of type 2 gives 3 * 8 + 2 = 0x1A.
    appendVarint(out, std::uint64_t{field} << 3 | type);
}

// The length comes before the payload, so a nested message has to be complete before it is passed
// in.
void appendLengthDelimited(std::vector<Uint8>& out, std::uint32_t field, const std::vector<Uint8>& payload) {
    appendTag(out, field, 2);
    appendVarint(out, payload.size());
    append(out, payload);
}

// --- DuckStation's markers: a u32 length and the text.
void appendMarker(std::vector<Uint8>& out, const char* name) {
    append32(out, static_cast<std::uint32_t>(std::strlen(name)));
    appendText(out, name);
}

// Each library runs at the default level its wrapper declares. Any value other than 1, 2 or 3
// returns the bytes unchanged, just as 0 does.
std::vector<Uint8> duckstationCompressed(const std::vector<Uint8>& bytes, std::uint32_t compression) {
    switch (compression) {
        case 1: return zlibBytes(bytes);
        case 2: return zstdBytes(bytes);
        case 3: return xzBytes(bytes);
        default: return bytes;
    }
}

}  // namespace

std::vector<Uint8> zlibBytes(const std::vector<Uint8>& bytes, int level) {
    // The buffer starts at the worst-case size. `length` goes in as that capacity and comes out as
    // the number of bytes written, to which the vector is then cut.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Uint8> out(length);
    compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), level);
    out.resize(length);
    return out;
}

std::vector<Uint8> zstdBytes(const std::vector<Uint8>& bytes, int level) {
    std::vector<Uint8> out(ZSTD_compressBound(bytes.size()));
    const size_t length = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), level);
    // ZSTD_compress reports errors through the same size_t as the length, as huge values, so the
    // result must be tested before it is used as a size. A failure yields an empty vector.
    out.resize(ZSTD_isError(length) ? 0 : length);
    return out;
}

std::vector<Uint8> xzBytes(const std::vector<Uint8>& bytes, std::uint32_t preset) {
    std::vector<Uint8> out(lzma_stream_buffer_bound(bytes.size()));
    // This is a write position that the encoder advances, so it must start at 0. As with zstd, a
    // failed encoding returns an empty vector.
    size_t length = 0;
    if (lzma_easy_buffer_encode(preset, LZMA_CHECK_CRC64, nullptr, bytes.data(), bytes.size(),
                                out.data(), &length, out.size()) != LZMA_OK) {
        length = 0;
    }
    out.resize(length);
    return out;
}

// `chunkSize` must not be 0, or the loop would never advance. It counts uncompressed bytes: 300000
// bytes at the default size make chunks of 131072, 131072 and 37856. Empty input gives the 20-byte
// header alone.
std::vector<Uint8> rzipBytes(const std::vector<Uint8>& bytes, std::uint32_t chunkSize) {
    std::vector<Uint8> out;
    appendText(out, "#RZIPv");
    out.push_back(1);
    out.push_back('#');
    append32(out, chunkSize);
    append64(out, bytes.size());
    for (size_t at = 0; at < bytes.size(); at += chunkSize) {
        const size_t end = std::min(bytes.size(), at + chunkSize);
        const std::vector<Uint8> chunk = zlibBytes(std::vector<Uint8>(bytes.begin() + at, bytes.begin() + end));
        append32(out, static_cast<std::uint32_t>(chunk.size()));
        append(out, chunk);
    }
    return out;
}

std::vector<Uint8> rastateBytes(const std::vector<Uint8>& coreState, bool withReplay, bool withAchievements) {
    std::vector<Uint8> out;
    appendText(out, "RASTATE");
    out.push_back(1);
    // Ids are four characters, hence the trailing spaces in "MEM " and "END ". The stored size is
    // the payload's own, without the padding.
    auto block = [&out](const char* id, const std::vector<Uint8>& payload) {
        appendText(out, id);
        append32(out, static_cast<std::uint32_t>(payload.size()));
        append(out, payload);
        // Rounding the whole buffer also rounds the payload, since the magic with its version byte
        // takes 8 bytes and each block header another 8. The 1237-byte replay payload is padded to
        // 1240, the 45-byte one to 48.
        out.resize((out.size() + 7) & ~size_t{7}, 0);
    };
    // Odd lengths, so the padding to 8 bytes matters.
    if (withReplay) block("RPLY", filler(1237, 31));
    block("MEM ", coreState);
    if (withAchievements) block("ACHV", filler(45, 32));
    block("END ", {});
    return out;
}

std::vector<Uint8> pcsxRearmedState(const std::vector<Uint8>& vram, std::uint32_t gpuVersion) {
    std::vector<Uint8> out(32, 0);
    std::memcpy(out.data(), "STv4 PCSX v1.9", 14);
    append32(out, 0x8B410006);  // the state's version
    out.push_back(1);           // the HLE flag
    // One run of filler stands in for the blocks before the GPU's, so only their total length
    // matters. The single flag byte above leaves what follows at odd offsets: the GPU version word
    // is at 2724669 and the image at 2725701.
    append(out, filler(128 * 96 * 3 + 2097152 + 524288 + 65536 + 792, 41));
    append32(out, gpuVersion);
    append32(out, 0x14802000);  // GPU status
    append(out, filler(256 * 4, 42));
    append(out, vram);
    append(out, filler(70000, 43));  // SPU, timers, the rest
    return out;
}

std::vector<Uint8> mednafenState(const std::vector<Uint8>& vram, const MednafenLayout& layout) {
    std::vector<Uint8> out(32, 0);
    // The older magic fills all 16 bytes, including the 8 where the newer header keeps its time,
    // so the time is written only with the newer one.
    std::memcpy(out.data(), layout.olderMagic ? "MEDNAFENSVESTATE" : "MDFNSVST", layout.olderMagic ? 16 : 8);
    if (!layout.olderMagic) std::memcpy(out.data() + 8, "\x40\x2b\x90\x67\0\0\0\0", 8);  // the time
    put32(out, 16, 0x00012900);
    put32(out, 24, static_cast<std::uint32_t>(layout.previewWidth));
    put32(out, 28, static_cast<std::uint32_t>(layout.previewHeight));
    // Three bytes per pixel; a width or height of 0 adds nothing. The dimensions must not be
    // negative, because they are converted to size_t.
    append(out, filler(static_cast<size_t>(layout.previewWidth) * layout.previewHeight * 3, 51));
    if (!layout.beetle) {
        std::vector<Uint8> input;
        appendVariable(input, "PortData", filler(64, 52));
        appendSection(out, "MDFNRINP", input);
        std::vector<Uint8> bios;
        appendVariable(bios, "BIOSHash", filler(20, 53));
        appendSection(out, "BIOS_HASH", bios);
    }
    std::vector<Uint8> main;
    appendVariable(main, "MainRAM.data8", filler(2097152, 54));
    appendVariable(main, "ScratchRAM.data8", filler(1024, 55));
    if (!layout.beetle) appendVariable(main, "SysControl.Regs", filler(36, 56));
    appendSection(out, "MAIN", main);
    std::vector<Uint8> cpu;
    appendVariable(cpu, "GPR", filler(128, 57));
    appendSection(out, "CPU", cpu);
    std::vector<Uint8> gpu;
    appendVariable(gpu, "CLUT_Cache", filler(512, 58));
    if (!layout.beetle) appendVariable(gpu, "CLUT_Cache_VB", filler(4, 59));
    // The swap works on a copy, leaving the caller's image as it was. A word stored as 1F 7C
    // becomes 7C 1F. Sizes and header fields stay little-endian even with the flag set.
    std::vector<Uint8> image = vram;
    if (layout.bigEndian) {
        for (size_t i = 0; i + 1 < image.size(); i += 2) std::swap(image[i], image[i + 1]);
    }
    appendVariable(gpu, "&GPURAM[0][0]", image);
    appendVariable(gpu, "DMAControl", filler(4, 60));
    appendSection(out, "GPU", gpu);
    std::vector<Uint8> spu;
    appendVariable(spu, "SPURAM", filler(524288, 61));
    appendSection(out, "SPU", spu);
    // The total is known only after the last section, and it is taken before the zero padding so
    // that it covers the real content alone. The top bit of the same word carries the big-endian
    // flag.
    put32(out, 20, static_cast<std::uint32_t>(out.size()) | (layout.bigEndian ? 0x80000000u : 0));
    if (layout.beetle) out.resize(16 * 1024 * 1024, 0);
    return out;
}

// Scans for the two byte patterns instead of computing offsets, so it works for each layout. An
// offset left at 0 means not found.
MednafenPlaces mednafenPlaces(const std::vector<Uint8>& state) {
    MednafenPlaces places;
    const Uint8 gpu[4] = {'G', 'P', 'U', 0};
    const Uint8 ram[14] = {13, '&', 'G', 'P', 'U', 'R', 'A', 'M', '[', '0', ']', '[', '0', ']'};
    // The margin of 36 bytes, a section header's length, keeps the reads at +31 and of the 14-byte
    // pattern inside the state. A shorter state is not scanned at all.
    for (size_t at = 0; at + 36 < state.size(); ++at) {
        // Only the first match counts. The zero after "GPU" and the one at the end of the 32-byte
        // name field tell a section header from a variable name containing the same letters.
        if (places.gpuSectionAt == 0 && std::memcmp(state.data() + at, gpu, 4) == 0 &&
            state[at + 31] == 0) {
            places.gpuSectionAt = at;
        }
        if (std::memcmp(state.data() + at, ram, sizeof ram) == 0) {
            // Skips the length byte, the name and the u32 size to reach the image's first byte. In
            // a standalone state this is 603 bytes after the GPU section header, in a Beetle one
            // 581.
            places.vramAt = at + sizeof ram + 4;
            break;
        }
    }
    return places;
}

std::vector<Uint8> duckstationState(const std::vector<Uint8>& vram, std::uint32_t compression,
                                    std::uint32_t version, bool withScreenshot) {
    // The data is built uncompressed first, because the header needs both its sizes. The image
    // starts at offset 2099809 in it, straight after the 12-byte "GPU-VRAM" marker.
    std::vector<Uint8> data;
    appendMarker(data, "CPU");
    append(data, filler(700, 71));
    appendMarker(data, "Bus");
    append(data, filler(2097152 + 1024, 72));
    appendMarker(data, "GPU");
    append(data, filler(900, 73));
    appendMarker(data, "GPU-VRAM");
    append(data, vram);
    appendMarker(data, "SPU");
    append(data, filler(524288 + 600, 74));

    std::vector<Uint8> out(216, 0);
    std::memcpy(out.data(), "DUCC", 4);
    put32(out, 4, version);
    std::memcpy(out.data() + 8, "A GAME OF THE TESTS", 19);
    std::memcpy(out.data() + 136, "SLUS-00000", 10);
    std::vector<Uint8> screenshot;
    // Without a screenshot the header bytes 176-199 stay zero and the data follows at 216. With
    // one, those fields hold its offset, width, height, compression and two sizes.
    if (withScreenshot) {
        const std::vector<Uint8> pixels = filler(256 * 196 * 4, 75);
        screenshot = duckstationCompressed(pixels, compression);
        put32(out, 180, 256);
        put32(out, 184, 196);
        put32(out, 188, compression);
        put32(out, 192, compression == 0 ? 0 : static_cast<std::uint32_t>(screenshot.size()));
        put32(out, 196, static_cast<std::uint32_t>(pixels.size()));
        put32(out, 176, 216);
    }
    append(out, screenshot);
    const std::vector<Uint8> packed = duckstationCompressed(data, compression);
    put32(out, 200, compression);
    // With no compression DuckStation leaves the compressed size 0.
    put32(out, 204, compression == 0 ? 0 : static_cast<std::uint32_t>(packed.size()));
    put32(out, 208, static_cast<std::uint32_t>(data.size()));
    // This is the data's offset, so it must be taken after the screenshot is appended and before
    // the data is. With an uncompressed screenshot it is 216 + 200704 = 200920.
    put32(out, 212, static_cast<std::uint32_t>(out.size()));
    append(out, packed);
    return out;
}

std::vector<Uint8> pcsxReduxState(const std::vector<Uint8>& vram, bool raw) {
    // Messages are assembled from the inside out: each part is finished in its own vector, then
    // added here with its length.
    std::vector<Uint8> message;
    std::vector<Uint8> header;
    appendLengthDelimited(header, 1, std::vector<Uint8>{'P', 'C', 'S', 'X', '-', 'R', 'e', 'd', 'u', 'x'});
    appendTag(header, 2, 0);
    appendVarint(header, 1);
    appendLengthDelimited(message, 1, header);
    appendLengthDelimited(message, 2, filler(128 * 96 * 3, 81));  // the thumbnail
    std::vector<Uint8> memory;
    appendLengthDelimited(memory, 1, filler(2097152, 82));
    appendLengthDelimited(memory, 2, filler(524288, 83));
    appendLengthDelimited(message, 3, memory);
    std::vector<Uint8> registers;
    appendTag(registers, 1, 0);
    appendVarint(registers, 0xBFC00000u);  // a varint of five bytes
    appendTag(registers, 2, 1);            // 64-bit
    append64(registers, 0x0123456789ABCDEFull);
    appendTag(registers, 3, 5);  // 32-bit
    append32(registers, 0xDEADBEEF);
    // A group has no length, so a reader must walk its fields until the end tag of the same
    // number. The start tag is 0x23 and the end tag 0x24, with a two-byte varint between them.
    appendTag(registers, 4, 3);  // a group, with a field inside
    appendTag(registers, 1, 0);
    appendVarint(registers, 300);
    appendTag(registers, 4, 4);
    appendLengthDelimited(message, 4, registers);
    std::vector<Uint8> gpu;
    appendTag(gpu, 1, 0);
    appendVarint(gpu, 0x14802000);
    appendLengthDelimited(gpu, 2, filler(256 * 4, 84));
    // For a 1 MiB image the tag and length are 1A 80 80 40, and the image follows directly.
    appendLengthDelimited(gpu, 3, vram);
    appendLengthDelimited(message, 5, gpu);
    appendLengthDelimited(message, 6, filler(524288, 85));  // the SPU
    return raw ? message : gzipBytes(message);
}

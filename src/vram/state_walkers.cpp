// Save-state walkers: magics, then the blocks, sections, variables or fields in file order, each
// length bounded by what holds it before the walk moves past it.
#include "vram/state_walkers.h"

#include "vram/byte_fields.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kImage = static_cast<size_t>(kVramBytes);

bool startsWith(const std::uint8_t* bytes, size_t length, const char* magic, size_t magicLength) {
    return length >= magicLength && std::memcmp(bytes, magic, magicLength) == 0;
}

StateProbe found(DumpKind kind, size_t at) {
    StateProbe probe;
    probe.outcome = ProbeOutcome::Found;
    probe.kind = kind;
    probe.vramAt = at;
    return probe;
}

StateProbe shortOf(DumpKind kind, std::uint64_t wanted, std::string where) {
    StateProbe probe;
    probe.outcome = ProbeOutcome::Short;
    probe.kind = kind;
    // A length past what any state is read to is asked for as that much; the walk then ends
    // cut short there, never with an allocation of the size it was told.
    probe.wanted = static_cast<size_t>(std::min<std::uint64_t>(wanted, SIZE_MAX));
    probe.damage = std::move(where);
    return probe;
}

StateProbe damaged(DumpKind kind, std::string why) {
    StateProbe probe;
    probe.outcome = ProbeOutcome::Damaged;
    probe.kind = kind;
    probe.damage = std::move(why);
    return probe;
}

// The image at `at` in a walk of bytes that may stop early: Found when all of it is there;
// cut short before or inside it, as the bytes end.
StateProbe imageAt(DumpKind kind, size_t at, size_t length) {
    if (!fitsIn(length, at, kImage)) {
        return shortOf(kind, std::uint64_t{at} + kImage,
                       length <= at ? "cut short before its VRAM" : "cut short inside its VRAM");
    }
    return found(kind, at);
}

// A name stored in a fixed field, cut at its first NUL, with bytes that are not printable
// shown as '?', so a damaged one still makes a readable line.
std::string printableName(const std::uint8_t* bytes, size_t length) {
    std::string name;
    for (size_t i = 0; i < length && bytes[i] != 0; ++i) {
        name += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?';
    }
    return name;
}

// --- RetroArch: "RASTATE", a version byte, then blocks of a 4-byte id and a u32 length, each
// padded to 8 bytes; the core's state is the block "MEM ".
constexpr char kRastateMagic[] = "RASTATE";
constexpr size_t kRastateBlocksAt = 8;

// The core's state inside a RetroArch state: whichever core format its bytes are.
StateProbe probeCoreState(const std::uint8_t* bytes, size_t length) {
    StateProbe probe = probePcsxRearmedState(bytes, length);
    if (probe.outcome != ProbeOutcome::NotThis) {
        probe.core = "PCSX-ReARMed";
        return probe;
    }
    probe = probeMednafenState(bytes, length);
    if (probe.outcome != ProbeOutcome::NotThis) probe.core = "Beetle PSX";
    return probe;
}

// --- Mednafen: a 32-byte header, a preview, then sections of a 32-byte NUL-padded name and a u32
// length, holding variables of a length byte, the name, a u32 length and the data.
constexpr size_t kMednafenHeader = 32;
constexpr size_t kSectionHeader = 36;
constexpr char kGpuRamName[] = "&GPURAM[0][0]";

// The variables of the GPU section [at, end); the image is the GPURAM array.
StateProbe walkGpuSection(const std::uint8_t* bytes, size_t length, size_t at, size_t end) {
    const DumpKind kind = DumpKind::Mednafen;
    const size_t nameLength = sizeof kGpuRamName - 1;
    while (at < end) {
        if (at >= length) return shortOf(kind, std::uint64_t{at} + 1, "cut short inside its section 'GPU'");
        const size_t nameBytes = bytes[at];
        const size_t sizeAt = at + 1 + nameBytes;
        if (sizeAt + 4 > end) return damaged(kind, "a variable in its section 'GPU' runs past the section's end");
        if (sizeAt + 4 > length) return shortOf(kind, sizeAt + 4, "cut short inside its section 'GPU'");
        const std::uint64_t size = littleEndian32(bytes + sizeAt);
        const size_t dataAt = sizeAt + 4;
        if (size > end - dataAt) return damaged(kind, "a variable in its section 'GPU' runs past the section's end");
        if (nameBytes == nameLength && std::memcmp(bytes + at + 1, kGpuRamName, nameLength) == 0) {
            if (size != kImage) {
                return damaged(kind, "its GPU RAM holds " + groupedDigits(size) + " bytes, not " +
                                         groupedDigits(kImage));
            }
            return imageAt(kind, dataAt, length);
        }
        at = dataAt + static_cast<size_t>(size);
    }
    return damaged(kind, "its section 'GPU' holds no GPU RAM");
}

// --- PCSX-Redux: a protobuf message; field 5 (gpu) is a message whose field 3 is the image.
enum class WireStep { Next, Short, Invalid };

// One field of a protobuf message at `at`, within [at, end): its number and wire type, and
// where its payload starts and ends. Short when the field runs past `length` (the bytes at hand).
struct WireField {
    std::uint64_t number = 0;
    unsigned type = 0;
    size_t payloadAt = 0;
    std::uint64_t payloadEnd = 0;
};

WireStep readVarint(const std::uint8_t* bytes, size_t length, size_t end, size_t& at,
                    std::uint64_t& value) {
    value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (at >= end) return WireStep::Invalid;
        if (at >= length) return WireStep::Short;
        const std::uint8_t byte = bytes[at++];
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return WireStep::Next;
    }
    return WireStep::Invalid;
}

WireStep readWireField(const std::uint8_t* bytes, size_t length, size_t end, size_t at,
                       WireField& field) {
    std::uint64_t tag = 0;
    WireStep step = readVarint(bytes, length, end, at, tag);
    if (step != WireStep::Next) return step;
    field.number = tag >> 3;
    field.type = static_cast<unsigned>(tag & 7);
    if (field.number == 0) return WireStep::Invalid;
    std::uint64_t value = 0;
    field.payloadAt = at;
    switch (field.type) {
        case 0:  // varint
            step = readVarint(bytes, length, end, at, value);
            if (step != WireStep::Next) return step;
            field.payloadEnd = at;
            break;
        case 1: field.payloadEnd = std::uint64_t{at} + 8; break;  // 64-bit
        case 2:  // length-delimited
            step = readVarint(bytes, length, end, at, value);
            if (step != WireStep::Next) return step;
            field.payloadAt = at;
            if (value > end - at) return WireStep::Invalid;
            field.payloadEnd = at + value;
            break;
        case 3:  // a group's start and end: tags with nothing after them
        case 4: field.payloadEnd = at; break;
        case 5: field.payloadEnd = std::uint64_t{at} + 4; break;  // 32-bit
        default: return WireStep::Invalid;
    }
    return field.payloadEnd > end ? WireStep::Invalid : WireStep::Next;
}

// The fields of the gpu message [at, end): the image is field 3.
StateProbe walkReduxGpu(const std::uint8_t* bytes, size_t length, size_t at, size_t end) {
    const DumpKind kind = DumpKind::PcsxRedux;
    while (at < end) {
        WireField field;
        const WireStep step = readWireField(bytes, length, end, at, field);
        if (step == WireStep::Invalid) return damaged(kind, "its GPU message is malformed");
        if (step == WireStep::Short) return shortOf(kind, std::uint64_t{at} + 11, "cut short inside its GPU message");
        if (field.number == 3 && field.type == 2) {
            const std::uint64_t size = field.payloadEnd - field.payloadAt;
            if (size != kImage) {
                return damaged(kind, "its VRAM holds " + groupedDigits(size) + " bytes, not " +
                                         groupedDigits(kImage));
            }
            return imageAt(kind, field.payloadAt, length);
        }
        at = static_cast<size_t>(field.payloadEnd);
    }
    return damaged(kind, "its GPU message holds no VRAM");
}

constexpr std::uint8_t kDuckstationMarker[12] = {8, 0, 0, 0, 'G', 'P', 'U', '-', 'V', 'R', 'A', 'M'};

}  // namespace

StateProbe probeRetroArchState(const std::uint8_t* bytes, size_t length, bool final) {
    const DumpKind kind = DumpKind::RetroArch;
    if (!startsWith(bytes, length, kRastateMagic, 7)) return {};
    if (length < kRastateBlocksAt) return shortOf(kind, kRastateBlocksAt, "cut short in its header");
    if (bytes[7] != 1) return damaged(kind, "its version is " + std::to_string(bytes[7]) + ", not 1");
    size_t at = kRastateBlocksAt;
    for (;;) {
        if (!fitsIn(length, at, 8)) return shortOf(kind, std::uint64_t{at} + 8, "cut short before its core's state");
        const std::string id = printableName(bytes + at, 4);
        const std::uint64_t size = littleEndian32(bytes + at + 4);
        const size_t payload = at + 8;
        if (std::memcmp(bytes + at, "MEM ", 4) == 0) {
            const bool whole = fitsIn(length, payload, size);
            const size_t held = whole ? static_cast<size_t>(size) : length - payload;
            StateProbe core = probeCoreState(bytes + payload, held);
            core.kind = kind;
            switch (core.outcome) {
                case ProbeOutcome::NotThis:
                    if (!whole && !final && held < kMednafenHeader) {
                        return shortOf(kind, payload + kMednafenHeader, "cut short in its core's state");
                    }
                    return damaged(kind, "its core's state is of no kind this viewer reads");
                case ProbeOutcome::Found: core.vramAt += payload; return core;
                case ProbeOutcome::Short:
                    // Past the block's end is damage; past the bytes at hand, the walk waits.
                    if (core.wanted > size) {
                        core.outcome = ProbeOutcome::Damaged;
                        core.damage = "its core's state ends before its VRAM";
                        return core;
                    }
                    core.wanted += payload;
                    return core;
                case ProbeOutcome::Damaged: return core;
            }
        }
        if (std::memcmp(bytes + at, "END ", 4) == 0) return damaged(kind, "it holds no core state");
        // Blocks before the core's (a replay) are skipped, padding and all.
        const std::uint64_t next = payload + ((size + 7) & ~std::uint64_t{7});
        if (next > length) return shortOf(kind, next, "cut short in its block '" + id + "'");
        at = static_cast<size_t>(next);
    }
}

StateProbe probePcsxRearmedState(const std::uint8_t* bytes, size_t length) {
    const DumpKind kind = DumpKind::PcsxRearmed;
    if (!startsWith(bytes, length, "STv4 PCSX", 9)) return {};
    if (length < kPcsxRearmedGpuVersionAt + 4) {
        return shortOf(kind, kPcsxRearmedVramAt + kImage, "cut short before its VRAM");
    }
    const std::uint32_t version = littleEndian32(bytes + kPcsxRearmedGpuVersionAt);
    if (version != 1) {
        return damaged(kind, "its GPU block has version " + std::to_string(version) + ", not 1");
    }
    return imageAt(kind, kPcsxRearmedVramAt, length);
}

StateProbe probeMednafenState(const std::uint8_t* bytes, size_t length) {
    const DumpKind kind = DumpKind::Mednafen;
    if (!startsWith(bytes, length, "MDFNSVST", 8) &&
        !startsWith(bytes, length, "MEDNAFENSVESTATE", 16)) {
        return {};
    }
    if (length < kMednafenHeader) return shortOf(kind, kMednafenHeader, "cut short in its header");
    const std::uint32_t lengthField = littleEndian32(bytes + 20);
    const bool bigEndian = (lengthField & 0x80000000u) != 0;
    // Past the length its header gives, Beetle PSX pads the state with zeros.
    const size_t total = lengthField & 0x7FFFFFFFu;
    // Width times height fits in 64 bits; times 3 only once it is known to be small.
    const std::uint64_t pixels = std::uint64_t{littleEndian32(bytes + 24)} * littleEndian32(bytes + 28);
    const std::uint64_t preview = pixels <= total ? pixels * 3 : std::uint64_t{total} * 3 + 1;
    if (total < kMednafenHeader || preview > total - kMednafenHeader) {
        return damaged(kind, "its header gives a length of " + groupedDigits(total) +
                                 " bytes, too short for its preview");
    }
    size_t at = kMednafenHeader + static_cast<size_t>(preview);
    while (at < total) {
        if (kSectionHeader > total - at) return damaged(kind, "a section runs past the state's end");
        if (!fitsIn(length, at, kSectionHeader)) return shortOf(kind, at + kSectionHeader, "cut short between its sections");
        const std::string name = printableName(bytes + at, 32);
        const std::uint64_t size = littleEndian32(bytes + at + 32);
        const size_t body = at + kSectionHeader;
        if (size > total - body) {
            return damaged(kind, "its section '" + name + "' runs past the state's end");
        }
        const size_t end = body + static_cast<size_t>(size);
        if (std::memcmp(bytes + at, "GPU\0", 4) == 0) {
            StateProbe probe = walkGpuSection(bytes, length, body, end);
            probe.bigEndianWords = bigEndian;
            return probe;
        }
        at = end;
    }
    return damaged(kind, "it has no section 'GPU'");
}

StateProbe probePcsxReduxState(const std::uint8_t* bytes, size_t length, bool final) {
    const DumpKind kind = DumpKind::PcsxRedux;
    // The message starts with its field 1, the header, length-delimited.
    if (length == 0 || bytes[0] != 0x0A) return {};
    size_t at = 0;
    // Until the gpu field, a walk that fails or runs out says only that these bytes are no
    // message; a state this viewer would read is never larger than kLongestStateRead.
    const size_t end = std::max(length, kLongestStateRead);
    while (at < length || !final) {
        WireField field;
        const WireStep step = readWireField(bytes, length, end, at, field);
        if (step == WireStep::Invalid) return {};
        if (step == WireStep::Short) {
            if (final) return {};
            return shortOf(kind, std::uint64_t{at} + 11, "cut short before its GPU message");
        }
        if (field.number == 5 && field.type == 2) {
            return walkReduxGpu(bytes, length, field.payloadAt, static_cast<size_t>(field.payloadEnd));
        }
        if (field.payloadEnd > length) {
            if (final) return {};
            return shortOf(kind, field.payloadEnd, "cut short before its GPU message");
        }
        at = static_cast<size_t>(field.payloadEnd);
    }
    return {};
}

size_t findDuckstationVram(const std::uint8_t* bytes, size_t length, size_t from) {
    // memchr for the marker's first byte, then the rest: several times faster than a search
    // byte by byte over the megabytes of RAM before the marker.
    const size_t last = length < sizeof kDuckstationMarker ? 0 : length - sizeof kDuckstationMarker + 1;
    for (size_t at = from; at < last;) {
        const void* hit = std::memchr(bytes + at, kDuckstationMarker[0], last - at);
        if (!hit) break;
        at = static_cast<size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
        if (std::memcmp(bytes + at, kDuckstationMarker, sizeof kDuckstationMarker) == 0) {
            return at + sizeof kDuckstationMarker;
        }
        ++at;
    }
    return kNoDuckstationVram;
}

size_t duckstationSearchResumesAt(size_t length) {
    return length < sizeof kDuckstationMarker ? 0 : length - (sizeof kDuckstationMarker - 1);
}

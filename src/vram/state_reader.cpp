// The table of what a dump's bytes can be: compressed layers first (each peeled into a buffer
// bounded before it is made, and decompressed only as far as the state inside needs), then the
// states walked in place, then the older kinds by their five-byte magics.
#include "vram/state_reader.h"

#include "vram/byte_fields.h"
#include "vram/decompress.h"
#include "vram/state_walkers.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kImage = static_cast<size_t>(kVramBytes);
// Layers inside layers are peeled this deep, no deeper.
constexpr int kDeepestLayer = 3;
// The magic takes 8 bytes, the chunk size 4 and the total size 8, so the first chunk's length
// field starts at byte 20.
constexpr size_t kRzipHeader = 20;
// The last header field read is the u32 at 212, which ends at byte 216.
constexpr size_t kDuckstationHeader = 216;

enum class Layer { None, Rzip, Zlib, Zstd, Xz, Duckstation };

// The length is compared first, so input shorter than the magic is a plain mismatch and is not
// read past its end. The magic's length is passed in because a magic may end in a NUL, as xz's
// does, which strlen would drop.
bool startsWith(const std::uint8_t* bytes, size_t length, const char* magic, size_t magicLength) {
    return length >= magicLength && std::memcmp(bytes, magic, magicLength) == 0;
}

Layer layerOf(const std::uint8_t* bytes, size_t length) {
    if (startsWith(bytes, length, "#RZIPv\x01#", 8)) return Layer::Rzip;
    if (startsWith(bytes, length, "\x28\xB5\x2F\xFD", 4)) return Layer::Zstd;
    // The literal is split after \xFD because the '7' is a hex digit too and would otherwise be
    // taken into the escape.
    if (startsWith(bytes, length, "\xFD" "7zXZ\0", 6)) return Layer::Xz;
    if (startsWith(bytes, length, "DUCC", 4)) return Layer::Duckstation;
    // A zlib header: deflate with a 32 KiB window, no preset dictionary, the check bits right.
    // Two bytes are a weak magic, so zlib data counts only when it holds a state.
    if (length >= 2 && bytes[0] == 0x78 && (bytes[1] & 0x20) == 0 && (0x7800 + bytes[1]) % 31 == 0) {
        return Layer::Zlib;
    }
    return Layer::None;
}

// These are the kinds detectDumpKind falls back to when no walker claims the bytes, so callers use
// this test to mean that no save state was recognised.
bool isOlderKind(DumpKind kind) {
    return kind == DumpKind::Raw || kind == DumpKind::Epsxe || kind == DumpKind::NoPsx;
}

// Drops the third argument so that the walker fits the table. Its answer does not depend on
// whether more bytes may follow.
StateProbe probePcsxRearmed(const std::uint8_t* bytes, size_t length, bool) {
    return probePcsxRearmedState(bytes, length);
}

StateProbe probeMednafen(const std::uint8_t* bytes, size_t length, bool) {
    return probeMednafenState(bytes, length);
}

// The states that hold their image in place, tried in order; the first that is not NotThis
// decides. PCSX-Redux's message, told by a walk rather than a magic, comes last.
using StateWalker = StateProbe (*)(const std::uint8_t*, size_t, bool);
constexpr StateWalker kStateWalkers[] = {probeRetroArchState, probePcsxRearmed, probeMednafen,
                                         probePcsxReduxState};

// Pass `final` as true when the bytes are all there will be. With false, the PCSX-Redux walk
// answers Short and asks for more where it would otherwise answer NotThis. The result itself is
// never NotThis, because bytes no walker claims come back as Found with an older kind, whose
// vramAt has not been checked against the length.
StateProbe probeContent(const std::uint8_t* bytes, size_t length, bool final) {
    for (StateWalker walk : kStateWalkers) {
        StateProbe probe = walk(bytes, length, final);
        if (probe.outcome != ProbeOutcome::NotThis) return probe;
    }
    StateProbe older;
    older.outcome = ProbeOutcome::Found;
    older.kind = detectDumpKind(bytes, length);
    older.vramAt = static_cast<size_t>(vramOffsetOf(older.kind));
    return older;
}

// A walker answers Found only once the whole image is at hand, so for a state the sum is no more
// than the bytes already there and reading stops. An older kind asks for the longest read. Damage
// gives 0, since further bytes would not mend it.
size_t wantedBy(const StateProbe& probe) {
    switch (probe.outcome) {
        case ProbeOutcome::Found:
            return isOlderKind(probe.kind) ? kLongestDumpRead : probe.vramAt + kImage;
        case ProbeOutcome::Short: return probe.wanted;
        case ProbeOutcome::Damaged:
        case ProbeOutcome::NotThis: break;
    }
    return 0;
}

// Used for RZIP chunks, which have to run to the end of their zlib stream so that the reader can
// tell whether each one ended properly. The room given to decompress is then the bound on the
// output.
size_t everything(const std::uint8_t*, size_t) {
    return SIZE_MAX;
}

// Big-endian words have the two bytes of each 16-bit pixel exchanged, so 12 34 is stored as 34 12.
// The loop's bound keeps from[i + 1] inside the image.
void copyImage(const std::uint8_t* from, size_t count, bool swapBytes, std::uint8_t* vramBuffer) {
    if (!swapBytes) {
        std::memcpy(vramBuffer, from, count);
        return;
    }
    for (size_t i = 0; i + 1 < count; i += 2) {
        vramBuffer[i] = from[i + 1];
        vramBuffer[i + 1] = from[i];
    }
}

// Joins the state's name and the damage into one line, such as "a RetroArch save state, cut short
// in its header". The image count stays 0, and vramBuffer is not touched.
VramReadResult failedState(DumpKind kind, const char* core, const std::string& damage) {
    VramReadResult result = {kind, 0, 0, {}};
    result.stateFailure = describeState(kind, core) + ", " + damage;
    return result;
}

// A final probe's result taken into the buffer.
VramReadResult takeProbed(const StateProbe& probe, const std::uint8_t* bytes, size_t length,
                          std::uint8_t* vramBuffer) {
    // On final bytes Short is a failure as much as Damaged is, and the walkers fill in `damage`
    // for both.
    if (probe.outcome != ProbeOutcome::Found) return failedState(probe.kind, probe.core, probe.damage);
    VramReadResult result = {probe.kind, 0, 0, {}};
    // An older kind is Found whatever the length, so its image may start at or past the end. The
    // test keeps the subtraction below from wrapping, and such a dump gives 0 image bytes. A dump
    // that ends inside its image gives the part it has.
    if (length > probe.vramAt) {
        result.imageBytes = std::min(length - probe.vramAt, kImage);
        copyImage(bytes + probe.vramAt, result.imageBytes, probe.bigEndianWords, vramBuffer);
    }
    return result;
}

// True when the bytes are compressed data or a state of today's emulators, not an older kind.
bool holdsAState(const std::uint8_t* bytes, size_t length) {
    // A damaged or cut-short state counts as well, because its probe still carries the state's
    // kind. The user then hears about the damage instead of seeing the bytes drawn as a raw dump.
    return layerOf(bytes, length) != Layer::None || !isOlderKind(probeContent(bytes, length, true).kind);
}

// Declared ahead because the readers call each other in a circle: readLayered picks a layer's
// reader, which passes its output through readDecompressed back to readLayered. The growing depth
// ends the circle.
VramReadResult readLayered(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer, int depth);

// Decompressed bytes read as a dump of their own, one layer deeper.
VramReadResult readDecompressed(const std::uint8_t* out, size_t produced, std::uint8_t* vramBuffer,
                                int depth) {
    VramReadResult inner = readLayered(out, produced, vramBuffer, depth + 1);
    inner.inflated = true;
    return inner;
}

VramReadResult readCompressed(Codec codec, const std::uint8_t* bytes, size_t length,
                              std::uint8_t* vramBuffer, int depth) {
    // Left uninitialised: only the pages the library writes cost memory.
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kLongestStateRead]);
    // dumpBytesWanted is asked about the output as it grows, so decompression can stop at the end
    // of the state's image and leave the rest of the stream unread.
    const Decompression d =
        decompress(codec, bytes, length, out.get(), kLongestStateRead, dumpBytesWanted);
    const bool broken = d.cutShort || !d.failure.empty();
    if (!broken) {
        // zlib's two-byte magic is weak: data that holds no state is read as the raw dump it
        // then most likely is.
        if (codec == Codec::Zlib && !holdsAState(out.get(), d.produced)) {
            // The original bytes are read here, not the decompressed ones. They start with 0x78,
            // which begins none of the walkers' formats, so detectDumpKind settles the kind.
            return takeProbed(probeContent(bytes, length, true), bytes, length, vramBuffer);
        }
        return readDecompressed(out.get(), d.produced, vramBuffer, depth);
    }
    const std::string reason = d.cutShort ? "unexpected end of file" : d.failure;
    // What came out before the break may be enough to name the state. An empty answer means it was
    // not, and the codec then decides what is reported.
    const std::string failure = brokenStateFailure(out.get(), d.produced, d.cutShort, reason, codecName(codec));
    if (!failure.empty()) {
        VramReadResult result = {DumpKind::Raw, 0, 0, {}};
        result.stateFailure = failure;
        return result;
    }
    // A broken stream behind a two-byte match is taken for chance, so the file is read as a dump.
    // The longer zstd and xz magics leave no such doubt, and for them the library's reason is
    // returned as the inflate failure.
    if (codec == Codec::Zlib) return takeProbed(probeContent(bytes, length, true), bytes, length, vramBuffer);
    VramReadResult result = {DumpKind::Raw, 0, 0, reason};
    return result;
}

// RetroArch's RZIP: "#RZIPv\x01#", a u32 chunk size, a u64 size of the whole, then chunks of a
// u32 length and one zlib stream each.
VramReadResult readRzip(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer, int depth) {
    // The header's sizes are checked before anything is allocated, then the chunks are inflated
    // one behind the other into a single buffer, which is read as a dump one layer deeper.
    // Failures found here are reported as RetroArch's, whichever core wrote the state.
    const DumpKind kind = DumpKind::RetroArch;
    if (length < kRzipHeader) return failedState(kind, nullptr, "cut short in its header");
    const std::uint32_t chunkSize = littleEndian32(bytes + 8);
    const std::uint64_t total = littleEndian64(bytes + 12);
    // A chunk size of 0 would leave no chunk any room for its output.
    if (chunkSize == 0 || chunkSize > kLongestStateRead) {
        return failedState(kind, nullptr, "its chunk size is " + groupedDigits(chunkSize) + " bytes");
    }
    // The total is a 64-bit number taken from the file. Bounding it here keeps the allocation
    // below within the limit and its cast to size_t lossless.
    if (total > kLongestStateRead) {
        return failedState(kind, nullptr,
                           "its header says it holds " + groupedDigits(total) +
                               " bytes, more than any save state");
    }
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[static_cast<size_t>(total)]);
    size_t produced = 0;
    size_t at = kRzipHeader;
    size_t asked = 0;
    bool cutShort = false;
    std::string corrupt;
    while (produced < total && !outputSuffices(dumpBytesWanted, out.get(), produced, asked)) {
        if (!fitsIn(length, at, 4)) {
            cutShort = true;
            break;
        }
        const std::uint32_t chunkLength = littleEndian32(bytes + at);
        at += 4;
        // A chunk's stated length may run past the bytes at hand. With 76 bytes left and a length
        // of 200, zlib is given 76 and reports the stream as cut short.
        const size_t held = std::min<size_t>(chunkLength, length - at);
        // The last chunk may be smaller than the others. With a total of 300000 and chunks of
        // 131072, the third has room for 37856 bytes, which keeps the output inside the buffer.
        const size_t room = std::min<size_t>(chunkSize, static_cast<size_t>(total) - produced);
        const Decompression d =
            decompress(Codec::Zlib, bytes + at, held, out.get() + produced, room, everything);
        // Counted before the failure checks, so that what a broken chunk did give can still help
        // to name the core below.
        produced += d.produced;
        if (!d.failure.empty()) {
            corrupt = d.failure;
            break;
        }
        if (d.cutShort) {
            cutShort = true;
            break;
        }
        // No failure and no missing input, yet the stream has not ended: it filled its room and
        // still had more to give.
        if (!d.ended) {
            corrupt = "a chunk inflates past the chunk size";
            break;
        }
        at += chunkLength;
    }
    if (cutShort || !corrupt.empty()) {
        // Only the core's name is taken from this probe. It stays unset if the output broke off
        // before the core's state could be told.
        const StateProbe inner = probeContent(out.get(), produced, false);
        const std::string damage = cutShort ? "cut short in its compressed data"
                                            : "corrupt in its compressed data (zlib: " + corrupt + ")";
        return failedState(kind, inner.core, damage);
    }
    // Unlike bare zlib data there is no fallback to a raw dump, since the eight-byte magic has
    // already settled what the file is.
    if (!holdsAState(out.get(), produced)) {
        return failedState(kind, nullptr, "it holds no PlayStation state this viewer reads");
    }
    VramReadResult inner = readDecompressed(out.get(), produced, vramBuffer, depth);
    // A core's state held directly in the RZIP layer would come back under the core's own kind, so
    // it is relabelled. After a state failure the inner kind is kept, to agree with the one its
    // message names.
    if (inner.stateFailure.empty()) inner.kind = kind;
    return inner;
}

// DuckStation: a 216-byte header whose u32 fields at 200 to 212 give the data's compression,
// compressed size, size and offset; the image follows a marker in the data.
VramReadResult readDuckstation(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer) {
    // Both branches below leave `data` and `dataLength` describing the plain data, and the search
    // and copy at the end serve them both. The image is copied straight from there, so no further
    // layer is peeled and no depth is needed.
    const DumpKind kind = DumpKind::DuckStation;
    if (length < kDuckstationHeader) return failedState(kind, nullptr, "cut short in its header");
    const std::uint32_t compression = littleEndian32(bytes + 200);
    const std::uint32_t packedSize = littleEndian32(bytes + 204);
    const std::uint32_t size = littleEndian32(bytes + 208);
    const std::uint32_t offset = littleEndian32(bytes + 212);
    // The values that pass are 0 for uncompressed, 1 for zlib, 2 for zstd and 3 for xz, which lets
    // the choice of codec below treat whatever is left as xz.
    if (compression > 3) {
        return failedState(kind, nullptr,
                           "its data's compression is " + std::to_string(compression) +
                               ", none this viewer knows");
    }
    // The offset is clamped so that the pointer never goes beyond the end of the bytes. An offset
    // that was too large is then refused by the fitsIn checks.
    const std::uint8_t* data = bytes + std::min<size_t>(offset, length);
    size_t dataLength = 0;
    std::unique_ptr<std::uint8_t[]> out;
    if (compression == 0) {
        // Uncompressed data leaves the compressed size 0; its size is the other field.
        if (!fitsIn(length, offset, size)) return failedState(kind, nullptr, "cut short in its data");
        dataLength = size;
    } else {
        if (!fitsIn(length, offset, packedSize)) {
            return failedState(kind, nullptr, "cut short in its compressed data");
        }
        if (size > kLongestStateRead) {
            return failedState(kind, nullptr,
                               "its header says its data is " + groupedDigits(size) +
                                   " bytes, more than any save state");
        }
        const Codec codec = compression == 1 ? Codec::Zlib : compression == 2 ? Codec::Zstd : Codec::Xz;
        // A size of 0 still gets one byte, so the library is handed a pointer to real storage.
        out.reset(new std::uint8_t[std::max<size_t>(size, 1)]);
        size_t searchFrom = 0;
        size_t vramAt = kNoDuckstationVram;
        // Asks for everything until the marker turns up, then only for the end of the image behind
        // it. `vramAt` and `searchFrom` live outside the lambda, so each call carries on from the
        // last one, and the code after decompress can see whether the marker was found.
        const OutputWanted untilVram = [&](const std::uint8_t* o, size_t produced) -> size_t {
            if (vramAt == kNoDuckstationVram) {
                vramAt = findDuckstationVram(o, produced, searchFrom);
                // The marker is 12 bytes long and may be split between two calls, so the last 11
                // bytes are searched again. After 1000 bytes the next search starts at 989.
                searchFrom = duckstationSearchResumesAt(produced);
            }
            return vramAt == kNoDuckstationVram ? SIZE_MAX : vramAt + kImage;
        };
        const Decompression d = decompress(codec, data, packedSize, out.get(), size, untilVram);
        dataLength = d.produced;
        // A broken stream matters only if it broke before the image was complete. If the stream is
        // sound but the image is still missing, the checks after this block report it.
        if (vramAt == kNoDuckstationVram || vramAt + kImage > dataLength) {
            if (d.cutShort) return failedState(kind, nullptr, "cut short in its compressed data");
            if (!d.failure.empty()) {
                return failedState(kind, nullptr,
                                   std::string("corrupt in its compressed data (") +
                                       codecName(codec) + ": " + d.failure + ")");
            }
        }
        data = out.get();
    }
    // Uncompressed data has not been searched yet, and for compressed data the last output may
    // have come after the callback's final call, so the search runs here from the start for both.
    const size_t vramAt = findDuckstationVram(data, dataLength, 0);
    if (vramAt == kNoDuckstationVram) return failedState(kind, nullptr, "its data holds no VRAM");
    if (!fitsIn(dataLength, vramAt, kImage)) return failedState(kind, nullptr, "its data ends inside its VRAM");
    // The whole image is known to be there, so this reader returns either all of it or a failure,
    // never a part.
    std::memcpy(vramBuffer, data + vramAt, kImage);
    return {kind, kImage, 0, {}};
}

VramReadResult readLayered(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer, int depth) {
    // Depths 0, 1 and 2 are peeled. At depth 3 even bytes with a layer's magic go to probeContent
    // and are read as they stand.
    const Layer layer = depth < kDeepestLayer ? layerOf(bytes, length) : Layer::None;
    switch (layer) {
        case Layer::Rzip: return readRzip(bytes, length, vramBuffer, depth);
        case Layer::Zlib: return readCompressed(Codec::Zlib, bytes, length, vramBuffer, depth);
        case Layer::Zstd: return readCompressed(Codec::Zstd, bytes, length, vramBuffer, depth);
        case Layer::Xz: return readCompressed(Codec::Xz, bytes, length, vramBuffer, depth);
        case Layer::Duckstation: return readDuckstation(bytes, length, vramBuffer);
        case Layer::None: break;
    }
    return takeProbed(probeContent(bytes, length, true), bytes, length, vramBuffer);
}

}  // namespace

// PCSX-Redux states are not recognised here, because they have no magic and need a walk over their
// fields.
bool startsLikeAState(const std::uint8_t* header, size_t length) {
    return layerOf(header, length) != Layer::None || statesItsOwnLength(header, length);
}

// The longest of these magics is 16 bytes, the same as kStateMagicBytes. Given fewer bytes, a
// magic that does not fit simply fails to match.
bool statesItsOwnLength(const std::uint8_t* header, size_t length) {
    return startsWith(header, length, "RASTATE", 7) || startsWith(header, length, "STv4 PCSX", 9) ||
           startsWith(header, length, "MDFNSVST", 8) ||
           startsWith(header, length, "MEDNAFENSVESTATE", 16);
}

// Meant to be asked again as bytes arrive. No bytes give 16; a RetroArch state whose "MEM " block
// comes first then gives 48, for 32 bytes of the core's header after the block's own, and so on
// until the walk reaches the image. It asks with `final` false, since more bytes may follow.
size_t dumpBytesWanted(const std::uint8_t* bytes, size_t length) {
    if (length < kStateMagicBytes) return kStateMagicBytes;
    if (layerOf(bytes, length) != Layer::None) return SIZE_MAX;
    return wantedBy(probeContent(bytes, length, false));
}

VramReadResult readDumpFromBytes(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer) {
    return readLayered(bytes, length, vramBuffer, 0);
}

std::string brokenStateFailure(const std::uint8_t* bytes, size_t length, bool cutShort,
                               const std::string& libraryReason, const char* codec) {
    // An RZIP or DuckStation magic names the state by itself, so nothing inside that layer has to
    // be decompressed to describe the damage.
    const Layer layer = layerOf(bytes, length);
    StateProbe probe;
    if (layer == Layer::Rzip) probe.kind = DumpKind::RetroArch;
    else if (layer == Layer::Duckstation) probe.kind = DumpKind::DuckStation;
    // As a whole, so that PCSX-Redux's message, which has no magic, counts only once its walk
    // reached the GPU.
    else probe = probeContent(bytes, length, true);
    // The empty string leaves the choice to the caller, which may read the file as a raw dump or
    // pass on the library's own reason.
    if (isOlderKind(probe.kind)) return std::string();
    return describeState(probe.kind, probe.core) +
           (cutShort ? std::string(", cut short in its compressed data")
                     : ", corrupt in its compressed data (" + std::string(codec) + ": " + libraryReason + ")");
}

// The core is added only when it is known, as in "a RetroArch save state of PCSX-ReARMed"; a null
// core leaves the bare name.
std::string describeState(DumpKind kind, const char* core) {
    std::string name;
    switch (kind) {
        case DumpKind::RetroArch: name = "a RetroArch save state"; break;
        case DumpKind::PcsxRearmed: name = "a PCSX-ReARMed save state"; break;
        case DumpKind::Mednafen: name = "a Mednafen or Beetle PSX save state"; break;
        case DumpKind::DuckStation: name = "a DuckStation save state"; break;
        case DumpKind::PcsxRedux: name = "a PCSX-Redux save state"; break;
        case DumpKind::Raw: name = "a raw dump"; break;
        case DumpKind::Epsxe: name = "an ePSXe save state"; break;
        case DumpKind::NoPsx: name = "a no$psx snapshot"; break;
    }
    if (core) name += std::string(" of ") + core;
    return name;
}

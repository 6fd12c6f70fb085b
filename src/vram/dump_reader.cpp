// VRAM dump reader: a save state's magic sends the file to the state reader; else a five-byte
// magic picks the kind, then one bulk read into vramBuffer.
#include "vram/dump_reader.h"

#include "vram/decompress.h"
#include "vram/gzip_inflate.h"
#include "vram/state_reader.h"
#include "vram/state_walkers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

static const char kEpsxeMagic[5] = {'e', 'P', 'S', 'X', 'e'};
static const char kNoPsxMagic[5] = {'N', 'O', '$', 'P', 'S'};
// A state whose walk says how far to read is read in steps of at least this.
static constexpr size_t kStateReadStep = 256 * 1024;

DumpKind detectDumpKind(const std::uint8_t* header, size_t headerLength) {
    // Tested first because each memcmp below reads five bytes.
    if (headerLength < 5) return DumpKind::Raw;
    if (std::memcmp(header, kEpsxeMagic, 5) == 0) return DumpKind::Epsxe;
    if (std::memcmp(header, kNoPsxMagic, 5) == 0) return DumpKind::NoPsx;
    return DumpKind::Raw;
}

long vramOffsetOf(DumpKind kind) {
    switch (kind) {
        case DumpKind::Epsxe: return kEpsxeVramOffset;
        case DumpKind::NoPsx: return kNoPsxVramOffset;
        default: break;
    }
    return 0;
}

VramReadResult readVramImageFromBytes(const std::uint8_t* bytes, size_t length, std::uint8_t* vramBuffer) {
    return readDumpFromBytes(bytes, length, vramBuffer);
}

// Why a read or seek failed: errno, or EIO where the C library set none (fread need not).
static int lastFileError() {
    return errno ? errno : EIO;
}

// A file that starts with the gzip magic: its inflated bytes, or, when zlib refuses its header,
// the file itself as a raw dump (what was read of it so far, then the rest).
static VramReadResult readGzipImage(std::FILE* file, const std::uint8_t* header, size_t headerLength,
                                    std::uint8_t* vramBuffer) {
    GzipInflation gzip = inflateGzip(file, header, headerLength, kLongestStateRead, dumpBytesWanted);
    switch (gzip.outcome) {
        case GzipOutcome::Inflated: {
            VramReadResult inflated =
                readVramImageFromBytes(gzip.bytes.get(), gzip.length, vramBuffer);
            inflated.inflated = true;
            return inflated;
        }
        case GzipOutcome::NotGzip: break;
        case GzipOutcome::Failed: {
            VramReadResult failed = {DumpKind::Raw, 0, gzip.error, gzip.reason};
            // A stream that breaks off inside a state of today's emulators is told as that.
            if (gzip.error == 0) {
                failed.stateFailure = brokenStateFailure(gzip.bytes.get(), gzip.length, gzip.cutShort,
                                                         gzip.reason, "gzip");
            }
            return failed;
        }
    }
    const size_t image = static_cast<size_t>(kVramBytes);
    VramReadResult result = {DumpKind::Raw, std::min(gzip.length, image), 0, {}};
    std::memcpy(vramBuffer, gzip.bytes.get(), result.imageBytes);
    if (result.imageBytes == gzip.length && result.imageBytes < image) {
        result.imageBytes += std::fread(vramBuffer + result.imageBytes, 1,
                                        kVramBytes - result.imageBytes, file);
    }
    if (std::ferror(file)) result.error = lastFileError();
    return result;
}

// A state read into memory: as far as its walk needs, or whole when it is compressed, never
// past kLongestStateRead.
static VramReadResult readStateFile(std::FILE* file, const std::uint8_t* header, size_t headerLength,
                                    std::uint8_t* vramBuffer) {
    // As long as the file where its length can be told (not a pipe's), and left uninitialised:
    // only the pages the file fills cost memory.
    size_t capacity = kLongestStateRead;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end >= 0 && static_cast<unsigned long>(end) < capacity) {
            capacity = std::max(static_cast<size_t>(end), headerLength);
        }
        if (std::fseek(file, static_cast<long>(headerLength), SEEK_SET) != 0) capacity = headerLength;
    }
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[capacity]);
    std::memcpy(bytes.get(), header, headerLength);
    size_t length = headerLength;
    const bool walked = statesItsOwnLength(header, headerLength);
    size_t asked = 0;
    while (length < capacity && !(walked && outputSuffices(dumpBytesWanted, bytes.get(), length, asked))) {
        const size_t want = walked ? std::max(asked - length, kStateReadStep) : capacity;
        const size_t n = std::fread(bytes.get() + length, 1, std::min(want, capacity - length), file);
        length += n;
        if (n == 0) break;
    }
    if (std::ferror(file)) {
        VramReadResult failed = {DumpKind::Raw, 0, lastFileError(), {}};
        return failed;
    }
    return readDumpFromBytes(bytes.get(), length, vramBuffer);
}

VramReadResult readVramImage(std::FILE* file, std::uint8_t* vramBuffer) {
    std::uint8_t header[kStateMagicBytes] = {};
    size_t headerLength = std::fread(header, 1, sizeof header, file);
    VramReadResult result = {detectDumpKind(header, headerLength), 0, 0, {}};
    if (std::ferror(file)) {
        result.error = lastFileError();
        return result;
    }
    if (startsWithGzipMagic(header, headerLength)) {
        return readGzipImage(file, header, headerLength, vramBuffer);
    }
    if (startsLikeAState(header, headerLength)) return readStateFile(file, header, headerLength, vramBuffer);

    if (result.kind == DumpKind::Raw) {
        // The header already holds the image's first bytes; taking them from there instead of
        // seeking back lets a pipe be read as well as a file.
        std::memcpy(vramBuffer, header, headerLength);
        size_t rest = headerLength == sizeof header
                          ? std::fread(vramBuffer + headerLength, 1, kVramBytes - headerLength, file)
                          : 0;
        result.imageBytes = headerLength + rest;
    } else {
        if (std::fseek(file, vramOffsetOf(result.kind), SEEK_SET) != 0) {
            result.error = lastFileError();
            return result;
        }
        result.imageBytes = std::fread(vramBuffer, 1, kVramBytes, file);
    }
    if (std::ferror(file)) result.error = lastFileError();
    return result;
}

std::string groupedDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string shortImageNotice(const std::string& path, const VramReadResult& read, bool firstLoad) {
    if (read.imageBytes >= static_cast<size_t>(kVramBytes)) return std::string();
    std::string notice = "'" + path + "' " + (read.inflated ? "inflates to " : "holds ") +
                         groupedDigits(read.imageBytes) + " of the " + groupedDigits(kVramBytes) +
                         " image bytes";
    switch (read.kind) {
        case DumpKind::Epsxe:
            notice += " (an ePSXe save state's image starts at byte " +
                      groupedDigits(kEpsxeVramOffset) + ")";
            break;
        case DumpKind::NoPsx:
            notice += " (a no$psx snapshot's image starts at byte " +
                      groupedDigits(kNoPsxVramOffset) + ")";
            break;
        case DumpKind::Raw:
        case DumpKind::RetroArch:
        case DumpKind::PcsxRearmed:
        case DumpKind::Mednafen:
        case DumpKind::DuckStation:
        case DumpKind::PcsxRedux: break;
    }
    return notice + (firstLoad ? "; the rest stays black" : "; the rest is left as it was");
}

std::string openFailure(const std::string& path, int error) {
    return "cannot open '" + path + "': " + std::strerror(error);
}

ReadReport reportRead(const std::string& path, const VramReadResult& read, bool firstLoad) {
    if (read.error != 0) return {"cannot read '" + path + "': " + std::strerror(read.error), {}};
    if (!read.stateFailure.empty()) return {"cannot read '" + path + "': " + read.stateFailure, {}};
    if (!read.inflateFailure.empty()) {
        return {"cannot decompress '" + path + "': " + read.inflateFailure, {}};
    }
    return {{}, shortImageNotice(path, read, firstLoad)};
}

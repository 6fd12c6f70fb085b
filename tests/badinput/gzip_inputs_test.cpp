// Gzip-compressed dumps: taken, broken, through a FIFO, their peak memory, and reloaded.
#include "bad_input_harness.h"
#include "gzip_fixtures.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gzip-compressed dumps: inflated, then read as the same file uncompressed would be.

struct GzipCase {
    const char* name;
    // The file's bytes and what they stand for uncompressed (the same bytes when zlib must not
    // take the file as gzip, so that it is read raw).
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> file;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> uncompressed;
    const char* shortImage;  // the notice after the quoted path; empty for a whole image
};

std::vector<Uint8> gzipped(const std::vector<Uint8>& bytes) { return gzipBytes(bytes); }

std::vector<Uint8> withByte(std::vector<Uint8> bytes, size_t at, Uint8 value) {
    bytes[at] = value;
    return bytes;
}

// The gzip magic written over the first bytes, then a compression method.
std::vector<Uint8> withMagicAndMethod(const std::vector<Uint8>& bytes, Uint8 method) {
    return withByte(withByte(withByte(bytes, 0, 0x1F), 1, 0x8B), 2, method);
}

constexpr Uint64 kBombZeros = 8ULL << 30;

const GzipCase kGzipCases[] = {
    {"raw_dump", [](const std::vector<Uint8>& d) { return gzipped(d); },
     [](const std::vector<Uint8>& d) { return d; },
     ""},
    {"epsxe_save_state",
     [](const std::vector<Uint8>&) { return gzipped(wrapAsEpsxe(makeNoiseVram(21))); },
     [](const std::vector<Uint8>&) { return wrapAsEpsxe(makeNoiseVram(21)); },
     ""},
    {"nopsx_snapshot",
     [](const std::vector<Uint8>&) { return gzipped(wrapAsNoPsx(makeNoiseVram(22))); },
     [](const std::vector<Uint8>&) { return wrapAsNoPsx(makeNoiseVram(22)); },
     ""},
    {"with_a_file_name_in_its_header",
     [](const std::vector<Uint8>& d) { return gzipBytes(d, "SLUS_123.45.000"); },
     [](const std::vector<Uint8>& d) { return d; },
     ""},
    {"short_raw_dump", [](const std::vector<Uint8>& d) { return gzipped(cut(d, 2048 * 3 + 5)); },
     [](const std::vector<Uint8>& d) { return cut(d, 2048 * 3 + 5); },
     "inflates to 6,149 of the 1,048,576 image bytes; the rest stays black"},
    {"epsxe_cut_inside_its_image",
     [](const std::vector<Uint8>& d) { return gzipped(cut(wrapAsEpsxe(d), kEpsxeOffset + 5001)); },
     [](const std::vector<Uint8>& d) { return cut(wrapAsEpsxe(d), kEpsxeOffset + 5001); },
     "inflates to 5,001 of the 1,048,576 image bytes"
      " (an ePSXe save state's image starts at byte 2,569,183); the rest stays black"},
    {"magic_alone", [](const std::vector<Uint8>&) { return gzipped(bytesOf("NO$PS")); },
     [](const std::vector<Uint8>&) { return bytesOf("NO$PS"); },
     "inflates to 0 of the 1,048,576 image bytes"
      " (a no$psx snapshot's image starts at byte 2,658,416); the rest stays black"},
    {"empty_member", [](const std::vector<Uint8>&) { return gzipped({}); },
     [](const std::vector<Uint8>&) { return std::vector<Uint8>(); },
     "inflates to 0 of the 1,048,576 image bytes; the rest stays black"},
    {"two_members_joined",
     [](const std::vector<Uint8>& d) {
         return join(gzipped(cut(d, 300000)),
                     gzipped(std::vector<Uint8>(d.begin() + 300000, d.end())));
     },
     [](const std::vector<Uint8>& d) { return d; },
     ""},
    // The reader takes the file in 64 KiB reads after its first five bytes, so a first member of
    // 65,540 bytes leaves the next one's magic split between two reads.
    {"second_member_magic_split_between_reads",
     [](const std::vector<Uint8>& d) {
         const std::vector<Uint8> first = gzipBytes(cut(makeNoiseVram(24), 65517), nullptr, 0);
         return first.size() == 65540 ? join(first, gzipped(cut(d, 5000))) : std::vector<Uint8>();
     },
     [](const std::vector<Uint8>& d) { return join(cut(makeNoiseVram(24), 65517), cut(d, 5000)); },
     "inflates to 70,517 of the 1,048,576 image bytes; the rest stays black"},
    {"trailing_bytes_after_the_member",
     [](const std::vector<Uint8>& d) { return join(gzipped(cut(d, 70000)), bytesOf("junk")); },
     [](const std::vector<Uint8>& d) { return cut(d, 70000); },
     "inflates to 70,000 of the 1,048,576 image bytes; the rest stays black"},
    {"bomb_of_8_gib_of_zeros",
     [](const std::vector<Uint8>&) { return gzipZeroBomb({}, kBombZeros); },
     [](const std::vector<Uint8>&) { return std::vector<Uint8>(kImageBytes, 0); },
     ""},
    // The image comes before the zeros: a bound short of the image's end would show it cut.
    {"nopsx_snapshot_then_8_gib_of_zeros",
     [](const std::vector<Uint8>&) {
         return gzipZeroBomb(wrapAsNoPsx(makeNoiseVram(23)), kBombZeros);
     },
     [](const std::vector<Uint8>&) { return wrapAsNoPsx(makeNoiseVram(23)); },
     ""},
    // Raw dumps that begin with the magic but carry no header zlib takes.
    {"raw_with_the_magic_and_another_method",
     [](const std::vector<Uint8>& d) { return withMagicAndMethod(d, 7); },
     [](const std::vector<Uint8>& d) { return withMagicAndMethod(d, 7); },
     ""},
    {"raw_with_the_magic_and_reserved_flags",
     [](const std::vector<Uint8>& d) { return withByte(cut(gzipped(d), 70000), 3, 0xE0); },
     [](const std::vector<Uint8>& d) { return withByte(cut(gzipped(d), 70000), 3, 0xE0); },
     "holds 70,000 of the 1,048,576 image bytes; the rest stays black"},
    {"raw_of_the_magic_alone", [](const std::vector<Uint8>&) { return bytesOf("\x1F\x8B"); },
     [](const std::vector<Uint8>&) { return bytesOf("\x1F\x8B"); },
     "holds 2 of the 1,048,576 image bytes; the rest stays black"},
    {"raw_ending_inside_a_gzip_header",
     [](const std::vector<Uint8>& d) { return cut(gzipped(d), 9); },
     [](const std::vector<Uint8>& d) { return cut(gzipped(d), 9); },
     "holds 9 of the 1,048,576 image bytes; the rest stays black"},
};

void PrintTo(const GzipCase& c, std::ostream* os) { *os << c.name; }

class GzipInput : public BadInput, public ::testing::WithParamInterface<GzipCase> {};

TEST_P(GzipInput, ShowsTheSameImageAsTheFileUncompressed) {
    const std::vector<Uint8> file = GetParam().file(demo);
    write(path("state.000"), file);
    expectTaken(path("state.000"), firstImageFrom(GetParam().uncompressed(demo)),
                GetParam().shortImage);
}

INSTANTIATE_TEST_SUITE_P(Gzip, GzipInput, ::testing::ValuesIn(kGzipCases),
                         [](const ::testing::TestParamInfo<GzipCase>& info) {
                             return std::string(info.param.name);
                         });

struct BrokenGzipCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> file;
    const char* reason;  // zlib's
};

// The gzip trailer: the CRC-32 of the data, then its length, both little-endian.
std::vector<Uint8> withTrailerByteFlipped(const std::vector<Uint8>& gz, size_t fromEnd) {
    return withByte(gz, gz.size() - fromEnd, static_cast<Uint8>(gz[gz.size() - fromEnd] ^ 0x01));
}

const BrokenGzipCase kBrokenGzipCases[] = {
    {"cut_inside_its_data", [](const std::vector<Uint8>& d) { return cut(gzipped(d), 20000); },
     "unexpected end of file"},
    {"cut_inside_its_trailer",
     [](const std::vector<Uint8>& d) {
         const std::vector<Uint8> gz = gzipped(d);
         return cut(gz, gz.size() - 3);
     },
     "unexpected end of file"},
    {"cut_after_its_header", [](const std::vector<Uint8>& d) { return cut(gzipped(d), 10); },
     "unexpected end of file"},
    // BFINAL and BTYPE are the first bits after the 10-byte header; type 3 does not exist.
    {"reserved_block_type",
     [](const std::vector<Uint8>& d) {
         const std::vector<Uint8> gz = gzipped(d);
         return withByte(gz, 10, static_cast<Uint8>(gz[10] | 0x06));
     },
     "invalid block type"},
    {"wrong_crc", [](const std::vector<Uint8>& d) { return withTrailerByteFlipped(gzipped(d), 8); },
     "incorrect data check"},
    {"wrong_length",
     [](const std::vector<Uint8>& d) { return withTrailerByteFlipped(gzipped(d), 1); },
     "incorrect length check"},
    {"second_member_with_another_method",
     [](const std::vector<Uint8>& d) {
         return join(gzipped(cut(d, 4096)), withByte(gzipped(cut(d, 4096)), 2, 7));
     },
     "unknown compression method"},
};

void PrintTo(const BrokenGzipCase& c, std::ostream* os) { *os << c.name; }

class BrokenGzip : public BadInput, public ::testing::WithParamInterface<BrokenGzipCase> {};

TEST_P(BrokenGzip, ExitsWithOneLineAndZlibsReason) {
    write(path("state.000"), GetParam().file(demo));
    expectRefused(path("state.000"),
                  "cannot decompress '" + path("state.000") + "': " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Gzip, BrokenGzip, ::testing::ValuesIn(kBrokenGzipCases),
                         [](const ::testing::TestParamInfo<BrokenGzipCase>& info) {
                             return std::string(info.param.name);
                         });

// Inflation reads the file front to back, so a gzip save state comes through a pipe, where the
// uncompressed one cannot (its image lies behind a seek); so does a raw dump behind the magic.
TEST_F(BadInput, GzipThroughAFifoIsReadWhole) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<Uint8> magicRaw = withMagicAndMethod(cut(makeNoiseVram(51), 30000), 0x55);
    const struct {
        const char* name;
        std::vector<Uint8> file, uncompressed;
        const char* shortImage;
    } cases[] = {
        // The state's tail of 4,096 bytes follows the image's 16,384 and is taken with them.
        {"ePSXe save state", gzipped(wrapAsEpsxe(cut(demo, 16384))), wrapAsEpsxe(cut(demo, 16384)),
         "inflates to 20,480 of the 1,048,576 image bytes"
          " (an ePSXe save state's image starts at byte 2,569,183); the rest stays black"},
        {"raw dump behind the magic", magicRaw, magicRaw,
         "holds 30,000 of the 1,048,576 image bytes; the rest stays black"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.file.size(), 65536u) << "must fit the pipe's buffer";
        ASSERT_NO_FATAL_FAILURE(
            expectTakenThroughFifo(fifo, c.file, firstImageFrom(c.uncompressed), c.shortImage));
        teardownViewer(state);
        state = ViewerState();
    }
}

// What a gzip file may cost beyond a raw load of the same dump is the inflated bytes, at most a
// no$psx snapshot's reach, and a little for zlib: never what the stream would inflate to.
TEST_F(BadInput, GzipFilesCostAtMostTheirInflatedReachInMemory) {
    write(path("raw.bin"), demo);
    const PeakMemory raw = peakMemoryOfViewerOn(path("raw.bin"), dir);
    ASSERT_TRUE(raw.taken) << raw.err;
    ASSERT_GT(raw.kib, 0);
    // The farthest reach of the inflation, and 1 MiB for zlib's state and the input buffer;
    // under AddressSanitizer every byte touched also costs an eighth of a byte of shadow memory.
    const long reachKiB = static_cast<long>((kNoPsxOffset + kImageBytes) / 1024);
    const long allowanceKiB = reachKiB + (kAddressSanitized ? reachKiB / 8 : 0) + kReservedShadowKiB + 1024;
    const struct {
        const char* name;
        std::function<std::vector<Uint8>()> file;
        bool taken;
    } cases[] = {
        {"raw dump", [&] { return gzipped(demo); }, true},
        {"zero bomb", [] { return gzipZeroBomb({}, kBombZeros); }, true},
        {"no$psx snapshot then a zero bomb",
         [&] { return gzipZeroBomb(wrapAsNoPsx(demo), kBombZeros); }, true},
        {"empty member", [] { return gzipped({}); }, true},
        // A file name in the header that never ends: the raw reading keeps the first MiB or so.
        {"raw behind a header that never ends",
         [] { return join(bytesOf("\x1F\x8B\x08\x08"), std::vector<Uint8>(64 << 20, 0xA5)); },
         true},
        {"cut short", [&] { return cut(gzipped(wrapAsNoPsx(demo)), 200000); }, false},
        {"wrong crc", [&] { return withTrailerByteFlipped(gzipped(demo), 8); }, false},
    };
    for (const auto& c : cases) {
        write(path("state.000"), c.file());
        const PeakMemory peak = peakMemoryOfViewerOn(path("state.000"), dir);
        EXPECT_EQ(peak.taken, c.taken) << c.name << ": " << peak.err;
        EXPECT_GT(peak.kib, 0) << c.name;
        EXPECT_LE(peak.kib, raw.kib + allowanceKiB)
            << c.name << ": " << peak.kib << " KiB, raw load " << raw.kib << " KiB";
    }
}

// A reload reads the file as it is then: compressed or not, another kind, or broken.
struct GzipReloadCase {
    const char* name;
    std::function<std::vector<Uint8>()> next;      // what the compressed demo dump becomes
    std::function<std::vector<Uint8>()> expected;  // the uncompressed bytes it stands for
    const char* reason;                            // null when the reload succeeds
};

const GzipReloadCase kGzipReloadCases[] = {
    {"another_gzip_state", [] { return gzipped(wrapAsEpsxe(makeNoiseVram(31))); },
     [] { return wrapAsEpsxe(makeNoiseVram(31)); }, nullptr},
    {"a_shorter_gzip_dump", [] { return gzipped(cut(makeNoiseVram(32), 4097)); },
     [] { return cut(makeNoiseVram(32), 4097); }, nullptr},
    {"the_same_uncompressed", [] { return makeNoiseVram(33); }, [] { return makeNoiseVram(33); },
     nullptr},
    {"a_gzip_stream_cut_short", [] { return cut(gzipped(makeNoiseVram(34)), 5000); }, nullptr,
     "unexpected end of file"},
};

void PrintTo(const GzipReloadCase& c, std::ostream* os) { *os << c.name; }

class GzipReload : public BadInput, public ::testing::WithParamInterface<GzipReloadCase> {};

TEST_P(GzipReload, ReadsTheFileAsItIsNow) {
    const std::string file = path("state.000");
    write(file, gzipped(demo));
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    expectLoaded(state, demo);
    write(file, GetParam().next());
    if (GetParam().reason) {
        EXPECT_EQ(reloadThenQuit(state), 1);
        EXPECT_EQ(state.failure, "cannot decompress '" + file + "': " + GetParam().reason);
        return;
    }
    EXPECT_EQ(reloadThenQuit(state), 0) << state.failure;
    expectLoaded(state, imageFrom(GetParam().expected(), demo));
}

INSTANTIATE_TEST_SUITE_P(Gzip, GzipReload, ::testing::ValuesIn(kGzipReloadCases),
                         [](const ::testing::TestParamInfo<GzipReloadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// The dump reader on real files: which kind a file is, where its image starts, and what a file
// too short, too long or unreadable leaves in the buffer.
#include "vram/dump_reader.h"

#include "gzip_fixtures.h"
#include "synthetic_vram.h"
#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Bytes past the image that no read may touch.
constexpr size_t kGuardBytes = 64;
// guardIntact looks for exactly this value, so bufferHolding and guardIntact have to use the same
// constant.
constexpr Uint8 kGuard = 0xE7;

// Where the two save-state formats keep the image.
constexpr size_t kEpsxeImageAt = 2569183;
// This lies 89,233 bytes beyond the ePSXe offset, so a file can be long enough to reach one kind's
// image and still end before the other's.
constexpr size_t kNoPsxImageAt = 2658416;

// A buffer holding `previous` as the image before the read, followed by guard bytes.
std::vector<Uint8> bufferHolding(const std::vector<Uint8>& previous) {
    // The image comes first and the guard directly behind it: 1,048,576 + 64 bytes, with the first
    // guard byte at index kVramBytes. The previous image has to be exactly kVramBytes long for
    // guardIntact to look in the right place.
    std::vector<Uint8> buffer(previous);
    buffer.resize(previous.size() + kGuardBytes, kGuard);
    return buffer;
}

// Checks from kVramBytes to the end, so it says something only about a buffer that has bytes past
// the image, as those from bufferHolding do.
bool guardIntact(const std::vector<Uint8>& buffer) {
    for (size_t i = kVramBytes; i < buffer.size(); ++i) {
        if (buffer[i] != kGuard) return false;
    }
    return true;
}

// Drops the guard bytes, so that the result can be compared with a plain image. The buffer must
// hold at least kVramBytes.
std::vector<Uint8> imageOf(const std::vector<Uint8>& buffer) {
    return std::vector<Uint8>(buffer.begin(), buffer.begin() + kVramBytes);
}

// A save state made here: a 5-byte magic, filler that differs from its neighbours byte by byte,
// the image at `imageAt`, and a tail that must never be read.
std::vector<Uint8> saveStateWith(const char* magic, size_t imageAt, const std::vector<Uint8>& image) {
    std::vector<Uint8> file(imageAt);
    // Neighbours differ by 37 modulo 256 (11, 48, 85 and so on), and the pattern repeats only
    // after 256 bytes. A read that begins a little too early therefore brings in bytes that do not
    // match the image.
    for (size_t i = 0; i < imageAt; ++i) file[i] = static_cast<Uint8>(i * 37 + 11);
    // Copies five characters without a terminator, over the filler and not in front of it, so the
    // image stays at imageAt. This needs a magic of at least five characters and an imageAt of at
    // least 5.
    std::memcpy(file.data(), magic, 5);
    file.insert(file.end(), image.begin(), image.end());
    // With these 3,000 bytes the image does not end where the file ends, so a reader that counted
    // back from the end would miss it.
    file.insert(file.end(), 3000, 0xC3);
    return file;
}

// When opened is false no temporary file could be made and result is only a placeholder, so tests
// assert opened before they look at result.
struct ReadOutcome {
    VramReadResult result;
    bool opened;
};

// Writes the bytes to a new temporary file, reads that once and closes it, so no file position
// carries over from one read to the next. readVramImage gets a bare pointer without a length, so
// the buffer must have room for a whole image.
ReadOutcome readFileInto(const std::vector<Uint8>& bytes, std::vector<Uint8>& buffer) {
    std::FILE* file = temporaryFileWith(bytes);
    if (!file) return {{DumpKind::Raw, 0, 0}, false};
    VramReadResult result = readVramImage(file, buffer.data());
    std::fclose(file);
    return {result, true};
}

// Names the three kinds these tests expect, so that a mismatch prints as text. Any other kind
// gives "?", which equals none of the three names.
const char* kindName(DumpKind kind) {
    switch (kind) {
        case DumpKind::Raw: return "raw";
        case DumpKind::Epsxe: return "ePSXe";
        case DumpKind::NoPsx: return "no$psx";
        default: break;
    }
    return "?";
}

TEST(DumpReader, EachKindIsReadFromItsOwnOffset) {
    const std::vector<Uint8> previous = makeNoiseVram(1);
    const std::vector<Uint8> image = makeNoiseVram(2);
    struct Case {
        const char* name;
        std::vector<Uint8> file;
        DumpKind kind;
    };
    std::vector<Uint8> rawLikeMagicAfterFirstByte = image;
    // The magic goes into bytes 1 to 5 while byte 0 stays noise. A reader that searched for the
    // magic instead of comparing at byte 0 would take this dump for a save state.
    std::memcpy(rawLikeMagicAfterFirstByte.data() + 1, "ePSXe", 5);
    const Case cases[] = {
        {"raw dump, image at byte 0", image, DumpKind::Raw},
        {"ePSXe save state, image at the odd byte 2,569,183",
         saveStateWith("ePSXe", kEpsxeImageAt, image), DumpKind::Epsxe},
        {"no$psx snapshot, image at byte 2,658,416", saveStateWith("NO$PS", kNoPsxImageAt, image),
         DumpKind::NoPsx},
        {"magic one byte late is no magic", rawLikeMagicAfterFirstByte, DumpKind::Raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Uint8> buffer = bufferHolding(previous);
        ReadOutcome read = readFileInto(c.file, buffer);
        ASSERT_TRUE(read.opened);
        // One side is made a std::string so that the characters are compared; two const char
        // pointers would be compared by address.
        EXPECT_EQ(kindName(read.result.kind), std::string(kindName(c.kind)));
        EXPECT_EQ(read.result.imageBytes, static_cast<size_t>(kVramBytes));
        EXPECT_EQ(read.result.error, 0);
        // A raw dump is expected to give the file's own first bytes. For the case with the late
        // magic these differ from image in bytes 1 to 5, so image itself would be the wrong thing
        // to compare with.
        const std::vector<Uint8> expected =
            c.kind == DumpKind::Raw ? std::vector<Uint8>(c.file.begin(), c.file.begin() + kVramBytes)
                                    : image;
        EXPECT_TRUE(imageOf(buffer) == expected);
        EXPECT_TRUE(guardIntact(buffer));
    }
}

// Near misses of both magics, by case or by a single character, have to be read from byte 0. Each
// one is written over the start of a noise image, so the file stays exactly one image long and
// must come back whole, header included.
TEST(DumpReader, MagicMatchesOnlyAllFiveBytesInTheirCase) {
    const std::vector<Uint8> previous = makeNoiseVram(3);
    // Each header begins a raw dump of exactly one image; only the exact magics make save states.
    const char* const rawHeaders[] = {"epsxe", "EPSXE", "ePSXE", "EpSxE", "ePSX_", "no$ps",
                                      "NO$Ps", "No$PS", "NO4PS", "NO$P ", "\0PSXe"};
    for (const char* header : rawHeaders) {
        // The length is given because the last header begins with a NUL; without it that header
        // would show as an empty string.
        SCOPED_TRACE(std::string(header, 5));
        std::vector<Uint8> file = makeNoiseVram(4);
        std::memcpy(file.data(), header, 5);
        std::vector<Uint8> buffer = bufferHolding(previous);
        ReadOutcome read = readFileInto(file, buffer);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(kindName(read.result.kind), std::string("raw"));
        EXPECT_EQ(read.result.imageBytes, static_cast<size_t>(kVramBytes));
        EXPECT_TRUE(imageOf(buffer) == file);
    }
    // Whatever follows "NO$PS" the file is a snapshot.
    std::vector<Uint8> snapshot = saveStateWith("NO$PS", kNoPsxImageAt, makeNoiseVram(5));
    // Bytes 5 to 9 now spell the other kind's magic, directly after "NO$PS". The first five bytes
    // alone must decide the kind.
    std::memcpy(snapshot.data() + 5, "ePSXe", 5);
    std::vector<Uint8> buffer = bufferHolding(previous);
    ReadOutcome read = readFileInto(snapshot, buffer);
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(kindName(read.result.kind), std::string("no$psx"));
    // Relies on makeNoiseVram giving the same bytes for the same seed: the image is made a second
    // time here instead of being kept.
    EXPECT_TRUE(imageOf(buffer) == makeNoiseVram(5));
}

// A short file must replace just the bytes it has. With 777,777 bytes, the buffer from index
// 777,777 on must still hold the previous image, and the guard behind it must be untouched.
TEST(DumpReader, ShortImageOverwritesOnlyTheBeginningOfTheBuffer) {
    const std::vector<Uint8> previous = makeNoiseVram(6);
    const std::vector<Uint8> image = makeNoiseVram(7);
    struct Case {
        const char* magic;  // null for a raw dump
        size_t imageAt;
        size_t imageBytes;
    };
    // The raw sizes 4, 5 and 6 lie on either side of the five bytes a magic takes: a file too
    // short to hold one, one just as long and one a byte longer. 2,048 bytes are one row of 1024
    // two-byte words.
    const Case cases[] = {
        {nullptr, 0, 0},       {nullptr, 0, 1},    {nullptr, 0, 4},
        {nullptr, 0, 5},       {nullptr, 0, 6},    {nullptr, 0, 2048},  // row 0 only
        {nullptr, 0, 777777},  {nullptr, 0, kVramBytes - 1},
        {"ePSXe", kEpsxeImageAt, 2048},           {"NO$PS", kNoPsxImageAt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.magic ? c.magic : "raw") + ", image bytes " +
                     std::to_string(c.imageBytes));
        std::vector<Uint8> part(image.begin(), image.begin() + c.imageBytes);
        std::vector<Uint8> file = part;
        if (c.magic) {
            // Replaces the raw content with a save state's: imageAt filler bytes, the magic over
            // the first five, then the partial image. With 2,048 image bytes the ePSXe file is
            // 2,571,231 bytes long.
            file.assign(c.imageAt, 0x5A);
            std::memcpy(file.data(), c.magic, 5);
            file.insert(file.end(), part.begin(), part.end());
        }
        std::vector<Uint8> buffer = bufferHolding(previous);
        ReadOutcome read = readFileInto(file, buffer);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(read.result.imageBytes, c.imageBytes);
        EXPECT_EQ(read.result.error, 0);
        std::vector<Uint8> expected = previous;
        // An empty vector may give a null pointer, which memcpy does not accept even for a length
        // of 0.
        if (!part.empty()) std::memcpy(expected.data(), part.data(), part.size());
        EXPECT_TRUE(imageOf(buffer) == expected);
        EXPECT_TRUE(guardIntact(buffer));
    }
}

TEST(DumpReader, FileEndingBeforeTheMagicsOffsetLeavesTheBufferAlone) {
    const std::vector<Uint8> previous = makeNoiseVram(8);
    struct Case {
        const char* magic;
        size_t fileBytes;
    };
    // A file of exactly kEpsxeImageAt bytes has its last byte at 2,569,182, one before the image,
    // so it still holds none of it. The "NO$PS" file of kEpsxeImageAt + 100 bytes ends 89,133
    // bytes before its own image; reading it at the other kind's offset would give 100 bytes.
    const Case cases[] = {
        {"ePSXe", 5},  {"ePSXe", 4096}, {"ePSXe", kEpsxeImageAt - 1}, {"ePSXe", kEpsxeImageAt},
        {"NO$PS", 5},  {"NO$PS", kEpsxeImageAt + 100},  // long enough for the other kind only
        {"NO$PS", kNoPsxImageAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.magic) + ", file bytes " + std::to_string(c.fileBytes));
        // Each size is at least 5, which the copy of the magic below needs.
        std::vector<Uint8> file(c.fileBytes, 0x3C);
        std::memcpy(file.data(), c.magic, 5);
        std::vector<Uint8> buffer = bufferHolding(previous);
        ReadOutcome read = readFileInto(file, buffer);
        ASSERT_TRUE(read.opened);
        // A file that ends before its image is a short one, not a failed read: the count is 0 and
        // so is the error.
        EXPECT_EQ(read.result.imageBytes, 0u);
        EXPECT_EQ(read.result.error, 0);
        EXPECT_TRUE(imageOf(buffer) == previous);
        EXPECT_TRUE(guardIntact(buffer));
    }
}

TEST(DumpReader, LongFileGivesOnlyItsFirstImage) {
    const std::vector<Uint8> previous = makeNoiseVram(9);
    std::vector<Uint8> file = makeNoiseVram(10);
    const std::vector<Uint8> image = file;
    const std::vector<Uint8> more = makeNoiseVram(11);
    // The file now holds 2,097,152 bytes. A reader that took all of them would run over the guard.
    file.insert(file.end(), more.begin(), more.end());  // a second image's worth after the first

    std::vector<Uint8> buffer = bufferHolding(previous);
    ReadOutcome read = readFileInto(file, buffer);
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.result.imageBytes, static_cast<size_t>(kVramBytes));
    EXPECT_TRUE(imageOf(buffer) == image);
    EXPECT_TRUE(guardIntact(buffer));
}

TEST(DumpReader, EveryReadChoosesItsOffsetAfresh) {
    // A save state, then a raw dump in the same buffer (a reload after the file was replaced):
    // the raw dump is read from byte 0, and reading it again gives the same image.
    const std::vector<Uint8> stateImage = makeNoiseVram(12);
    const std::vector<Uint8> raw = makeNoiseVram(13);
    // One buffer serves all three reads, so anything a read failed to overwrite would show up in
    // the next comparison.
    std::vector<Uint8> buffer = bufferHolding(makeNoiseVram(14));

    ASSERT_TRUE(readFileInto(saveStateWith("ePSXe", kEpsxeImageAt, stateImage), buffer).opened);
    ASSERT_TRUE(imageOf(buffer) == stateImage);
    // The first pass has to replace the state's image completely. The second pass reads the same
    // bytes again and must not depend on what the first one found.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ReadOutcome read = readFileInto(raw, buffer);
        ASSERT_TRUE(read.opened);
        EXPECT_EQ(kindName(read.result.kind), std::string("raw"));
        EXPECT_TRUE(imageOf(buffer) == raw);
    }
}

TEST(DumpReader, ReadErrorIsReported) {
    std::filesystem::path dir = makeScratchDirectory("vramview-reader");
    ASSERT_FALSE(dir.empty());
    const std::vector<Uint8> previous = makeNoiseVram(15);

    // Opening a directory for reading works on POSIX; reading it fails.
    std::FILE* file = std::fopen(dir.string().c_str(), "rb");
    // Where fopen refuses a directory there is nothing to read; the checks are passed over and the
    // test is marked as skipped at its end.
    if (file) {
        std::vector<Uint8> buffer = bufferHolding(previous);
        // Cleared first, so that the error checked below cannot be one left over from an earlier
        // call.
        errno = 0;
        VramReadResult result = readVramImage(file, buffer.data());
        std::fclose(file);
        EXPECT_NE(result.error, 0);
        EXPECT_EQ(result.imageBytes, 0u);
        EXPECT_TRUE(imageOf(buffer) == previous);
        EXPECT_TRUE(guardIntact(buffer));
    }
    std::error_code error;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail the test. This comes before GTEST_SKIP, which returns from the test at once.
    std::filesystem::remove(dir, error);
    if (!file) GTEST_SKIP() << "this system does not open directories as files";
}

// The notice for a short image counts the image bytes the file really holds: those from its
// kind's offset on, and for a gzip file those of what it inflates to.
TEST(DumpReader, ShortImageNoticeCountsTheImageBytesTheFileHolds) {
    const std::vector<Uint8> image = makeNoiseVram(12);
    // 2,569,183 + 1,048,576 + 3,000 = 3,620,759 bytes. The cases below take their cut states from
    // the beginning of this file.
    const std::vector<Uint8> epsxe = saveStateWith("ePSXe", kEpsxeImageAt, image);
    const std::vector<Uint8> nopsx = saveStateWith("NO$PS", kNoPsxImageAt, image);
    // Gives the first n bytes as a new vector; n must not be greater than the size.
    auto first = [](const std::vector<Uint8>& bytes, size_t n) {
        return std::vector<Uint8>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    };
    struct Case {
        const char* name;
        std::vector<Uint8> file;
        // Selects the end of the notice: "stays black" at a first load, "is left as it was" at a
        // reload.
        bool firstLoad;
        const char* notice;  // after "'x.bin' "; empty for none
    };
    // "RAW!!" is no known magic, so that file is a raw dump of 100 + 1,048,576 + 3,000 bytes. Its
    // first bytes fill the image and no notice is due, although the noise image starts only at
    // byte 100.
    const Case cases[] = {
        {"empty file", {}, true, "holds 0 of the 1,048,576 image bytes; the rest stays black"},
        {"empty file at a reload", {}, false,
         "holds 0 of the 1,048,576 image bytes; the rest is left as it was"},
        {"three bytes", first(image, 3), true,
         "holds 3 of the 1,048,576 image bytes; the rest stays black"},
        {"raw, one byte short", first(image, kVramBytes - 1), false,
         "holds 1,048,575 of the 1,048,576 image bytes; the rest is left as it was"},
        {"raw, whole", image, true, ""},
        {"raw, longer than the image", saveStateWith("RAW!!", 100, image), false, ""},
        {"ePSXe cut 3,001 bytes into its image", first(epsxe, kEpsxeImageAt + 3001), true,
         "holds 3,001 of the 1,048,576 image bytes (an ePSXe save state's image starts at byte "
         "2,569,183); the rest stays black"},
        {"ePSXe ending before its image", first(epsxe, 4096), false,
         "holds 0 of the 1,048,576 image bytes (an ePSXe save state's image starts at byte "
         "2,569,183); the rest is left as it was"},
        {"no$psx cut 700,000 bytes into its image", first(nopsx, kNoPsxImageAt + 700000), true,
         "holds 700,000 of the 1,048,576 image bytes (a no$psx snapshot's image starts at byte "
         "2,658,416); the rest stays black"},
        {"no$psx, whole", nopsx, true, ""},
        {"gzip of 2,048 raw bytes", gzipBytes(first(image, 2048)), true,
         "inflates to 2,048 of the 1,048,576 image bytes; the rest stays black"},
        {"gzip of an ePSXe cut 10 bytes into its image",
         gzipBytes(first(epsxe, kEpsxeImageAt + 10)), false,
         "inflates to 10 of the 1,048,576 image bytes (an ePSXe save state's image starts at "
         "byte 2,569,183); the rest is left as it was"},
        {"gzip of a whole ePSXe", gzipBytes(epsxe), true, ""},
        // zlib refuses the header: read as a raw dump of its 8 bytes, nothing inflated.
        {"gzip magic and a bad header", {0x1F, 0x8B, 0x07, 0, 0, 0, 0, 0}, true,
         "holds 8 of the 1,048,576 image bytes; the rest stays black"},
    };
    // Shared by the cases without a reset: only the counts and the notice are checked here, not
    // the contents.
    std::vector<Uint8> buffer(kVramBytes + kGuardBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadOutcome read = readFileInto(c.file, buffer);
        ASSERT_TRUE(read.opened);
        ASSERT_EQ(read.result.error, 0);
        // An empty notice stands for no message at all, so the file's name is not put in front of
        // it either.
        const std::string expected = *c.notice ? "'x.bin' " + std::string(c.notice) : "";
        EXPECT_EQ(shortImageNotice("x.bin", read.result, c.firstLoad), expected);
    }
}

}  // namespace

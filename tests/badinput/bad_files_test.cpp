// Bad files and paths: short and over-long files, missing files, directories, long and odd
// names, dropped paths, FIFOs, devices, unreadable files, and files that change between loads.
#include "bad_input_harness.h"
#include "gzip_fixtures.h"

#include <cerrno>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files the viewer takes: short, empty, magics without their image, longer than the image.

struct FileCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> bytes;
    const char* shortImage;  // the notice after the quoted path; empty for a whole image
};

const FileCase kFileCases[] = {
    {"empty", [](const std::vector<Uint8>&) { return std::vector<Uint8>(); },
     "holds 0 of the 1,048,576 image bytes; the rest stays black"},
    {"one_byte", [](const std::vector<Uint8>& d) { return cut(d, 1); },
     "holds 1 of the 1,048,576 image bytes; the rest stays black"},
    {"two_bytes", [](const std::vector<Uint8>& d) { return cut(d, 2); },
     "holds 2 of the 1,048,576 image bytes; the rest stays black"},
    {"three_bytes", [](const std::vector<Uint8>& d) { return cut(d, 3); },
     "holds 3 of the 1,048,576 image bytes; the rest stays black"},
    {"four_bytes", [](const std::vector<Uint8>& d) { return cut(d, 4); },
     "holds 4 of the 1,048,576 image bytes; the rest stays black"},
    {"four_bytes_of_a_magic", [](const std::vector<Uint8>&) { return bytesOf("ePSX"); },
     "holds 4 of the 1,048,576 image bytes; the rest stays black"},
    {"epsxe_magic_alone", [](const std::vector<Uint8>&) { return bytesOf("ePSXe"); },
     "holds 0 of the 1,048,576 image bytes"
      " (an ePSXe save state's image starts at byte 2,569,183); the rest stays black"},
    {"nopsx_magic_alone", [](const std::vector<Uint8>&) { return bytesOf("NO$PS"); },
     "holds 0 of the 1,048,576 image bytes"
      " (a no$psx snapshot's image starts at byte 2,658,416); the rest stays black"},
    {"magic_in_other_case_is_raw",
     [](const std::vector<Uint8>& d) { return join(bytesOf("EPSXE"), cut(d, 100)); },
     "holds 105 of the 1,048,576 image bytes; the rest stays black"},
    {"magic_wrong_in_its_last_byte_is_raw",
     [](const std::vector<Uint8>& d) { return join(bytesOf("NO$Ps"), cut(d, 100)); },
     "holds 105 of the 1,048,576 image bytes; the rest stays black"},
    {"epsxe_cut_before_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsEpsxe(d), kEpsxeOffset); },
     "holds 0 of the 1,048,576 image bytes"
      " (an ePSXe save state's image starts at byte 2,569,183); the rest stays black"},
    {"nopsx_cut_before_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsNoPsx(d), kNoPsxOffset - 1000); },
     "holds 0 of the 1,048,576 image bytes"
      " (a no$psx snapshot's image starts at byte 2,658,416); the rest stays black"},
    {"epsxe_cut_inside_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsEpsxe(d), kEpsxeOffset + 3001); },
     "holds 3,001 of the 1,048,576 image bytes"
      " (an ePSXe save state's image starts at byte 2,569,183); the rest stays black"},
    {"nopsx_cut_inside_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsNoPsx(d), kNoPsxOffset + 700000); },
     "holds 700,000 of the 1,048,576 image bytes"
      " (a no$psx snapshot's image starts at byte 2,658,416); the rest stays black"},
    {"raw_cut_inside_a_row", [](const std::vector<Uint8>& d) { return cut(d, 2048 * 100 + 77); },
     "holds 204,877 of the 1,048,576 image bytes; the rest stays black"},
    {"raw_one_byte_short", [](const std::vector<Uint8>& d) { return cut(d, kImageBytes - 1); },
     "holds 1,048,575 of the 1,048,576 image bytes; the rest stays black"},
    {"raw_longer_than_the_image",
     [](const std::vector<Uint8>& d) { return join(d, makeNoiseVram(9)); },
     ""},
    {"epsxe_longer_than_its_image",
     [](const std::vector<Uint8>& d) { return join(wrapAsEpsxe(d), bytesOf("trailing")); },
     ""},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileInput : public BadInput, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileInput, IsTakenAndShowsWhatItHolds) {
    const std::vector<Uint8> bytes = GetParam().bytes(demo);
    write(path("dump.bin"), bytes);
    expectTaken(path("dump.bin"), firstImageFrom(bytes), GetParam().shortImage);
}

INSTANTIATE_TEST_SUITE_P(Files, FileInput, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

// A sparse file of 8 GiB that starts with a save-state magic: the seek lands in a hole.
TEST_F(BadInput, HugeSparseSaveStateReadsZeros) {
    const std::string file = path("huge.bin");
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "NO$PS", 5), 5);
    ASSERT_EQ(ftruncate(fd, 8LL << 30), 0);
    close(fd);
    expectTaken(file, std::vector<Uint8>(kImageBytes, 0));
}

// ---------------------------------------------------------------------------------------------
// Paths.

TEST_F(BadInput, DirectoryExitsWithOneLine) {
    const std::string sub = path("a directory");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    expectRefused(sub, "cannot read '" + sub + "': Is a directory");
}

// No such file and no "vram.bin": the viewer waits for a drop, which offscreen cannot deliver.
TEST_F(BadInput, MissingFileWithoutDefaultWaitsForADrop) {
    expectRunsAfterNotice(runBinary({path("missing.bin")}, dir, kStartLimitMs),
                          "'" + path("missing.bin") +
                              "' does not exist; waiting for a file to be dropped");
}

TEST_F(BadInput, MissingFileFallsBackToTheDefault) {
    write(path("vram.bin"), cut(demo, 4096));
    // The argument's line comes first: it is said before the default file is opened.
    expectRunsAfterNotices(runBinary({path("missing.bin")}, dir, kStartLimitMs),
                           {"'" + path("missing.bin") + "' does not exist; opening vram.bin",
                            "'vram.bin' holds 4,096 of the 1,048,576 image bytes; "
                            "the rest stays black"});
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {path("missing.bin")}, exitCode)) << state.failure;
    EXPECT_EQ(state.inputPath, "vram.bin");
    expectLoaded(state, firstImageFrom(cut(demo, 4096)));
}

TEST_F(BadInput, DanglingSymlinkCountsAsMissing) {
    const std::string link = path("dangling.bin");
    ASSERT_EQ(symlink(path("nowhere.bin").c_str(), link.c_str()), 0);
    write(path("vram.bin"), cut(demo, 2048));
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {link}, exitCode)) << state.failure;
    EXPECT_EQ(state.inputPath, "vram.bin");
}

TEST_F(BadInput, NameThatIsNotUtf8Opens) {
    const std::string file = path("dump-\xFF\xFE.bin");
    write(file, cut(demo, 65536));
    expectTaken(file, firstImageFrom(cut(demo, 65536)),
                "holds 65,536 of the 1,048,576 image bytes; the rest stays black");
}

// Builds nested directories under `base` until a file in them has a path of exactly `total`
// bytes, working relative to each new directory so that paths past PATH_MAX can be made too.
// Returns the path, or an empty string.
std::string makeDeepFile(const std::string& base, size_t total, const std::vector<Uint8>& bytes) {
    std::string full = base;
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && total - full.size() > 1 + 200 + 1 + 8) {
        const std::string name(200, 'd');
        if (mkdirat(fd, name.c_str(), 0755) != 0) break;
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        full += "/" + name;
    }
    if (fd < 0) return "";
    const std::string name = std::string(total - full.size() - 1, 'f');
    int file = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    close(fd);
    if (file < 0) return "";
    const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(file);
    full += "/" + name;
    return written && full.size() == total ? full : "";
}

// 4,000 bytes is below PATH_MAX (4,096 with its zero): the path is opened as given.
TEST_F(BadInput, PathOf4000BytesOpens) {
    const std::string file = makeDeepFile(dir, 4000, cut(demo, 8192));
    ASSERT_EQ(file.size(), 4000u);
    expectTaken(file, firstImageFrom(cut(demo, 8192)),
                "holds 8,192 of the 1,048,576 image bytes; the rest stays black");
}

// Past PATH_MAX the system refuses the name (ENAMETOOLONG) before it looks for the file. As an
// argument it therefore names no path the viewer can find, and the default file is taken; a
// dropped path is not tested first, so its open fails and the run ends with 1 and one line.
TEST_F(BadInput, PathPastPathMaxAsArgumentFallsBackToTheDefault) {
    const std::string file = makeDeepFile(dir, PATH_MAX + 904, cut(demo, 8192));
    ASSERT_EQ(file.size(), static_cast<size_t>(PATH_MAX + 904));
    const int found = access(file.c_str(), F_OK), error = errno;
    EXPECT_EQ(found, -1);
    EXPECT_EQ(error, ENAMETOOLONG);
    write(path("vram.bin"), cut(demo, 2048));
    expectRunsAfterNotices(runBinary({file}, dir, kStartLimitMs),
                           {"'" + file + "' does not exist; opening vram.bin",
                            "'vram.bin' holds 2,048 of the 1,048,576 image bytes; "
                            "the rest stays black"});
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    EXPECT_EQ(state.inputPath, "vram.bin");
    expectLoaded(state, firstImageFrom(cut(demo, 2048)));
}

TEST_F(BadInput, DroppedPathPastPathMaxExitsWithOneLine) {
    const std::string file = makeDeepFile(dir, PATH_MAX + 904, cut(demo, 8192));
    ASSERT_FALSE(file.empty());
    int code = -2;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(runWithDroppedFile(dir, file, code, err));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "vramview: cannot open '" + file + "': File name too long\n");
}

TEST_F(BadInput, DroppedMissingFileExitsWithOneLine) {
    int code = -2;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(runWithDroppedFile(dir, path("never-there.bin"), code, err));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "vramview: cannot open '" + path("never-there.bin") +
                       "': No such file or directory\n");
}

// ---------------------------------------------------------------------------------------------
// FIFOs and devices.

TEST_F(BadInput, FifoWithoutWriterReadsNothing) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    expectTaken(fifo, std::vector<Uint8>(kImageBytes, 0),
                "holds 0 of the 1,048,576 image bytes; the rest stays black");
}

TEST_F(BadInput, FifoWithWriterReadsWhatWasWritten) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<Uint8> bytes = cut(makeNoiseVram(3), 8192);  // fits the pipe's buffer

    expectTakenThroughFifo(fifo, bytes, firstImageFrom(bytes),
                           "holds 8,192 of the 1,048,576 image bytes; the rest stays black");
}

// A save state cannot come through a pipe: its image lies behind a seek.
TEST_F(BadInput, FifoCarryingASaveStateExitsWithOneLine) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    FifoWriter writer = fillFifo(fifo, join(bytesOf("ePSXe"), cut(demo, 1000)));
    ASSERT_GE(writer.fd, 0);
    const ProcessResult r =
        runBinary({fifo}, dir, kStartLimitMs, [&](pid_t pid) { closeOnceOpened(writer, pid, fifo); });
    expectFailsWith(r, "cannot read '" + fifo + "': Illegal seek");
}

TEST_F(BadInput, DevZeroGivesABlackImage) {
    expectTaken("/dev/zero", std::vector<Uint8>(kImageBytes, 0));
}

TEST_F(BadInput, DevNullGivesABlackImage) {
    expectTaken("/dev/null", std::vector<Uint8>(kImageBytes, 0),
                "holds 0 of the 1,048,576 image bytes; the rest stays black");
}

// Root reads any file through its capabilities to override file modes; the viewer then runs
// without them (setpriv takes them from its bounding set, so the exec cannot grant them), as
// root still, so it reaches its files and its display as before.
TEST_F(BadInput, UnreadableFileExitsWithOneLine) {
    const std::string file = path("locked.bin");
    write(file, cut(demo, 4096));
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    std::vector<std::string> prefix;
    if (geteuid() == 0) {
        prefix = {"/usr/bin/setpriv", "--inh-caps=-dac_override,-dac_read_search",
                  "--bounding-set=-dac_override,-dac_read_search"};
    }
    expectFailsWith(runBinary({file}, dir, kStartLimitMs, nullptr, VRAMVIEW_BINARY, prefix),
                    "cannot open '" + file + "': Permission denied");
}

// ---------------------------------------------------------------------------------------------
// Files that change between loads (Enter's release reloads; Escape then ends the loop with 0).

// What a file that held the whole demonstration dump becomes before a reload. A shorter file
// replaces only the beginning of the image and the run goes on; a path left with no file to read
// ends the run with 1.
struct ChangeCase {
    const char* name;
    std::function<std::vector<Uint8>()> bytes;  // what the full demonstration dump becomes
    const char* held;                           // the reload's notice, up to "; the rest ..."
    // Or, for a path left with no file to read: what is done to it, and the run's failure, the
    // step that failed before the quoted path and the reason after it.
    void (*unmake)(const std::string& file) = nullptr;
    const char* failed = nullptr;
    const char* because = nullptr;
};

void removeFile(const std::string& file) { ASSERT_EQ(unlink(file.c_str()), 0); }
void replaceByADirectory(const std::string& file) {
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
}

// The gzip magic, then a method zlib does not know (8 is deflate, the only one).
std::vector<Uint8> refusedGzipHeader(std::vector<Uint8> bytes) {
    bytes[0] = 0x1F, bytes[1] = 0x8B, bytes[2] = 0x07;
    return bytes;
}

const ChangeCase kChangeCases[] = {
    {"to_nothing", [] { return std::vector<Uint8>(); }, "holds 0 of the 1,048,576 image bytes"},
    {"to_three_bytes", [] { return bytesOf("\x01\x02\x03"); },
     "holds 3 of the 1,048,576 image bytes"},
    {"to_one_row", [] { return cut(makeNoiseVram(5), 2048); },
     "holds 2,048 of the 1,048,576 image bytes"},
    {"to_half_a_word_past_a_row", [] { return cut(makeNoiseVram(5), 2049); },
     "holds 2,049 of the 1,048,576 image bytes"},
    {"to_a_magic_alone", [] { return bytesOf("NO$PS"); },
     "holds 0 of the 1,048,576 image bytes "
     "(a no$psx snapshot's image starts at byte 2,658,416)"},
    {"to_a_save_state_cut_inside_its_image",
     [] { return cut(wrapAsEpsxe(makeNoiseVram(6)), kEpsxeOffset + 4097); },
     "holds 4,097 of the 1,048,576 image bytes " "(an ePSXe save state's image starts at byte 2,569,183)"},
    {"to_a_save_state_cut_before_its_image",
     [] { return cut(wrapAsEpsxe(makeNoiseVram(6)), kEpsxeOffset - 7); },
     "holds 0 of the 1,048,576 image bytes " "(an ePSXe save state's image starts at byte 2,569,183)"},
    {"to_a_snapshot_cut_inside_its_image",
     [] { return cut(wrapAsNoPsx(makeNoiseVram(7)), kNoPsxOffset + 6143); },
     "holds 6,143 of the 1,048,576 image bytes " "(a no$psx snapshot's image starts at byte 2,658,416)"},
    {"to_a_snapshot_cut_before_its_image",
     [] { return cut(wrapAsNoPsx(makeNoiseVram(7)), kNoPsxOffset - 2); },
     "holds 0 of the 1,048,576 image bytes " "(a no$psx snapshot's image starts at byte 2,658,416)"},
    {"to_four_bytes_of_a_magic", [] { return bytesOf("NO$P"); },
     "holds 4 of the 1,048,576 image bytes"},
    // Files that begin with the gzip magic but are raw dumps: zlib refuses the header, or the
    // file ends inside it.
    {"to_a_refused_gzip_header_and_some_rows",
     [] { return refusedGzipHeader(cut(makeNoiseVram(8), 2048 * 3 + 10)); },
     "holds 6,154 of the 1,048,576 image bytes"},
    {"to_a_refused_gzip_header_alone", [] { return refusedGzipHeader(cut(makeNoiseVram(8), 10)); },
     "holds 10 of the 1,048,576 image bytes"},
    {"to_the_gzip_magic_alone", [] { return bytesOf("\x1F\x8B"); },
     "holds 2 of the 1,048,576 image bytes"},
    {"to_a_gzip_header_cut_short", [] { return cut(gzipBytes(makeNoiseVram(9)), 9); },
     "holds 9 of the 1,048,576 image bytes"},
    {"to_no_file", nullptr, nullptr, removeFile, "cannot open", "No such file or directory"},
    {"to_a_directory", nullptr, nullptr, replaceByADirectory, "cannot read", "Is a directory"},
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedFile : public BadInput, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedFile, ReloadTakesWhatTheFileHoldsNow) {
    const ChangeCase& c = GetParam();
    const std::string file = path("dump.bin");
    write(file, demo);
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    EXPECT_EQ(state.loadNotice, "");
    if (c.unmake) {
        ASSERT_NO_FATAL_FAILURE(c.unmake(file));
        EXPECT_EQ(reloadThenQuit(state), 1);
        EXPECT_EQ(state.failure, std::string(c.failed) + " '" + file + "': " + c.because);
        return;
    }
    const std::vector<Uint8> smaller = c.bytes();
    write(file, smaller);
    StderrCapture capture = beginStderrCapture(dir);
    const int code = reloadThenQuit(state);
    const std::string err = endStderrCapture(capture);
    EXPECT_EQ(code, 0) << state.failure;
    // The reload says what it took; the rest is the image shown before.
    EXPECT_EQ(err,
              "vramview: '" + file + "' " + c.held + "; the rest is left as it was\n");
    expectLoaded(state, imageFrom(smaller, demo));
}

INSTANTIATE_TEST_SUITE_P(Reloads, ChangedFile, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// What the bad-input cases share: the viewer run as a child process and in-process, standard
// error's capture, the dropped-file run, FIFO writers, the reload and the fixture.
//
// Bad inputs, each with what it gets. Every case runs the real binary as a process of its own on
// SDL's offscreen video driver: a failure must end it with exit code 1 and exactly one line on
// standard error; an input the viewer takes must leave it running and silent until SIGTERM ends
// it. Where the viewer keeps running, the same input is also loaded in-process, where the loaded
// image can be read: what the file supplies, and zeros past it on a first short load.
// The cases that need a reload or a drop (a file that vanishes or shrinks between loads, a
// dropped path that cannot be opened) run in-process only, with pushed events.
#pragma once

#include "app/viewer.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

constexpr size_t kImageBytes = 1048576;
constexpr size_t kEpsxeOffset = 2569183;
constexpr size_t kNoPsxOffset = 2658416;

// Sets SDL's offscreen video and dummy audio drivers, with window surfaces in plain memory.
void setViewerEnvironment();

// Removes `name` under the directory `parent` with everything in it, however deep.
void removeTreeAt(int parent, const char* name);

// The bytes of a text; the first `length` bytes; `a` followed by `b`.
std::vector<Uint8> bytesOf(const std::string& text);
std::vector<Uint8> cut(const std::vector<Uint8>& bytes, size_t length);
std::vector<Uint8> join(std::vector<Uint8> a, const std::vector<Uint8>& b);

// The image a load of `file` gives over the image `before`; over a zeroed one for a first load.
std::vector<Uint8> imageFrom(const std::vector<Uint8>& file, std::vector<Uint8> before);
std::vector<Uint8> firstImageFrom(const std::vector<Uint8>& file);

struct ProcessResult {
    bool upInItsWait = false;  // found waiting in its event loop (then ended by SIGTERM)
    bool timedOut = false;     // neither ended nor waiting when the limit ran out (then SIGTERM)
    bool exited = false;
    int exitCode = 0;
    int signal = 0;
    long peakRssKiB = 0;  // the process's peak resident memory
    std::string out, err;
};

// Runs the binary with args in cwd until it ends, or until it waits in its event loop, when it
// is ended with SIGTERM; after limitMs it is ended whatever it does. `whileUp` runs once the
// process has started, with its pid; it returns when the test's own part is done (e.g. a FIFO's
// writer closed). `prefix` goes before the binary (a program that runs it, e.g. setpriv).
ProcessResult runBinary(const std::vector<std::string>& args, const std::string& cwd,
                        int limitMs, const std::function<void(pid_t)>& whileUp = nullptr,
                        const std::string& binary = VRAMVIEW_BINARY,
                        const std::vector<std::string>& prefix = {});

// The longest a viewer may take to start, load and reach its event loop, or to fail, before the
// case counts as failed: far more than any start-up takes, under the sanitizers on a loaded
// machine too. Nothing waits for it unless the viewer hangs.
constexpr int kStartLimitMs = 30000;

// Whether the process `pid` sleeps in its wait for events: on the offscreen driver SDL's wait
// sleeps a millisecond between polls, and nothing before the event loop sleeps.
bool sleepsInItsWait(pid_t pid);

// Reached its event loop, ended by the SIGTERM, nothing on standard output or error.
void expectRunsSilently(const ProcessResult& r);
// Taken and running, after one line about an argument it does not use or a short image (or
// after these lines, in this order).
void expectRunsAfterNotice(const ProcessResult& r, const std::string& line);
void expectRunsAfterNotices(const ProcessResult& r, const std::vector<std::string>& lines);
// Ended on its own with exit code 1 and the one line "vramview: <line>" on standard error.
void expectFailsWith(const ProcessResult& r, const std::string& line);

// Peak resident memory of the viewer on `file` in KiB, as time(1) sees it from outside (a child
// forked from this test would carry the test's own memory in its figure), and whether the viewer
// took the file (it reached its event loop, and SIGTERM then ended it).
struct PeakMemory {
    long kib = 0;
    bool taken = false;
    std::string err;
};

PeakMemory peakMemoryOfViewerOn(const std::string& file, const std::string& dir);

// Whether this build, the viewer with it, runs under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif

// The reader reserves its largest buffer (64 MiB, the most of a state it reads) uninitialised,
// so that only the pages it fills cost memory; AddressSanitizer, though, writes the shadow of the
// whole block when it is made, an eighth of its size.
constexpr long kReservedShadowKiB = kAddressSanitized ? 64 * 1024 / 8 : 0;


// startViewer with "vramview" followed by args.
bool startInProcess(ViewerState& state, std::vector<std::string> args, int& exitCode);

// The loaded image is `image`, and the windows show its last row black when it is zero.
void expectLoaded(const ViewerState& state, const std::vector<Uint8>& image);

// Captures what the code under test writes to standard error.
struct StderrCapture {
    int saved = -1;
    std::string path;
};

// Sends standard error to a file in `dir` until endStderrCapture, which returns what came.
StderrCapture beginStderrCapture(const std::string& dir);
std::string endStderrCapture(StderrCapture& capture);

// The whole viewer run in-process with `file` dropped on its overview: exit code and stderr.
void runWithDroppedFile(const std::string& dir, const std::string& file, int& code,
                        std::string& err);

// Holds a FIFO open for writing with `bytes` in it until `reader` has opened it too, then closes
// it, so the reader gets those bytes and then the end of the file. Opening it for reading and
// writing never blocks, and keeps the bytes in the pipe until the reader comes.
struct FifoWriter {
    int fd = -1;
};

// A FIFO writer holding `bytes`; its descriptor is -1 when it could not be made.
FifoWriter fillFifo(const std::string& fifo, const std::vector<Uint8>& bytes);
// Closes the writer once `reader` (a child, or this process) has the FIFO open.
void closeOnceOpened(FifoWriter& writer, pid_t reader, const std::string& fifo);

// Whether the child `pid` has ended (it is left to be reaped).
bool hasEnded(pid_t pid);

// Pushes Enter's release (a reload) then Escape, and runs the event loop until it ends.
int reloadThenQuit(ViewerState& state);

// ---------------------------------------------------------------------------------------------
// The fixture: a scratch working directory (where "vram.bin" is the test's own choice) and the
// demonstration image.

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        setViewerEnvironment();
        char pattern[] = "/tmp/vramview-bad-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        demo = makeDemoVram();
        // In-process runs look for "vram.bin" here, as the child processes do.
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousDir = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        if (state.screens.vramBuffer.get() || state.screens.overviewWindow.get()) teardownViewer(state);
        if (!previousDir.empty() && chdir(previousDir.c_str()) != 0) ADD_FAILURE() << previousDir;
        removeTreeAt(AT_FDCWD, dir.c_str());
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& file, const std::vector<Uint8>& bytes) {
        ASSERT_TRUE(writeFileBytes(file, bytes)) << file;
    }

    // The file is given to the binary as its one argument; then, when the viewer takes it, the
    // same argument is loaded in-process and the image compared. `shortImage` is what the
    // notice of a short image says after the quoted path ("holds 0 of ..."); empty when the
    // image is whole and the viewer must say nothing.
    void expectTaken(const std::string& argument, const std::vector<Uint8>& image,
                     const std::string& shortImage = "") {
        expectRunsWith(runBinary({argument}, dir, kStartLimitMs), argument, shortImage);
        int exitCode = -2;
        ASSERT_TRUE(startInProcess(state, {argument}, exitCode)) << state.failure;
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(state.inputPath, argument);
        EXPECT_EQ(state.loadNotice, noticeFor(argument, shortImage));
        expectLoaded(state, image);
    }
    // `file` comes through the FIFO, written and closed once the reader has it open: the binary
    // runs on it (saying `shortImage` as above), and in-process it loads `image` (what the first
    // load of it shows).
    void expectTakenThroughFifo(const std::string& fifo, const std::vector<Uint8>& file,
                                const std::vector<Uint8>& image, const std::string& shortImage) {
        FifoWriter writer = fillFifo(fifo, file);
        ASSERT_GE(writer.fd, 0);
        expectRunsWith(runBinary({fifo}, dir, kStartLimitMs,
                                 [&](pid_t pid) { closeOnceOpened(writer, pid, fifo); }),
                       fifo, shortImage);
        writer = fillFifo(fifo, file);
        ASSERT_GE(writer.fd, 0);
        std::thread closer([&] { closeOnceOpened(writer, getpid(), fifo); });
        int exitCode = -2;
        const bool started = startInProcess(state, {fifo}, exitCode);
        closer.join();
        ASSERT_TRUE(started) << state.failure;
        EXPECT_EQ(state.loadNotice, noticeFor(fifo, shortImage));
        expectLoaded(state, image);
    }
    static std::string noticeFor(const std::string& path, const std::string& shortImage) {
        return shortImage.empty() ? "" : "'" + path + "' " + shortImage;
    }
    static void expectRunsWith(const ProcessResult& r, const std::string& path,
                               const std::string& shortImage) {
        if (shortImage.empty()) expectRunsSilently(r);
        else expectRunsAfterNotice(r, noticeFor(path, shortImage));
    }
    void expectRefused(const std::string& argument, const std::string& line) {
        expectFailsWith(runBinary({argument}, dir, kStartLimitMs), line);
    }

    std::string dir, previousDir;
    std::vector<Uint8> demo;
    ViewerState state;
};

// Bad inputs, each with what it gets. Every case runs the real binary as a process of its own on
// SDL's offscreen video driver: a failure must end it with exit code 1 and exactly one line on
// standard error; an input the viewer takes must leave it running and silent until SIGTERM ends
// it. Where the viewer keeps running, the same input is also loaded in-process, where the loaded
// image can be read: what the file supplies, and zeros past it on a first short load.
// The cases that need a reload or a drop (a file that vanishes or shrinks between loads, a
// dropped path that cannot be opened) run in-process only, with pushed events.
#include "core/viewer.h"
#include "gzip_fixtures.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t kImageBytes = 1048576;
constexpr size_t kEpsxeOffset = 2569183;
constexpr size_t kNoPsxOffset = 2658416;

// SDL's environment for every viewer here, in-process and in the child processes. The window
// surfaces are plain memory: a GL texture behind them would load a GL driver whose own
// allocations, left at exit, LeakSanitizer would report as the viewer's.
void setViewerEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

// ---------------------------------------------------------------------------------------------
// Scratch directories, removed with everything in them, however deep.

void removeTreeAt(int parent, const char* name) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        DIR* dir = fdopendir(fd);
        std::vector<std::string> entries;
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries.push_back(entry->d_name);
        }
        for (const std::string& entry : entries) removeTreeAt(dirfd(dir), entry.c_str());
        closedir(dir);
        unlinkat(parent, name, AT_REMOVEDIR);
    } else {
        unlinkat(parent, name, 0);
    }
}

std::vector<Uint8> bytesOf(const std::string& text) {
    return std::vector<Uint8>(text.begin(), text.end());
}

std::vector<Uint8> cut(const std::vector<Uint8>& bytes, size_t length) {
    return std::vector<Uint8>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

std::vector<Uint8> join(std::vector<Uint8> a, const std::vector<Uint8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The reader's rules, for what a first load of these bytes gives: a five-byte magic moves the
// image to its offset, the file's bytes from there (at most 1 MiB) fill the start of the image,
// and the zeroed buffer shows zeros past them.
std::vector<Uint8> imageFrom(const std::vector<Uint8>& file, std::vector<Uint8> before) {
    size_t offset = 0;
    if (file.size() >= 5 && std::memcmp(file.data(), "ePSXe", 5) == 0) offset = kEpsxeOffset;
    if (file.size() >= 5 && std::memcmp(file.data(), "NO$PS", 5) == 0) offset = kNoPsxOffset;
    if (file.size() > offset) {
        const size_t n = std::min(file.size() - offset, kImageBytes);
        std::memcpy(before.data(), file.data() + offset, n);
    }
    return before;
}

std::vector<Uint8> firstImageFrom(const std::vector<Uint8>& file) {
    return imageFrom(file, std::vector<Uint8>(kImageBytes, 0));
}

// ---------------------------------------------------------------------------------------------
// The real binary as a child process.

struct ProcessResult {
    bool upAfterGrace = false;  // still running when the grace time ran out (then SIGTERM)
    bool exited = false;
    int exitCode = 0;
    int signal = 0;
    long peakRssKiB = 0;  // the process's peak resident memory
    std::string out, err;
};

// Runs the binary with args in cwd. `whileUp` runs once the process has started, with its pid;
// it returns when the test's own part is done (e.g. a FIFO's writer closed).
ProcessResult runBinary(const std::vector<std::string>& args, const std::string& cwd,
                        int graceMs, const std::function<void(pid_t)>& whileUp = nullptr,
                        const std::string& binary = VRAMVIEW_BINARY) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        std::string program = binary;
        argv.push_back(&program[0]);
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (whileUp) whileUp(pid);

    ProcessResult result;
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start).count();
    };
    bool terminated = false;
    int status = 0;
    rusage usage;
    std::memset(&usage, 0, sizeof usage);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, 20) > 0) {
            for (int k = 0; k < 2; ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
                else fds[k].fd = -1;
            }
        }
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
        if (!terminated && elapsedMs() > graceMs) {
            result.upAfterGrace = true;
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (elapsedMs() > graceMs + 20000) kill(pid, SIGKILL);
    }
    // What is left in the pipes after the exit.
    for (int k = 0; k < 2; ++k) {
        char buffer[4096];
        ssize_t n;
        while (fds[k].fd >= 0 && (n = read(fds[k].fd, buffer, sizeof buffer)) > 0)
            (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    close(err[0]);
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : 0;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.peakRssKiB = usage.ru_maxrss;
    return result;
}

// Time a viewer gets to start, load and settle in its event loop before it counts as up. Start-up
// under the sanitizers takes well under a second.
constexpr int kGraceMs = 1500;

void expectRunsSilently(const ProcessResult& r) {
    EXPECT_TRUE(r.upAfterGrace) << "ended on its own: exit " << r.exitCode << ", stderr: " << r.err;
    EXPECT_EQ(r.signal, SIGTERM) << "not ended by the SIGTERM";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// Taken and running, after one line about an argument it does not use.
void expectRunsAfterNotice(const ProcessResult& r, const std::string& line) {
    EXPECT_TRUE(r.upAfterGrace) << "ended on its own: exit " << r.exitCode << ", stderr: " << r.err;
    EXPECT_EQ(r.signal, SIGTERM) << "not ended by the SIGTERM";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vramview: " + line + "\n");
}

void expectFailsWith(const ProcessResult& r, const std::string& line) {
    EXPECT_FALSE(r.upAfterGrace) << "still running";
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal << ", stderr: " << r.err;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vramview: " + line + "\n");
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------------------------
// The in-process viewer.

std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return argv;
}

bool startInProcess(ViewerState& state, std::vector<std::string> args, int& exitCode) {
    args.insert(args.begin(), "vramview");
    std::vector<char*> argv = argvOf(args);
    return startViewer(state, static_cast<int>(args.size()), argv.data(), exitCode);
}

// The loaded image, and what the windows show of its last row, which no short file reaches:
// black in the overview (no mark lies on that row) and in the 15 BPP Mode viewer.
void expectLoaded(const ViewerState& state, const std::vector<Uint8>& image) {
    ASSERT_EQ(std::memcmp(state.vramBuffer, image.data(), kImageBytes), 0)
        << "the loaded image is not the file's";
    bool lastRowZero = true;
    for (size_t i = 511 * 2048; i < kImageBytes; ++i) lastRowZero = lastRowZero && image[i] == 0;
    if (!lastRowZero) return;
    for (SDL_Surface* surface : {state.overviewSurface, state.modeSurface}) {
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + 511 * surface->pitch;
        for (int x = 0; x < 1024; ++x) {
            Uint32 pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            Uint8 r, g, b;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            ASSERT_TRUE(r == 0 && g == 0 && b == 0) << "pixel " << x << " of row 511 is not black";
        }
    }
}

// Captures what the code under test writes to standard error.
struct StderrCapture {
    int saved = -1;
    std::string path;
};

StderrCapture beginStderrCapture(const std::string& dir) {
    StderrCapture capture;
    capture.path = dir + "/stderr.txt";
    std::fflush(stderr);
    capture.saved = dup(2);
    int fd = open(capture.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    close(fd);
    return capture;
}

std::string endStderrCapture(StderrCapture& capture) {
    std::fflush(stderr);
    dup2(capture.saved, 2);
    close(capture.saved);
    std::string text;
    std::FILE* file = std::fopen(capture.path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    unlink(capture.path.c_str());
    return text;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    return event;
}

void pushEvent(SDL_Event event) { SDL_PushEvent(&event); }

void pushDrop(const std::string& path) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.drop.type = SDL_DROPFILE;
    event.drop.windowID = 1;
    event.drop.file = SDL_strdup(path.c_str());
    SDL_PushEvent(&event);
}

// The whole viewer run in-process with no argument and no "vram.bin" in the working directory
// `dir`, so that it waits for a drop, and `file` dropped on the overview: its exit code and what
// it wrote to standard error.
void runWithDroppedFile(const std::string& dir, const std::string& file, int& code,
                        std::string& err) {
    // SDL is started first so that the drop can wait in its queue for the viewer's own wait.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pushDrop(file);
    StderrCapture capture = beginStderrCapture(dir);
    char program[] = "vramview";
    char* argv[] = {program, nullptr};
    code = runViewer(1, argv);
    err = endStderrCapture(capture);
    SDL_Quit();
}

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
        if (state.vramBuffer || state.overviewWindow) teardownViewer(state);
        if (!previousDir.empty() && chdir(previousDir.c_str()) != 0) ADD_FAILURE() << previousDir;
        removeTreeAt(AT_FDCWD, dir.c_str());
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& file, const std::vector<Uint8>& bytes) {
        ASSERT_TRUE(writeFileBytes(file, bytes)) << file;
    }

    // The file is given to the binary as its one argument; then, when the viewer takes it, the
    // same argument is loaded in-process and the image compared.
    void expectTaken(const std::string& argument, const std::vector<Uint8>& image) {
        expectRunsSilently(runBinary({argument}, dir, kGraceMs));
        int exitCode = -2;
        ASSERT_TRUE(startInProcess(state, {argument}, exitCode)) << state.failure;
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(state.inputPath, argument);
        expectLoaded(state, image);
    }
    void expectRefused(const std::string& argument, const std::string& line) {
        expectFailsWith(runBinary({argument}, dir, kGraceMs), line);
    }

    std::string dir, previousDir;
    std::vector<Uint8> demo;
    ViewerState state;
};

// ---------------------------------------------------------------------------------------------
// Files the viewer takes: short, empty, magics without their image, longer than the image.

struct FileCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> bytes;
};

const FileCase kFileCases[] = {
    {"empty", [](const std::vector<Uint8>&) { return std::vector<Uint8>(); }},
    {"one_byte", [](const std::vector<Uint8>& d) { return cut(d, 1); }},
    {"two_bytes", [](const std::vector<Uint8>& d) { return cut(d, 2); }},
    {"three_bytes", [](const std::vector<Uint8>& d) { return cut(d, 3); }},
    {"four_bytes", [](const std::vector<Uint8>& d) { return cut(d, 4); }},
    {"four_bytes_of_a_magic", [](const std::vector<Uint8>&) { return bytesOf("ePSX"); }},
    {"epsxe_magic_alone", [](const std::vector<Uint8>&) { return bytesOf("ePSXe"); }},
    {"nopsx_magic_alone", [](const std::vector<Uint8>&) { return bytesOf("NO$PS"); }},
    {"magic_in_other_case_is_raw",
     [](const std::vector<Uint8>& d) { return join(bytesOf("EPSXE"), cut(d, 100)); }},
    {"magic_wrong_in_its_last_byte_is_raw",
     [](const std::vector<Uint8>& d) { return join(bytesOf("NO$Ps"), cut(d, 100)); }},
    {"epsxe_cut_before_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsEpsxe(d), kEpsxeOffset); }},
    {"nopsx_cut_before_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsNoPsx(d), kNoPsxOffset - 1000); }},
    {"epsxe_cut_inside_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsEpsxe(d), kEpsxeOffset + 3001); }},
    {"nopsx_cut_inside_its_image",
     [](const std::vector<Uint8>& d) { return cut(wrapAsNoPsx(d), kNoPsxOffset + 700000); }},
    {"raw_cut_inside_a_row", [](const std::vector<Uint8>& d) { return cut(d, 2048 * 100 + 77); }},
    {"raw_one_byte_short", [](const std::vector<Uint8>& d) { return cut(d, kImageBytes - 1); }},
    {"raw_longer_than_the_image",
     [](const std::vector<Uint8>& d) { return join(d, makeNoiseVram(9)); }},
    {"epsxe_longer_than_its_image",
     [](const std::vector<Uint8>& d) { return join(wrapAsEpsxe(d), bytesOf("trailing")); }},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileInput : public BadInput, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileInput, IsTakenAndShowsWhatItHolds) {
    const std::vector<Uint8> bytes = GetParam().bytes(demo);
    write(path("dump.bin"), bytes);
    expectTaken(path("dump.bin"), firstImageFrom(bytes));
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
    expectRunsAfterNotice(runBinary({path("missing.bin")}, dir, kGraceMs),
                          "'" + path("missing.bin") +
                              "' does not exist; waiting for a file to be dropped");
}

TEST_F(BadInput, MissingFileFallsBackToTheDefault) {
    write(path("vram.bin"), cut(demo, 4096));
    expectRunsAfterNotice(runBinary({path("missing.bin")}, dir, kGraceMs),
                          "'" + path("missing.bin") + "' does not exist; opening vram.bin");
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
    expectTaken(file, firstImageFrom(cut(demo, 65536)));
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
    expectTaken(file, firstImageFrom(cut(demo, 8192)));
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
    expectRunsAfterNotice(runBinary({file}, dir, kGraceMs),
                          "'" + file + "' does not exist; opening vram.bin");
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
    expectTaken(fifo, std::vector<Uint8>(kImageBytes, 0));
}

// Whether `pid` has `target` open, other than through the descriptor `except` of this process.
bool hasOpen(pid_t pid, const std::string& target, int except) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (pid == getpid() && std::atoi(entry->d_name) == except) continue;
        char link[PATH_MAX + 1];
        const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), link, PATH_MAX);
        if (n > 0 && std::string(link, static_cast<size_t>(n)) == target) found = true;
    }
    closedir(dir);
    return found;
}

// Holds a FIFO open for writing with `bytes` in it until `reader` has opened it too, then closes
// it, so the reader gets those bytes and then the end of the file. Opening it for reading and
// writing never blocks, and keeps the bytes in the pipe until the reader comes.
struct FifoWriter {
    int fd = -1;
};

FifoWriter fillFifo(const std::string& fifo, const std::vector<Uint8>& bytes) {
    FifoWriter writer;
    writer.fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (writer.fd >= 0 && ::write(writer.fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(writer.fd);
        writer.fd = -1;
    }
    return writer;
}

std::string exeOf(pid_t pid) {
    char link[PATH_MAX + 1];
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), link, PATH_MAX);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

// Whether the child `pid` has ended (it is left to be reaped).
bool hasEnded(pid_t pid) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

void closeOnceOpened(FifoWriter& writer, pid_t reader, const std::string& fifo) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const bool child = reader != getpid();
    auto waiting = [&] {
        return std::chrono::steady_clock::now() < deadline && !(child && hasEnded(reader));
    };
    // A child holds this process's descriptors until it has become the viewer.
    while (child && exeOf(reader) == exeOf(getpid()) && waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (!hasOpen(reader, fifo, writer.fd) && waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    close(writer.fd);
    writer.fd = -1;
}

TEST_F(BadInput, FifoWithWriterReadsWhatWasWritten) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::vector<Uint8> bytes = cut(makeNoiseVram(3), 8192);  // fits the pipe's buffer

    FifoWriter writer = fillFifo(fifo, bytes);
    ASSERT_GE(writer.fd, 0);
    expectRunsSilently(runBinary({fifo}, dir, kGraceMs,
                                 [&](pid_t pid) { closeOnceOpened(writer, pid, fifo); }));

    writer = fillFifo(fifo, bytes);
    ASSERT_GE(writer.fd, 0);
    std::thread closer([&] { closeOnceOpened(writer, getpid(), fifo); });
    int exitCode = -2;
    const bool started = startInProcess(state, {fifo}, exitCode);
    closer.join();
    ASSERT_TRUE(started) << state.failure;
    expectLoaded(state, firstImageFrom(bytes));
}

// A save state cannot come through a pipe: its image lies behind a seek.
TEST_F(BadInput, FifoCarryingASaveStateExitsWithOneLine) {
    const std::string fifo = path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    FifoWriter writer = fillFifo(fifo, join(bytesOf("ePSXe"), cut(demo, 1000)));
    ASSERT_GE(writer.fd, 0);
    const ProcessResult r =
        runBinary({fifo}, dir, kGraceMs, [&](pid_t pid) { closeOnceOpened(writer, pid, fifo); });
    expectFailsWith(r, "cannot read '" + fifo + "': Illegal seek");
}

TEST_F(BadInput, DevZeroGivesABlackImage) {
    expectTaken("/dev/zero", std::vector<Uint8>(kImageBytes, 0));
}

TEST_F(BadInput, DevNullGivesABlackImage) {
    expectTaken("/dev/null", std::vector<Uint8>(kImageBytes, 0));
}

TEST_F(BadInput, UnreadableFileExitsWithOneLine) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string file = path("locked.bin");
    write(file, cut(demo, 4096));
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    expectRefused(file, "cannot open '" + file + "': Permission denied");
}

// ---------------------------------------------------------------------------------------------
// Files that change between loads (Enter's release reloads; Escape then ends the loop with 0).

int reloadThenQuit(ViewerState& state) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pushEvent(keyEvent(SDL_KEYUP, SDLK_RETURN));
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    return runUntilExit(state);
}

TEST_F(BadInput, FileThatVanishesEndsTheRunWithOne) {
    const std::string file = path("dump.bin");
    write(file, demo);
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    ASSERT_EQ(unlink(file.c_str()), 0);
    EXPECT_EQ(reloadThenQuit(state), 1);
    EXPECT_EQ(state.failure, "cannot open '" + file + "': No such file or directory");
}

TEST_F(BadInput, FileReplacedByADirectoryEndsTheRunWithOne) {
    const std::string file = path("dump.bin");
    write(file, demo);
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    EXPECT_EQ(reloadThenQuit(state), 1);
    EXPECT_EQ(state.failure, "cannot read '" + file + "': Is a directory");
}

struct ShrinkCase {
    const char* name;
    std::function<std::vector<Uint8>()> bytes;  // what the full demonstration dump becomes
};

const ShrinkCase kShrinkCases[] = {
    {"to_nothing", [] { return std::vector<Uint8>(); }},
    {"to_three_bytes", [] { return bytesOf("\x01\x02\x03"); }},
    {"to_one_row", [] { return cut(makeNoiseVram(5), 2048); }},
    {"to_half_a_word_past_a_row", [] { return cut(makeNoiseVram(5), 2049); }},
    {"to_a_magic_alone", [] { return bytesOf("NO$PS"); }},
    {"to_a_save_state_cut_inside_its_image",
     [] { return cut(wrapAsEpsxe(makeNoiseVram(6)), kEpsxeOffset + 4097); }},
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.name; }

class ShrinkingFile : public BadInput, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(ShrinkingFile, ReplacesOnlyTheBeginning) {
    const std::string file = path("dump.bin");
    write(file, demo);
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    const std::vector<Uint8> smaller = GetParam().bytes();
    write(file, smaller);
    EXPECT_EQ(reloadThenQuit(state), 0) << state.failure;
    expectLoaded(state, imageFrom(smaller, demo));
}

INSTANTIATE_TEST_SUITE_P(Reloads, ShrinkingFile, ::testing::ValuesIn(kShrinkCases),
                         [](const ::testing::TestParamInfo<ShrinkCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Gzip-compressed dumps: inflated, then read as the same file uncompressed would be.

struct GzipCase {
    const char* name;
    // The file's bytes and what they stand for uncompressed (the same bytes when zlib must not
    // take the file as gzip, so that it is read raw).
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> file;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> uncompressed;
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
     [](const std::vector<Uint8>& d) { return d; }},
    {"epsxe_save_state",
     [](const std::vector<Uint8>&) { return gzipped(wrapAsEpsxe(makeNoiseVram(21))); },
     [](const std::vector<Uint8>&) { return wrapAsEpsxe(makeNoiseVram(21)); }},
    {"nopsx_snapshot",
     [](const std::vector<Uint8>&) { return gzipped(wrapAsNoPsx(makeNoiseVram(22))); },
     [](const std::vector<Uint8>&) { return wrapAsNoPsx(makeNoiseVram(22)); }},
    {"with_a_file_name_in_its_header",
     [](const std::vector<Uint8>& d) { return gzipBytes(d, "SLUS_123.45.000"); },
     [](const std::vector<Uint8>& d) { return d; }},
    {"short_raw_dump", [](const std::vector<Uint8>& d) { return gzipped(cut(d, 2048 * 3 + 5)); },
     [](const std::vector<Uint8>& d) { return cut(d, 2048 * 3 + 5); }},
    {"epsxe_cut_inside_its_image",
     [](const std::vector<Uint8>& d) { return gzipped(cut(wrapAsEpsxe(d), kEpsxeOffset + 5001)); },
     [](const std::vector<Uint8>& d) { return cut(wrapAsEpsxe(d), kEpsxeOffset + 5001); }},
    {"magic_alone", [](const std::vector<Uint8>&) { return gzipped(bytesOf("NO$PS")); },
     [](const std::vector<Uint8>&) { return bytesOf("NO$PS"); }},
    {"empty_member", [](const std::vector<Uint8>&) { return gzipped({}); },
     [](const std::vector<Uint8>&) { return std::vector<Uint8>(); }},
    {"two_members_joined",
     [](const std::vector<Uint8>& d) {
         return join(gzipped(cut(d, 300000)),
                     gzipped(std::vector<Uint8>(d.begin() + 300000, d.end())));
     },
     [](const std::vector<Uint8>& d) { return d; }},
    // The reader takes the file in 64 KiB reads after its first five bytes, so a first member of
    // 65,540 bytes leaves the next one's magic split between two reads.
    {"second_member_magic_split_between_reads",
     [](const std::vector<Uint8>& d) {
         const std::vector<Uint8> first = gzipBytes(cut(makeNoiseVram(24), 65517), nullptr, 0);
         return first.size() == 65540 ? join(first, gzipped(cut(d, 5000))) : std::vector<Uint8>();
     },
     [](const std::vector<Uint8>& d) { return join(cut(makeNoiseVram(24), 65517), cut(d, 5000)); }},
    {"trailing_bytes_after_the_member",
     [](const std::vector<Uint8>& d) { return join(gzipped(cut(d, 70000)), bytesOf("junk")); },
     [](const std::vector<Uint8>& d) { return cut(d, 70000); }},
    {"bomb_of_8_gib_of_zeros",
     [](const std::vector<Uint8>&) { return gzipZeroBomb({}, kBombZeros); },
     [](const std::vector<Uint8>&) { return std::vector<Uint8>(kImageBytes, 0); }},
    // The image comes before the zeros: a bound short of the image's end would show it cut.
    {"nopsx_snapshot_then_8_gib_of_zeros",
     [](const std::vector<Uint8>&) {
         return gzipZeroBomb(wrapAsNoPsx(makeNoiseVram(23)), kBombZeros);
     },
     [](const std::vector<Uint8>&) { return wrapAsNoPsx(makeNoiseVram(23)); }},
    // Raw dumps that begin with the magic but carry no header zlib takes.
    {"raw_with_the_magic_and_another_method",
     [](const std::vector<Uint8>& d) { return withMagicAndMethod(d, 7); },
     [](const std::vector<Uint8>& d) { return withMagicAndMethod(d, 7); }},
    {"raw_with_the_magic_and_reserved_flags",
     [](const std::vector<Uint8>& d) { return withByte(cut(gzipped(d), 70000), 3, 0xE0); },
     [](const std::vector<Uint8>& d) { return withByte(cut(gzipped(d), 70000), 3, 0xE0); }},
    {"raw_of_the_magic_alone", [](const std::vector<Uint8>&) { return bytesOf("\x1F\x8B"); },
     [](const std::vector<Uint8>&) { return bytesOf("\x1F\x8B"); }},
    {"raw_ending_inside_a_gzip_header",
     [](const std::vector<Uint8>& d) { return cut(gzipped(d), 9); },
     [](const std::vector<Uint8>& d) { return cut(gzipped(d), 9); }},
};

void PrintTo(const GzipCase& c, std::ostream* os) { *os << c.name; }

class GzipInput : public BadInput, public ::testing::WithParamInterface<GzipCase> {};

TEST_P(GzipInput, ShowsTheSameImageAsTheFileUncompressed) {
    const std::vector<Uint8> file = GetParam().file(demo);
    write(path("state.000"), file);
    expectTaken(path("state.000"), firstImageFrom(GetParam().uncompressed(demo)));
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
    } cases[] = {
        {"ePSXe save state", gzipped(wrapAsEpsxe(cut(demo, 16384))), wrapAsEpsxe(cut(demo, 16384))},
        {"raw dump behind the magic", magicRaw, magicRaw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.file.size(), 65536u) << "must fit the pipe's buffer";
        FifoWriter writer = fillFifo(fifo, c.file);
        ASSERT_GE(writer.fd, 0);
        expectRunsSilently(runBinary({fifo}, dir, kGraceMs,
                                     [&](pid_t pid) { closeOnceOpened(writer, pid, fifo); }));
        writer = fillFifo(fifo, c.file);
        ASSERT_GE(writer.fd, 0);
        std::thread closer([&] { closeOnceOpened(writer, getpid(), fifo); });
        int exitCode = -2;
        const bool started = startInProcess(state, {fifo}, exitCode);
        closer.join();
        ASSERT_TRUE(started) << state.failure;
        expectLoaded(state, firstImageFrom(c.uncompressed));
        teardownViewer(state);
        state = ViewerState();
    }
}

// Peak resident memory of the viewer on `file` in KiB, as time(1) sees it from outside (a child
// forked from this test would carry the test's own memory in its figure), and whether the viewer
// took the file (it was still running when the grace time ran out and SIGTERM ended it).
struct PeakMemory {
    long kib = 0;
    bool taken = false;
    std::string err;
};

PeakMemory peakMemoryOfViewerOn(const std::string& file, const std::string& dir) {
    const std::string report = dir + "/peak-memory.txt";
    PeakMemory peak;
    auto endViewerAfterGrace = [&](pid_t time) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (hasEnded(time)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string self = std::to_string(time);
        const std::string childList = "/proc/" + self + "/task/" + self + "/children";
        std::FILE* children = std::fopen(childList.c_str(), "r");
        long viewer = 0;
        if (children) {
            if (std::fscanf(children, "%ld", &viewer) != 1) viewer = 0;
            std::fclose(children);
        }
        if (viewer > 0 && kill(static_cast<pid_t>(viewer), SIGTERM) == 0) peak.taken = true;
    };
    const ProcessResult r = runBinary({"-f", "%M", "-o", report, VRAMVIEW_BINARY, file}, dir,
                                      kGraceMs + 20000, endViewerAfterGrace, "/usr/bin/time");
    peak.err = r.err;
    // The figure is the report's last line (after "Command terminated by signal 15", if so).
    std::FILE* text = std::fopen(report.c_str(), "r");
    char line[256];
    while (text && std::fgets(line, sizeof line, text)) {
        if (std::isdigit(static_cast<unsigned char>(line[0]))) peak.kib = std::atol(line);
    }
    if (text) std::fclose(text);
    unlink(report.c_str());
    return peak;
}

// What a gzip file may cost beyond a raw load of the same dump is the inflated bytes, at most a
// no$psx snapshot's reach, and a little for zlib: never what the stream would inflate to.
TEST_F(BadInput, GzipFilesCostAtMostTheirInflatedReachInMemory) {
    write(path("raw.bin"), demo);
    const PeakMemory raw = peakMemoryOfViewerOn(path("raw.bin"), dir);
    ASSERT_TRUE(raw.taken) << raw.err;
    ASSERT_GT(raw.kib, 0);
    const long allowanceKiB = static_cast<long>((kNoPsxOffset + kImageBytes) / 1024) + 1024;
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

// ---------------------------------------------------------------------------------------------
// No display: SDL falls back to its offscreen driver, which shows nothing anywhere.

// Sets or unsets environment variables for one scope (this process and the children it starts).
class EnvironmentOverride {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? old : "", old != nullptr});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentOverride() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->present) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool present;
    };
    std::vector<Saved> saved;
};

// An X display number with no server: neither a socket file nor an abstract socket for it.
std::string displayWithoutAServer() {
    std::string sockets;
    if (std::FILE* file = std::fopen("/proc/net/unix", "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) sockets.append(buffer, n);
        std::fclose(file);
    }
    for (int number = 60000 + getpid() % 4000;; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (access(socket.c_str(), F_OK) != 0 && sockets.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(number);
    }
}

struct NoDisplayCase {
    const char* name;
    std::function<std::string()> display;  // DISPLAY's value; empty to unset it
    const char* videoDriver;                 // SDL_VIDEODRIVER's value; null to unset it
};

const NoDisplayCase kNoDisplayCases[] = {
    {"display_unset", [] { return std::string(); }, nullptr},
    {"display_without_a_server", displayWithoutAServer, nullptr},
    {"video_driver_empty", [] { return std::string(); }, ""},
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public BadInput, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplay, ExitsWithOneLine) {
    write(path("dump.bin"), demo);
    EnvironmentOverride environment;
    const std::string display = GetParam().display();
    environment.set("DISPLAY", display.empty() ? nullptr : display.c_str());
    environment.set("WAYLAND_DISPLAY", nullptr);
    // An empty runtime directory: no Wayland compositor's socket there either.
    environment.set("XDG_RUNTIME_DIR", dir.c_str());
    environment.set("SDL_VIDEODRIVER", GetParam().videoDriver);
    // Under LeakSanitizer: SDL's try of the display that is not there goes through D-Bus, and
    // libdbus keeps what it allocated until a dbus_shutdown that SDL 2.26 never calls.
    write(path("leaks.supp"), bytesOf("leak:libdbus-1.so\n"));
    const std::string leakOptions = "suppressions=" + path("leaks.supp") + ":print_suppressions=0";
    environment.set("LSAN_OPTIONS", leakOptions.c_str());
    expectRefused(path("dump.bin"),
                  "no display to show the windows on (set DISPLAY or WAYLAND_DISPLAY)");
}

INSTANTIATE_TEST_SUITE_P(Display, NoDisplay, ::testing::ValuesIn(kNoDisplayCases),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Arguments the viewer does not use: one line, then the choice as before (vram.bin, else a drop).

struct UnusedArgumentCase {
    const char* name;
    std::vector<std::string> args;  // "dump.bin" exists, nothing else unless vram.bin is made
    bool defaultFile;
    const char* line;
};

const UnusedArgumentCase kUnusedArgumentCases[] = {
    {"missing_file_then_the_default", {"typo.bin"}, true,
     "'typo.bin' does not exist; opening vram.bin"},
    {"missing_file_then_a_drop", {"typo.bin"}, false,
     "'typo.bin' does not exist; waiting for a file to be dropped"},
    {"empty_argument", {""}, true, "'' does not exist; opening vram.bin"},
    {"two_arguments_the_first_a_dump", {"dump.bin", "dump.bin"}, true,
     "2 arguments given, but only a single path is taken; opening vram.bin"},
    {"three_arguments", {"dump.bin", "a", "b"}, false,
     "3 arguments given, but only a single path is taken; waiting for a file to be dropped"},
    {"help_and_another_argument", {"--help", "dump.bin"}, true,
     "2 arguments given, but only a single path is taken; opening vram.bin"},
};

void PrintTo(const UnusedArgumentCase& c, std::ostream* os) { *os << c.name; }

class UnusedArgument : public BadInput, public ::testing::WithParamInterface<UnusedArgumentCase> {};

TEST_P(UnusedArgument, SaysSoInOneLineAndGoesOn) {
    const UnusedArgumentCase& c = GetParam();
    write(path("dump.bin"), makeNoiseVram(41));
    if (c.defaultFile) write(path("vram.bin"), makeNoiseVram(42));
    expectRunsAfterNotice(runBinary(c.args, dir, kGraceMs), c.line);
    if (!c.defaultFile) return;  // the drop wait cannot end here; the process above was in it
    int exitCode = -2;
    StderrCapture capture = beginStderrCapture(dir);
    const bool started = startInProcess(state, c.args, exitCode);
    EXPECT_EQ(endStderrCapture(capture), "vramview: " + std::string(c.line) + "\n");
    ASSERT_TRUE(started) << state.failure;
    EXPECT_EQ(state.inputPath, "vram.bin");
    expectLoaded(state, makeNoiseVram(42));
}

INSTANTIATE_TEST_SUITE_P(Arguments, UnusedArgument, ::testing::ValuesIn(kUnusedArgumentCases),
                         [](const ::testing::TestParamInfo<UnusedArgumentCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// --help, -h and --version: answered before SDL starts (so with no display too), unless a file
// of that name exists, which is then opened like any other.

struct InfoOptionCase {
    const char* option;
    bool usage;  // the usage text, else the version
};

const InfoOptionCase kInfoOptionCases[] = {{"--help", true}, {"-h", true}, {"--version", false}};

void PrintTo(const InfoOptionCase& c, std::ostream* os) { *os << c.option; }

class InfoOption : public BadInput, public ::testing::WithParamInterface<InfoOptionCase> {};

TEST_P(InfoOption, PrintsAndExitsWithZeroBeforeSdlStarts) {
    EnvironmentOverride environment;
    environment.set("DISPLAY", nullptr);
    environment.set("SDL_VIDEODRIVER", "no-such-video-driver");
    const ProcessResult r = runBinary({GetParam().option}, dir, kGraceMs);
    EXPECT_FALSE(r.upAfterGrace);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    if (!GetParam().usage) {
        EXPECT_EQ(r.out, std::string("vramview ") + VRAMVIEW_VERSION + "\n");
        return;
    }
    EXPECT_EQ(r.out.rfind("usage: vramview [DUMP]\n", 0), 0u) << r.out;
    // The input rule, the file kinds (gzip among them), the keys and the exit codes.
    for (const char* topic : {"vram.bin", "ePSXe", "NO$PS", "gzip", "Shift + W A S D", "Enter",
                              "Escape", "Exit codes", "255"}) {
        EXPECT_NE(r.out.find(topic), std::string::npos) << "no '" << topic << "' in:\n" << r.out;
    }
}

TEST_P(InfoOption, AFileOfThatNameIsOpened) {
    write(path(GetParam().option), cut(demo, 8192));
    expectTaken(GetParam().option, firstImageFrom(cut(demo, 8192)));
}

INSTANTIATE_TEST_SUITE_P(Options, InfoOption, ::testing::ValuesIn(kInfoOptionCases),
                         [](const ::testing::TestParamInfo<InfoOptionCase>& info) {
                             std::string name;
                             for (const char* c = info.param.option; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// make_demo_dump's command line: a usage text, and no file written for what it does not know.

struct DemoDumpCommandCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* written;  // the file that holds the demonstration dump afterwards, if any
    const char* kind;     // "raw", "epsxe" or "nopsx"
    const char* err;      // the first line on standard error, if any
};

const DemoDumpCommandCase kDemoDumpCommandCases[] = {
    {"help", {"--help"}, 0, nullptr, nullptr, nullptr},
    {"h", {"-h"}, 0, nullptr, nullptr, nullptr},
    {"help_after_an_output", {"out.bin", "--help"}, 0, nullptr, nullptr, nullptr},
    {"unknown_option", {"out.bin", "--gzip"}, 2, nullptr, nullptr,
     "make_demo_dump: unknown option '--gzip'"},
    {"unknown_option_first", {"--raw", "out.bin"}, 2, nullptr, nullptr,
     "make_demo_dump: unknown option '--raw'"},
    {"no_output", {}, 2, nullptr, nullptr, "make_demo_dump: give one OUTPUT"},
    {"two_outputs", {"a.bin", "b.bin"}, 2, nullptr, nullptr, "make_demo_dump: give one OUTPUT"},
    {"two_kinds", {"out.bin", "--epsxe", "--nopsx"}, 2, nullptr, nullptr,
     "make_demo_dump: give one kind at most"},
    {"raw", {"out.bin"}, 0, "out.bin", "raw", nullptr},
    {"epsxe_after_the_output", {"out.bin", "--epsxe"}, 0, "out.bin", "epsxe", nullptr},
    {"nopsx_before_the_output", {"--nopsx", "out.bin"}, 0, "out.bin", "nopsx", nullptr},
    {"an_output_named_like_an_option", {"--", "--help"}, 0, "--help", "raw", nullptr},
};

void PrintTo(const DemoDumpCommandCase& c, std::ostream* os) { *os << c.name; }

class DemoDumpCommand : public BadInput,
                        public ::testing::WithParamInterface<DemoDumpCommandCase> {};

TEST_P(DemoDumpCommand, WritesOnlyWhatItWasAskedFor) {
    const DemoDumpCommandCase& c = GetParam();
    const ProcessResult r = runBinary(c.args, dir, 20000, nullptr, MAKE_DEMO_DUMP_BINARY);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const bool usage = c.exitCode == 0 && !c.written;
    EXPECT_EQ(r.out.rfind("usage: make_demo_dump", 0) == 0, usage) << r.out;
    if (c.err) EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    else EXPECT_EQ(r.err, "");

    // Nothing in the directory but what was asked for.
    std::vector<std::string> entries;
    DIR* listing = opendir(dir.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") entries.push_back(name);
    }
    closedir(listing);
    if (!c.written) {
        EXPECT_TRUE(entries.empty()) << "wrote " << entries.front();
        return;
    }
    ASSERT_EQ(entries, std::vector<std::string>{c.written});
    const std::string kind = c.kind;
    const std::vector<Uint8> expected = kind == "epsxe"   ? wrapAsEpsxe(demo)
                                        : kind == "nopsx" ? wrapAsNoPsx(demo)
                                                          : demo;
    std::FILE* file = std::fopen(path(c.written).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<Uint8> bytes(expected.size() + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    EXPECT_TRUE(bytes == expected) << "the file is not the demonstration dump as " << kind;
}

INSTANTIATE_TEST_SUITE_P(Tools, DemoDumpCommand, ::testing::ValuesIn(kDemoDumpCommandCases),
                         [](const ::testing::TestParamInfo<DemoDumpCommandCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

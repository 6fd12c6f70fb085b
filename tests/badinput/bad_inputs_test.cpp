// Bad inputs, each with what it gets. Every case runs the real binary as a process of its own on
// SDL's offscreen video driver: a failure must end it with exit code 1 and exactly one line on
// standard error; an input the viewer takes must leave it running and silent until SIGTERM ends
// it. Where the viewer keeps running, the same input is also loaded in-process, where the loaded
// image can be read: what the file supplies, and zeros past it on a first short load.
// The cases that need a reload or a drop (a file that vanishes or shrinks between loads, a
// dropped path that cannot be opened) run in-process only, with pushed events.
#include "core/viewer.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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
    std::string out, err;
};

// Runs the binary with args in cwd. `whileUp` runs once the process has started, with its pid;
// it returns when the test's own part is done (e.g. a FIFO's writer closed).
ProcessResult runBinary(const std::vector<std::string>& args, const std::string& cwd,
                        int graceMs, const std::function<void(pid_t)>& whileUp = nullptr) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        std::string program = VRAMVIEW_BINARY;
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
        if (waitpid(pid, &status, WNOHANG) == pid) break;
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
    expectRunsSilently(runBinary({path("missing.bin")}, dir, kGraceMs));
}

TEST_F(BadInput, MissingFileFallsBackToTheDefault) {
    write(path("vram.bin"), cut(demo, 4096));
    expectRunsSilently(runBinary({path("missing.bin")}, dir, kGraceMs));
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
    expectRunsSilently(runBinary({file}, dir, kGraceMs));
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

}  // namespace

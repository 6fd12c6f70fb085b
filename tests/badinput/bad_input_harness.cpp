// The bad-input harness: child processes, the in-process viewer, stderr capture, FIFO writers.
#include "bad_input_harness.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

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

bool sleepsInItsWait(pid_t pid) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/syscall").c_str(), "r");
    if (!file) return false;
    long number = -1;
    if (std::fscanf(file, "%ld", &number) != 1) number = -1;
    std::fclose(file);
    return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

ProcessResult runBinary(const std::vector<std::string>& args, const std::string& cwd,
                        int limitMs, const std::function<void(pid_t)>& whileUp,
                        const std::string& binary, const std::vector<std::string>& prefix) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        std::vector<std::string> copies = prefix;
        copies.push_back(binary);
        copies.insert(copies.end(), args.begin(), args.end());
        for (std::string& arg : copies) argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        execv(copies[0].c_str(), argv.data());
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
    bool terminated = false, sawWaiting = false;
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
        // Seen in its wait twice, 20 ms apart: settled in the event loop, not a passing sleep.
        const bool waiting = !terminated && sleepsInItsWait(pid);
        if (waiting && sawWaiting) {
            result.upInItsWait = true;
            kill(pid, SIGTERM);
            terminated = true;
        }
        sawWaiting = waiting;
        if (!terminated && elapsedMs() > limitMs) {
            result.timedOut = true;
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (elapsedMs() > limitMs + 20000) kill(pid, SIGKILL);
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

void expectRunsSilently(const ProcessResult& r) { expectRunsAfterNotices(r, {}); }

// Taken and running, after one line about an argument it does not use or a short image.
void expectRunsAfterNotice(const ProcessResult& r, const std::string& line) {
    expectRunsAfterNotices(r, {line});
}

void expectRunsAfterNotices(const ProcessResult& r, const std::vector<std::string>& lines) {
    EXPECT_FALSE(r.timedOut) << "neither ended nor reached its event loop in " << kStartLimitMs
                             << " ms, stderr: " << r.err;
    EXPECT_TRUE(r.upInItsWait || r.timedOut)
        << "ended on its own: exit " << r.exitCode << ", stderr: " << r.err;
    EXPECT_EQ(r.signal, SIGTERM) << "not ended by the SIGTERM";
    EXPECT_EQ(r.out, "");
    std::string expected;
    for (const std::string& line : lines) expected += "vramview: " + line + "\n";
    EXPECT_EQ(r.err, expected);
}

void expectFailsWith(const ProcessResult& r, const std::string& line) {
    EXPECT_FALSE(r.upInItsWait) << "reached its event loop, stderr: " << r.err;
    EXPECT_FALSE(r.timedOut) << "still running after " << kStartLimitMs << " ms";
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal << ", stderr: " << r.err;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "vramview: " + line + "\n");
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------------------------
// The in-process viewer.

namespace {

std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool startInProcess(ViewerState& state, std::vector<std::string> args, int& exitCode) {
    args.insert(args.begin(), "vramview");
    std::vector<char*> argv = argvOf(args);
    const StartResult start = startViewer(state, static_cast<int>(args.size()), argv.data());
    exitCode = start.exitCode;
    return start.up;
}

// The loaded image, and what the windows show of its last row, which no short file reaches:
// black in the overview (no mark lies on that row) and in the 15 BPP Mode viewer.
void expectLoaded(const ViewerState& state, const std::vector<Uint8>& image) {
    ASSERT_EQ(std::memcmp(state.screens.vramBuffer.get(), image.data(), kImageBytes), 0)
        << "the loaded image is not the file's";
    bool lastRowZero = true;
    for (size_t i = 511 * 2048; i < kImageBytes; ++i) lastRowZero = lastRowZero && image[i] == 0;
    if (!lastRowZero) return;
    for (SDL_Surface* surface : {state.screens.overviewSurface, state.screens.modeSurface}) {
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

namespace {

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

}  // namespace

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

FifoWriter fillFifo(const std::string& fifo, const std::vector<Uint8>& bytes) {
    FifoWriter writer;
    writer.fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (writer.fd >= 0 && ::write(writer.fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(writer.fd);
        writer.fd = -1;
    }
    return writer;
}

namespace {

std::string exeOf(pid_t pid) {
    char link[PATH_MAX + 1];
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), link, PATH_MAX);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

}  // namespace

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

int reloadThenQuit(ViewerState& state) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pushEvent(keyEvent(SDL_KEYUP, SDLK_RETURN));
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    return runUntilExit(state);
}

PeakMemory peakMemoryOfViewerOn(const std::string& file, const std::string& dir) {
    const std::string report = dir + "/peak-memory.txt";
    PeakMemory peak;
    auto endViewerInItsWait = [&](pid_t time) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
        const std::string self = std::to_string(time);
        const std::string childList = "/proc/" + self + "/task/" + self + "/children";
        bool sawWaiting = false;
        while (std::chrono::steady_clock::now() < deadline && !hasEnded(time)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            long viewer = 0;
            if (std::FILE* children = std::fopen(childList.c_str(), "r")) {
                if (std::fscanf(children, "%ld", &viewer) != 1) viewer = 0;
                std::fclose(children);
            }
            const bool waiting = viewer > 0 && sleepsInItsWait(static_cast<pid_t>(viewer));
            // Seen in its wait twice in a row: settled in the event loop.
            if (waiting && sawWaiting) {
                peak.taken = kill(static_cast<pid_t>(viewer), SIGTERM) == 0;
                return;
            }
            sawWaiting = waiting;
        }
    };
    const ProcessResult r = runBinary({"-f", "%M", "-o", report, VRAMVIEW_BINARY, file}, dir,
                                      kStartLimitMs + 20000, endViewerInItsWait, "/usr/bin/time");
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

// The command line: no display, unused arguments, --help and --version, make_demo_dump's options.
#include "bad_input_harness.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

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

enum class DisplayValue { Unset, Empty, WithoutAServer };

struct NoDisplayCase {
    const char* name;
    DisplayValue display;
    const char* videoDriver;  // SDL_VIDEODRIVER's value; null to unset it
    bool runtimeDir;          // XDG_RUNTIME_DIR set (to an empty directory), else unset
};

// Without XDG_RUNTIME_DIR, libwayland complains on standard error when SDL probes it: the viewer
// must see that nothing names a display before SDL starts, or that line would come first.
const NoDisplayCase kNoDisplayCases[] = {
    {"display_unset", DisplayValue::Unset, nullptr, true},
    {"display_and_runtime_dir_unset", DisplayValue::Unset, nullptr, false},
    {"display_empty", DisplayValue::Empty, nullptr, false},
    {"display_without_a_server", DisplayValue::WithoutAServer, nullptr, true},
    {"video_driver_empty", DisplayValue::Unset, "", false},
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public BadInput, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplay, ExitsWithOneLine) {
    write(path("dump.bin"), demo);
    EnvironmentOverride environment;
    const DisplayValue value = GetParam().display;
    const std::string display =
        value == DisplayValue::WithoutAServer ? displayWithoutAServer() : std::string();
    environment.set("DISPLAY", value == DisplayValue::Unset ? nullptr : display.c_str());
    environment.set("WAYLAND_DISPLAY", nullptr);
    environment.set("WAYLAND_SOCKET", nullptr);
    // An empty runtime directory: no Wayland compositor's socket there either.
    environment.set("XDG_RUNTIME_DIR", GetParam().runtimeDir ? dir.c_str() : nullptr);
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
    expectRunsAfterNotice(runBinary(c.args, dir, kStartLimitMs), c.line);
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
    const ProcessResult r = runBinary({GetParam().option}, dir, kStartLimitMs);
    EXPECT_FALSE(r.upInItsWait);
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
    expectTaken(GetParam().option, firstImageFrom(cut(demo, 8192)),
                "holds 8,192 of the 1,048,576 image bytes; the rest stays black");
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

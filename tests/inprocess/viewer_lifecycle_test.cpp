// The running viewer from start to exit: the choice of input, the wait for a dropped file,
// window geometry, the first load, the event loop's dispatch, reloads, exit codes and teardown.
#include "viewer_harness.h"

#include "present/drop_hint.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const WordRect kInitialSelection = {384, 192, 256, 128};

using SurfaceOwner = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// --- Which input the viewer takes ------------------------------------------------------------

struct InputChoiceCase {
    const char* name;
    std::vector<std::string> args;
    bool defaultFileExists;  // "vram.bin" in the working directory
    const char* expected;    // file name loaded; "drop" for the dropped file
};

void PrintTo(const InputChoiceCase& c, std::ostream* out) { *out << c.name; }

class InputChoiceTest : public ViewerTest, public ::testing::WithParamInterface<InputChoiceCase> {};

// Every file holds different data, so the image in the buffer tells which one was read. A drop is
// queued in every case; when the choice is not the drop, it stays unused in the queue.
TEST_P(InputChoiceTest, TakesTheOneArgumentElseTheDefaultFileElseADrop) {
    const InputChoiceCase& c = GetParam();
    const std::vector<Uint8> first = makeNoiseVram(1), second = makeNoiseVram(2);
    const std::vector<Uint8> fallback = makeNoiseVram(3), dropped = makeNoiseVram(4);
    writeDump("first.bin", first);
    writeDump("second.bin", second);
    if (c.defaultFileExists) writeDump("vram.bin", fallback);
    ASSERT_EQ(mkdir("drops", 0755), 0);
    const std::string dropPath = pathOf("drops/dropped dump.bin");
    writeDump(dropPath, dropped);

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pushEvent(dropEvent(SDL_DROPFILE, dropPath.c_str()));
    ASSERT_TRUE(startWith(c.args));
    EXPECT_EQ(startExitCode, 0);
    ViewerState& s = viewer;

    const std::string expected = c.expected;
    const bool byDrop = expected == "drop";
    EXPECT_EQ(s.inputPath, byDrop ? dropPath : expected);
    const std::vector<Uint8>& data = byDrop                   ? dropped
                                     : expected == "vram.bin" ? fallback
                                     : expected == "first.bin" ? first
                                                               : second;
    EXPECT_EQ(std::memcmp(s.screens.vramBuffer.get(), data.data(), data.size()), 0)
        << "another file was read";
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), byDrop ? dropPath : "VRAM overview");
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), "Mode viewer");
    teardownViewer(s);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, InputChoiceTest,
    ::testing::Values(
        InputChoiceCase{"one_argument_over_the_default", {"first.bin"}, true, "first.bin"},
        InputChoiceCase{"one_argument_over_a_drop", {"first.bin"}, false, "first.bin"},
        InputChoiceCase{"two_arguments_ignored_for_the_default", {"first.bin", "second.bin"}, true,
                        "vram.bin"},
        InputChoiceCase{"two_arguments_ignored_for_a_drop", {"first.bin", "second.bin"}, false,
                        "drop"},
        InputChoiceCase{"three_arguments_ignored", {"first.bin", "second.bin", "vram.bin"}, false,
                        "drop"},
        InputChoiceCase{"missing_argument_falls_back_to_the_default", {"missing.bin"}, true,
                        "vram.bin"},
        InputChoiceCase{"missing_argument_then_a_drop", {"missing.bin"}, false, "drop"},
        InputChoiceCase{"empty_argument_falls_back_to_the_default", {""}, true, "vram.bin"},
        InputChoiceCase{"no_argument_takes_the_default", {}, true, "vram.bin"},
        InputChoiceCase{"no_argument_and_no_default_waits_for_a_drop", {}, false, "drop"}),
    [](const ::testing::TestParamInfo<InputChoiceCase>& info) { return info.param.name; });

// --- The wait for a dropped file -------------------------------------------------------------

TEST_F(ViewerTest, DropWaitGoesOnThroughOtherEventsUntilAFileIsDropped) {
    const std::vector<Uint8> data = makeNoiseVram(11);
    // Longer than 255 bytes, with spaces and UTF-8: the path is taken whole.
    const std::string folder(240, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string dropPath = pathOf(folder + "/dump \xC3\xA9t\xC3\xA9 (1).bin");
    ASSERT_GT(dropPath.size(), 255u);
    writeDump(dropPath, data);

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pushEvent(quitEvent());
    pushEvent(dropEvent(SDL_DROPTEXT, "dropped text, not a file"));
    pushEvent(dropEvent(SDL_DROPBEGIN, nullptr));
    pushEvent(dropEvent(SDL_DROPCOMPLETE, nullptr));
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NONE));
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE));
    pushEvent(keyEvent(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE));  // only Escape's press cancels
    pushEvent(windowEvent(1, SDL_WINDOWEVENT_FOCUS_LOST));
    pushEvent(motionEvent(1, 10, 10));
    pushEvent(dropEvent(SDL_DROPFILE, dropPath.c_str()));

    ASSERT_TRUE(startWith({}));
    EXPECT_EQ(startExitCode, 0);
    ViewerState& s = viewer;
    EXPECT_EQ(s.inputPath, dropPath);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), dropPath);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), "Mode viewer");
    ASSERT_NE(s.screens.modeWindow.get(), nullptr);
    EXPECT_EQ(SDL_GetWindowID(s.screens.modeWindow.get()), 2u);
    expectSameImage(readWindow(s.screens.modeWindow.get()), referenceWhole15(data), "Mode viewer");
    expectSameImage(readWindow(s.screens.overviewWindow.get()),
                    referenceOverview(data, kInitialSelection, 0, 0, 0), "overview");
    teardownViewer(s);
}

// What the overview presents while it waits: the hint, drawn over black, every time SDL is
// asked to show the window; after the drop, the first pass shows the image. The offscreen
// driver writes every presented frame to a BMP file in the working directory when asked to.
TEST_F(ViewerTest, DropWaitShowsTheHintUntilTheDrop) {
    const std::vector<Uint8> data = makeNoiseVram(12);
    writeDump(pathOf("dropped.bin"), data);
    ASSERT_EQ(setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pushEvent(dropEvent(SDL_DROPTEXT, "text"));
    pushEvent(keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NONE));
    pushEvent(dropEvent(SDL_DROPFILE, pathOf("dropped.bin").c_str()));
    const ::testing::AssertionResult started = startWith({});
    ViewerState& s = viewer;
    EXPECT_EQ(passWith(s, windowEvent(1, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    ASSERT_TRUE(started);

    // The overview's frames in the order shown: SDL numbers them across the process.
    std::vector<std::string> frames;
    DIR* dir = opendir(".");
    ASSERT_NE(dir, nullptr);
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "SDL_window1-", 12) == 0) frames.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(frames.begin(), frames.end());
    // Shown once as the wait begins and after each of the two events before the drop; then the
    // first pass of the event loop.
    ASSERT_EQ(frames.size(), 4u);

    SDL_Surface* overview = SDL_GetWindowSurface(s.screens.overviewWindow.get());
    ASSERT_NE(overview, nullptr);
    SurfaceOwner hint(SDL_CreateRGBSurfaceWithFormat(0, overview->w, overview->h, 0,
                                                     overview->format->format),
                      &SDL_FreeSurface);
    ASSERT_NE(hint.get(), nullptr);
    drawDropHint(hint.get());
    const Image expectedHint = readSurface(hint.get());
    size_t ink = 0;
    for (Uint32 pixel : expectedHint.pixels) ink += pixel != 0;
    EXPECT_GT(ink, 2000u) << "the hint has next to no ink";
    for (size_t i = 0; i < frames.size(); ++i) {
        SurfaceOwner frame(SDL_LoadBMP(frames[i].c_str()), &SDL_FreeSurface);
        ASSERT_NE(frame.get(), nullptr) << frames[i] << ": " << SDL_GetError();
        if (i < 3) {
            expectSameImage(readSurface(frame.get()), expectedHint, frames[i] + ", in the wait");
        } else {
            expectSameImage(readSurface(frame.get()),
                            referenceOverview(data, kInitialSelection, 0, 0, 0),
                            frames[i] + ", after the drop");
        }
    }
}

TEST_F(ViewerTest, DropWaitCancelledByEscapeOrCloseLeavesOnlyTheOverview) {
    const SDL_Event cancels[] = {keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE),
                                 keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_LSHIFT | KMOD_LCTRL),
                                 windowEvent(1, SDL_WINDOWEVENT_CLOSE)};
    for (const SDL_Event& cancel : cancels) {
        SCOPED_TRACE(cancel.type == SDL_KEYDOWN ? "Escape pressed" : "window closed");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        pushEvent(quitEvent());
        pushEvent(cancel);
        EXPECT_FALSE(startWith({}));
        EXPECT_EQ(startExitCode, -1);
        ViewerState& s = viewer;
        EXPECT_EQ(s.screens.modeWindow.get(), nullptr);
        EXPECT_EQ(SDL_GetWindowFromID(2), nullptr) << "the Mode viewer was created";
        EXPECT_EQ(s.screens.vramBuffer.get(), nullptr);
        EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), "Drag and drop input file");
        teardownViewer(s);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

TEST_F(ViewerTest, DroppedPathThatCannotBeOpenedEndsAfterTheModeViewerIsCreated) {
    const std::string missing = pathOf("never written.bin");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    pushEvent(dropEvent(SDL_DROPFILE, missing.c_str()));
    EXPECT_FALSE(startWith({}));
    EXPECT_EQ(startExitCode, 1);
    ViewerState& s = viewer;
    EXPECT_NE(s.screens.modeWindow.get(), nullptr);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), missing);
    EXPECT_NE(s.failure.find(missing), std::string::npos) << s.failure;
    EXPECT_NE(s.failure.find(std::strerror(ENOENT)), std::string::npos) << s.failure;
    teardownViewer(s);
}

// --- Start-up and the first load -------------------------------------------------------------

TEST_F(ViewerTest, StartUpOpensBothWindowsOneBelowTheOther) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(5)));
    ViewerState& s = viewer;
    EXPECT_EQ(SDL_GetWindowID(s.screens.overviewWindow.get()), 1u);
    EXPECT_EQ(SDL_GetWindowID(s.screens.modeWindow.get()), 2u);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), "VRAM overview");
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), "Mode viewer");
    SDL_Point overviewSize = windowSize(s.screens.overviewWindow.get()),
              modeSize = windowSize(s.screens.modeWindow.get());
    EXPECT_EQ(overviewSize.x, 1024);
    EXPECT_EQ(overviewSize.y, 512);
    EXPECT_EQ(modeSize.x, 1024);
    EXPECT_EQ(modeSize.y, 512);
    int overviewX = 0, overviewY = 0, modeX = 0, modeY = 0;
    SDL_GetWindowPosition(s.screens.overviewWindow.get(), &overviewX, &overviewY);
    EXPECT_EQ(overviewY, 32);
    // The offscreen display (1024 x 768) cannot hold the stack from y 32: once the Mode viewer
    // is framed (its first exposure) the overview goes to the top of it, the Mode viewer still
    // directly below.
    ASSERT_EQ(dispatchEvent(s, windowEvent(2, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    SDL_GetWindowPosition(s.screens.overviewWindow.get(), &overviewX, &overviewY);
    SDL_GetWindowPosition(s.screens.modeWindow.get(), &modeX, &modeY);
    SDL_Rect usable = {0, 0, 0, 0};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    EXPECT_EQ(overviewY, usable.h >= 32 + 1024 ? 32 : usable.y);
    EXPECT_EQ(modeX, overviewX);
    EXPECT_EQ(modeY, overviewY + 512);
    EXPECT_EQ(SDL_GetWindowFlags(s.screens.overviewWindow.get()) & SDL_WINDOW_RESIZABLE, 0u);
    teardownViewer(s);
}

// Text input is off once both windows exist: SDL's keyboard code queues the text of a
// printable press only while SDL_TEXTINPUT events are enabled, and SDL enables them at start.
TEST_F(ViewerTest, StartUpStopsTextInputSoPrintablePressesBringNoTextEvent) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(5)));
    ViewerState& s = viewer;
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(SDL_EventState(SDL_TEXTINPUT, SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(SDL_EventState(SDL_TEXTEDITING, SDL_QUERY), SDL_DISABLE);
    teardownViewer(s);
}

SDL_Point positionOf(SDL_Window* window) {
    SDL_Point at = {0, 0};
    SDL_GetWindowPosition(window, &at.x, &at.y);
    return at;
}

// The Mode viewer's first exposure puts it back below the overview (no frames here: 512 rows
// below, at the overview's x) whatever moved it before; only that one event ever moves it.
TEST_F(ViewerTest, TheModeViewersFirstExposurePlacesItOnceBelowTheOverview) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(6)));
    ViewerState& s = viewer;
    SDL_SetWindowPosition(s.screens.modeWindow.get(), 40, 900);
    // Events of the overview, and the Mode viewer's other events, place nothing.
    for (const SDL_Event& event : {windowEvent(1, SDL_WINDOWEVENT_SHOWN),
                                   windowEvent(1, SDL_WINDOWEVENT_EXPOSED),
                                   windowEvent(2, SDL_WINDOWEVENT_SHOWN),
                                   windowEvent(2, SDL_WINDOWEVENT_MOVED),
                                   windowEvent(2, SDL_WINDOWEVENT_FOCUS_GAINED)}) {
        SCOPED_TRACE(int(event.window.event));
        EXPECT_EQ(dispatchEvent(s, event), PassResult::Continue);
        EXPECT_EQ(positionOf(s.screens.modeWindow.get()).x, 40);
        EXPECT_EQ(positionOf(s.screens.modeWindow.get()).y, 900);
    }
    EXPECT_EQ(dispatchEvent(s, windowEvent(2, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    const SDL_Point overview = positionOf(s.screens.overviewWindow.get());
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).x, overview.x);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).y, overview.y + 512);
    // Moved by the user afterwards, it stays where the user put it.
    SDL_SetWindowPosition(s.screens.modeWindow.get(), 40, 900);
    EXPECT_EQ(dispatchEvent(s, windowEvent(2, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).x, 40);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).y, 900);
    // A resize keeps the top-left corner.
    EXPECT_EQ(release(s, SDLK_1), PassResult::Continue);
    EXPECT_EQ(windowSize(s.screens.modeWindow.get()).y, 128);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).x, 40);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).y, 900);
    EXPECT_TRUE(s.running);
    teardownViewer(s);
}

// A view switch lays the windows out again for the new size, and a move the window system
// makes right after a placement counts as that placement's; a window the user moved later
// stays where the user put it.
TEST_F(ViewerTest, ViewSwitchesLayTheWindowsOutAgainUntilTheUserMovesOne) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(6)));
    ViewerState& s = viewer;
    ASSERT_EQ(dispatchEvent(s, windowEvent(2, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    const SDL_Point overview = positionOf(s.screens.overviewWindow.get());
    // The system keeps the Mode viewer elsewhere at once: that is where the viewer put it.
    SDL_SetWindowPosition(s.screens.modeWindow.get(), 0, 256);
    EXPECT_EQ(dispatchEvent(s, windowEvent(2, SDL_WINDOWEVENT_MOVED)), PassResult::Continue);
    // The 4 BPP view (1024 x 128) fits below the overview: the switch puts it there.
    EXPECT_EQ(release(s, SDLK_1), PassResult::Continue);
    EXPECT_EQ(windowSize(s.screens.modeWindow.get()).y, 128);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).x, overview.x);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).y, overview.y + 512);
    // Once the system has settled, a move is the user's: the next switch keeps both places.
    s.windowPlaces.settlingUntil = SDL_GetTicks() - 1;
    SDL_SetWindowPosition(s.screens.overviewWindow.get(), 0, 200);
    EXPECT_EQ(dispatchEvent(s, windowEvent(1, SDL_WINDOWEVENT_MOVED)), PassResult::Continue);
    EXPECT_EQ(release(s, SDLK_2), PassResult::Continue);
    EXPECT_EQ(windowSize(s.screens.modeWindow.get()).x, 512);
    EXPECT_EQ(positionOf(s.screens.overviewWindow.get()).y, 200);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).x, overview.x);
    EXPECT_EQ(positionOf(s.screens.modeWindow.get()).y, overview.y + 512);
    teardownViewer(s);
}

struct DumpKindCase {
    const char* name;
    std::vector<Uint8> (*wrap)(const std::vector<Uint8>&);
};

void PrintTo(const DumpKindCase& c, std::ostream* out) { *out << c.name; }

std::vector<Uint8> asRaw(const std::vector<Uint8>& vram) { return vram; }
std::vector<Uint8> asLongRaw(const std::vector<Uint8>& vram) {
    std::vector<Uint8> bytes = vram;
    bytes.insert(bytes.end(), 4096, 0xEE);  // past the image: ignored
    return bytes;
}

class FirstLoadTest : public ViewerTest, public ::testing::WithParamInterface<DumpKindCase> {};

// The first load shows the image in both windows, with only the outline of the initial selection
// over the overview; the first pass of the loop presents that and changes nothing.
TEST_P(FirstLoadTest, ShowsTheImageIn15BitViewWithTheInitialOutline) {
    const std::vector<Uint8> data = makeNoiseVram(21);
    ASSERT_TRUE(startOnDump(GetParam().wrap(data), "dump.bin"));
    ViewerState& s = viewer;
    EXPECT_EQ(s.view.viewMode, ViewMode::Bpp15);
    EXPECT_FALSE(s.view.useClut);
    EXPECT_EQ(s.view.moveStep, 0);
    EXPECT_EQ(clutStepOf(s.view), 16);
    EXPECT_EQ(s.view.selection.x, 384);
    EXPECT_EQ(s.view.selection.y, 192);
    EXPECT_EQ(s.view.selection.w, 256);
    EXPECT_EQ(s.view.selection.h, 128);
    EXPECT_EQ(s.view.clutMarker.x, 384);
    EXPECT_EQ(s.view.clutMarker.y, 192);

    const Image overview = referenceOverview(data, kInitialSelection, 0, 0, 0);
    const Image mode = referenceWhole15(data);
    expectSameImage(readWindow(s.screens.overviewWindow.get()), overview, "overview after the load");
    expectSameImage(readWindow(s.screens.modeWindow.get()), mode, "Mode viewer after the load");

    EXPECT_EQ(passWith(s, windowEvent(2, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    expectSameImage(readWindow(s.screens.overviewWindow.get()), overview, "overview after a pass");
    expectSameImage(readWindow(s.screens.modeWindow.get()), mode, "Mode viewer after a pass");
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), "VRAM overview");
    teardownViewer(s);
}

INSTANTIATE_TEST_SUITE_P(Viewer, FirstLoadTest,
                         ::testing::Values(DumpKindCase{"raw", asRaw},
                                           DumpKindCase{"raw_longer_than_the_image", asLongRaw},
                                           DumpKindCase{"epsxe_state", wrapAsEpsxe},
                                           DumpKindCase{"nopsx_snapshot", wrapAsNoPsx}),
                         [](const ::testing::TestParamInfo<DumpKindCase>& info) {
                             return info.param.name;
                         });

// --- Exit codes of the whole run -------------------------------------------------------------

enum class DefaultFile { None, Dump, Directory };

struct ExitCase {
    const char* name;
    std::vector<std::string> args;    // "<dir>" stands for a directory in the scratch directory
    DefaultFile defaultFile;          // what "vram.bin" is
    std::vector<std::string> queued;  // events pushed before the run starts
    int exitCode;
    bool reportsALine;                // one "vramview: ..." line on stderr, else nothing at all
    std::vector<std::string> inLine;  // texts the line holds; "<dir>", "<gone>" stand for paths
    const char* notice = nullptr;     // the line about unused arguments that comes first, if any
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class ExitCodeTest : public ViewerTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    std::string expand(const std::string& word) const {
        if (word == "<dir>") return pathOf("a directory");
        if (word == "<gone>") return pathOf("gone.bin");
        return word;
    }
    SDL_Event queuedEvent(const std::string& name) const {
        if (name == "close overview") return windowEvent(1, SDL_WINDOWEVENT_CLOSE);
        if (name == "close mode viewer") return windowEvent(2, SDL_WINDOWEVENT_CLOSE);
        if (name == "escape") return keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE);
        if (name == "drop <gone>") return dropEvent(SDL_DROPFILE, expand("<gone>").c_str());
        return quitEvent();
    }
};

TEST_P(ExitCodeTest, RunEndsWithItsCodeAndAtMostOneLine) {
    const ExitCase& c = GetParam();
    ASSERT_EQ(mkdir("a directory", 0755), 0);
    if (c.defaultFile == DefaultFile::Dump) writeDump("vram.bin", makeNoiseVram(31));
    if (c.defaultFile == DefaultFile::Directory) {
        ASSERT_EQ(mkdir("vram.bin", 0755), 0);
    }

    std::vector<std::string> words = {"vramview"};
    for (const std::string& arg : c.args) words.push_back(expand(arg));
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (const std::string& name : c.queued) pushEvent(queuedEvent(name));
    ::testing::internal::CaptureStderr();
    const int code = runViewer(static_cast<int>(words.size()), argv.data());
    std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, c.exitCode);
    if (c.notice) {
        const std::string notice = "vramview: " + std::string(c.notice) + "\n";
        EXPECT_EQ(errors.rfind(notice, 0), 0u) << errors;
        if (errors.rfind(notice, 0) == 0) errors.erase(0, notice.size());
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL is still running";
    if (!c.reportsALine) {
        EXPECT_EQ(errors, "");
        return;
    }
    EXPECT_EQ(errors.rfind("vramview: ", 0), 0u) << errors;
    EXPECT_GT(errors.size(), std::strlen("vramview: \n")) << "no reason given";
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
    for (const std::string& word : c.inLine) {
        EXPECT_NE(errors.find(expand(word)), std::string::npos)
            << "no '" << expand(word) << "' in " << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ExitCodeTest,
    ::testing::Values(
        ExitCase{"overview_closed", {}, DefaultFile::Dump, {"quit", "close overview"}, 0, false, {}},
        ExitCase{"mode_viewer_closed", {}, DefaultFile::Dump, {"close mode viewer"}, 0, false, {}},
        ExitCase{"escape_pressed", {}, DefaultFile::Dump, {"escape"}, 0, false, {}},
        // A path that exists is taken and not replaced by the next choice; reading it fails.
        ExitCase{"directory_argument_cannot_be_read",
                 {"<dir>"},
                 DefaultFile::Dump,
                 {"close overview"},
                 1,
                 true,
                 {"<dir>", std::strerror(EISDIR)}},
        ExitCase{"default_file_is_a_directory",
                 {},
                 DefaultFile::Directory,
                 {"close overview"},
                 1,
                 true,
                 {"vram.bin", std::strerror(EISDIR)}},
        ExitCase{"drop_wait_cancelled",
                 {"missing.bin", "ignored.bin"},
                 DefaultFile::None,
                 {"quit", "escape"},
                 -1,
                 true,
                 {},
                 "2 arguments given, but only a single path is taken; waiting for a file to be "
                 "dropped"},
        ExitCase{"dropped_file_missing",
                 {},
                 DefaultFile::None,
                 {"drop <gone>"},
                 1,
                 true,
                 {"<gone>", std::strerror(ENOENT)}}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

TEST_F(ViewerTest, VideoThatCannotStartEndsWithOneBeforeAnyWindow) {
    writeDump("vram.bin", makeNoiseVram(32));
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const std::string previous = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    char program[] = "vramview";
    char* argv[] = {program, nullptr};
    ::testing::internal::CaptureStderr();
    const int code = runViewer(1, argv);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    if (driver) {
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors.rfind("vramview: ", 0), 0u) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// --- The event loop's dispatch ----------------------------------------------------------------

// SDL_QUIT, drops and window events other than close leave everything as it was; a dropped file
// is not taken as the input either, as the reload afterwards shows.
TEST_F(ViewerTest, LoopIgnoresQuitDropsAndOtherWindowEvents) {
    const std::vector<Uint8> data = makeNoiseVram(41);
    writeDump("other.bin", makeNoiseVram(42));
    ASSERT_TRUE(startOnDump(data));
    ViewerState& s = viewer;
    const Image overview = readWindow(s.screens.overviewWindow.get()),
                mode = readWindow(s.screens.modeWindow.get());

    const SDL_Event ignored[] = {quitEvent(),
                                 dropEvent(SDL_DROPFILE, pathOf("other.bin").c_str()),
                                 dropEvent(SDL_DROPTEXT, "some text"),
                                 dropEvent(SDL_DROPBEGIN, nullptr),
                                 dropEvent(SDL_DROPCOMPLETE, nullptr),
                                 windowEvent(1, SDL_WINDOWEVENT_FOCUS_LOST),
                                 windowEvent(2, SDL_WINDOWEVENT_HIDDEN),
                                 windowEvent(2, SDL_WINDOWEVENT_MINIMIZED)};
    for (const SDL_Event& event : ignored) {
        SCOPED_TRACE(event.type);
        EXPECT_EQ(passWith(s, event), PassResult::Continue);
        EXPECT_TRUE(s.running);
    }
    EXPECT_EQ(s.inputPath, "vram.bin");
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), "VRAM overview");
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), "Mode viewer");
    expectSameImage(readWindow(s.screens.overviewWindow.get()), overview, "overview");
    expectSameImage(readWindow(s.screens.modeWindow.get()), mode, "Mode viewer");

    ASSERT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
    ASSERT_TRUE(reloadDump(s)) << s.failure;
    EXPECT_EQ(std::memcmp(s.screens.vramBuffer.get(), data.data(), data.size()), 0)
        << "the dropped file was read";
    teardownViewer(s);
}

TEST_F(ViewerTest, ClosingEitherWindowStopsBeforeTheNextWait) {
    for (Uint32 windowID : {1u, 2u}) {
        SCOPED_TRACE(windowID);
        ASSERT_TRUE(startOnDump(makeNoiseVram(43)));
        ViewerState& s = viewer;
        EXPECT_EQ(passWith(s, windowEvent(windowID, SDL_WINDOWEVENT_CLOSE)), PassResult::Continue);
        ASSERT_FALSE(s.running);
        // The pass ends before it waits: the queued event is still there afterwards.
        pushEvent(quitEvent());
        EXPECT_EQ(runEventPass(s), PassResult::Stop);
        SDL_Event left;
        EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
        EXPECT_EQ(runUntilExit(s), 0);
        teardownViewer(s);
    }
}

// --- Reload ----------------------------------------------------------------------------------

struct RewriteCase {
    const char* name;
    std::vector<Uint8> (*rewrite)(const std::vector<Uint8>& next);  // the file written
    // The image expected after the reload, from the previous image and the next one.
    std::vector<Uint8> (*expected)(const std::vector<Uint8>& before, const std::vector<Uint8>& next);
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

std::vector<Uint8> takeNext(const std::vector<Uint8>&, const std::vector<Uint8>& next) {
    return next;
}
std::vector<Uint8> keepBefore(const std::vector<Uint8>& before, const std::vector<Uint8>&) {
    return before;
}
// A file of only the first kBytes of the next image, and the image it leaves: those bytes over
// the previous one.
template <size_t kBytes>
std::vector<Uint8> prefixOf(const std::vector<Uint8>& next) {
    return std::vector<Uint8>(next.begin(), next.begin() + kBytes);
}
template <size_t kBytes>
std::vector<Uint8> prefixOver(const std::vector<Uint8>& before, const std::vector<Uint8>& next) {
    std::vector<Uint8> image = before;
    std::copy(next.begin(), next.begin() + kBytes, image.begin());
    return image;
}
// A save state cut off long before its image: the read finds nothing.
std::vector<Uint8> truncatedState(const std::vector<Uint8>& next) {
    std::vector<Uint8> bytes(next.begin(), next.begin() + 4096);
    const char magic[] = "ePSXe";
    std::copy(magic, magic + 5, bytes.begin());
    return bytes;
}

class ReloadTest : public ViewerTest, public ::testing::WithParamInterface<RewriteCase> {};

// A rewritten file shows at once, in the same view and at the same selection and CLUT marker,
// and the titles stay as they were. The selection and the CLUT lie on row 0, so a file that
// replaces only the beginning of the image shows in both the indices and the palette.
TEST_P(ReloadTest, EnterReleaseReloadsTheSamePathKeepingViewAndTitles) {
    const RewriteCase& c = GetParam();
    const std::vector<Uint8> before = makeNoiseVram(51), next = makeNoiseVram(52);
    ASSERT_TRUE(startOnDump(before, "dump.bin"));
    ViewerState& s = viewer;
    for (int i = 0; i < 30; ++i) press(s, SDLK_w);
    for (int i = 0; i < 3; ++i) press(s, SDLK_d, KMOD_LCTRL);
    tap(s, SDLK_1, KMOD_LSHIFT);
    for (int i = 0; i < 30; ++i) press(s, SDLK_UP);
    tap(s, SDLK_RIGHT);
    const WordRect selection = {387, 0, 256, 128};
    const std::string overviewTitle =
        "(X:387, Y:000, Offset:0x00306) [W:256, H:128] CLUT(X:400, Y:000, Offset:0x00320)";
    ASSERT_EQ(titleOf(s.screens.overviewWindow.get()), overviewTitle);
    ASSERT_EQ(titleOf(s.screens.modeWindow.get()), "4 BPP mode CLUT ");

    writeDump("dump.bin", c.rewrite(next));
    EXPECT_EQ(press(s, SDLK_RETURN), PassResult::Continue);
    ASSERT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
    ASSERT_TRUE(reloadDump(s)) << s.failure;

    const std::vector<Uint8> image = c.expected(before, next);
    EXPECT_EQ(std::memcmp(s.screens.vramBuffer.get(), image.data(), image.size()), 0);
    EXPECT_EQ(s.view.viewMode, ViewMode::Bpp4);
    EXPECT_TRUE(s.view.useClut);
    EXPECT_EQ(s.view.selection.x, selection.x);
    EXPECT_EQ(s.view.selection.y, selection.y);
    EXPECT_EQ(s.view.selection.w, selection.w);
    EXPECT_EQ(s.view.selection.h, selection.h);
    EXPECT_EQ(s.view.clutMarker.x, 400);
    EXPECT_EQ(s.view.clutMarker.y, 0);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), overviewTitle);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), "4 BPP mode CLUT ");
    SDL_Point size = windowSize(s.screens.modeWindow.get());
    EXPECT_EQ(size.x, 1024);
    EXPECT_EQ(size.y, 128);
    expectSameImage(readWindow(s.screens.modeWindow.get()),
                    referenceIndexed(image, false, selection,
                                     referencePalette(image, false, true, false, 400, 0)),
                    "Mode viewer after the reload");
    expectSameImage(readWindow(s.screens.overviewWindow.get()),
                    referenceOverview(image, selection, 400, 0, 16), "overview after the reload");
    EXPECT_EQ(passWith(s, windowEvent(1, SDL_WINDOWEVENT_EXPOSED)), PassResult::Continue);
    teardownViewer(s);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ReloadTest,
    ::testing::Values(RewriteCase{"raw_rewritten", asRaw, takeNext},
                      RewriteCase{"replaced_by_an_epsxe_state", wrapAsEpsxe, takeNext},
                      RewriteCase{"replaced_by_a_nopsx_snapshot", wrapAsNoPsx, takeNext},
                      RewriteCase{"one_row_replaces_only_row_zero", prefixOf<2048>,
                                  prefixOver<2048>},
                      RewriteCase{"three_bytes_replace_only_those", prefixOf<3>, prefixOver<3>},
                      RewriteCase{"state_cut_short_keeps_the_image", truncatedState, keepBefore}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

TEST_F(ViewerTest, ReloadAfterTheFileIsDeletedEndsWithOne) {
    ASSERT_TRUE(startOnDump(makeNoiseVram(53), "dump.bin"));
    ViewerState& s = viewer;
    tap(s, SDLK_2);
    ASSERT_EQ(std::remove("dump.bin"), 0);
    pushEvent(keyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_NONE));
    EXPECT_EQ(runUntilExit(s), 1);
    EXPECT_NE(s.failure.find("dump.bin"), std::string::npos) << s.failure;
    EXPECT_NE(s.failure.find(std::strerror(ENOENT)), std::string::npos) << s.failure;
    EXPECT_EQ(s.screens.vramSurface.get(), nullptr);
    EXPECT_EQ(s.screens.rgb24Surface.get(), nullptr);
    teardownViewer(s);
}

// --- Teardown --------------------------------------------------------------------------------

TEST_F(ViewerTest, TeardownLeavesNothingAndTheViewerCanStartAgain) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(startOnDump(makeNoiseVram(61)));
        ViewerState& s = viewer;
        EXPECT_EQ(SDL_GetWindowID(s.screens.overviewWindow.get()), 1u);
        EXPECT_EQ(SDL_GetWindowID(s.screens.modeWindow.get()), 2u);
        tap(s, SDLK_1, KMOD_LSHIFT);
        tap(s, SDLK_0);
        teardownViewer(s);
        EXPECT_EQ(s.screens.overviewWindow.get(), nullptr);
        EXPECT_EQ(s.screens.modeWindow.get(), nullptr);
        EXPECT_EQ(s.screens.overviewSurface, nullptr);
        EXPECT_EQ(s.screens.modeSurface, nullptr);
        EXPECT_EQ(s.screens.vramSurface.get(), nullptr);
        EXPECT_EQ(s.screens.rgb24Surface.get(), nullptr);
        EXPECT_EQ(s.screens.index4Surface.get(), nullptr);
        EXPECT_EQ(s.screens.index8Surface.get(), nullptr);
        EXPECT_EQ(s.screens.vramBuffer.get(), nullptr);
        EXPECT_EQ(s.screens.rgb24Buffer.get(), nullptr);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        EXPECT_EQ(SDL_GetWindowFromID(1), nullptr);
        EXPECT_EQ(SDL_GetWindowFromID(2), nullptr);
        SDL_Quit();
    }
}

}  // namespace

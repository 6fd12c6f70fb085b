// The in-process harness: scratch directories, pushed events, and reference images.
#include "viewer_harness.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Drives the viewer inside the test process and compares its windows with pictures computed from
// the VRAM bytes. A test writes a dump into the scratch directory made by SetUp, and the start
// methods turn its name into an argument list and start the viewer on a reset state. Input then
// goes in one event at a time, each followed by a single event pass. Afterwards windows are read
// back as 0xRRGGBB images, so viewer output and reference pictures can be compared pixel by pixel
// whatever the surface format. The watchdog alarm covers everything from SetUp until TearDown has
// torn the viewer down.
static const unsigned kWatchdogSeconds = 60;

// The old directory is stored before anything is created or changed: GoogleTest calls TearDown
// even after a fatal failure here, and TearDown uses the two path members to decide what needs
// undoing.
void ViewerTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousDir = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "vramview-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    scratchDir = name.data();
    // From here on relative dump names resolve inside the scratch directory.
    ASSERT_EQ(chdir(scratchDir.c_str()), 0);
    SDL_SetModState(KMOD_NONE);
    // The window surfaces in SDL's own memory rather than in textures of the system's GL driver,
    // whose allocations outlive SDL_Quit and would hide real leaks among them.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    // A viewer that goes on waiting for an event nobody sends would hang the test; the alarm
    // ends the process instead (SDL leaves the signal alone).
    alarm(kWatchdogSeconds);
}

// Returns the fixture's own viewer member, so TearDown later tears down the same object that the
// test used.
ViewerState& ViewerTest::freshViewer() {
    // Only a viewer that holds something is torn down: SDL started by the test itself, with
    // events pushed for the viewer to come, stays.
    if (viewer.screens.overviewWindow.get() || viewer.screens.modeWindow.get() || viewer.screens.vramBuffer.get() ||
        viewer.screens.rgb24Buffer.get()) {
        teardownViewer(viewer);
    }
    // Assigning a default state clears what an earlier start left behind, the failure text
    // included.
    viewer = ViewerState();
    return viewer;
}

// The viewer goes first, while the scratch directory is still current and the alarm still runs, so
// a hang during teardown also ends the process.
void ViewerTest::TearDown() {
    // Also ends SDL when the test started it itself and stopped before it could end it.
    teardownViewer(viewer);
    alarm(0);
    SDL_SetModState(KMOD_NONE);
    if (!previousDir.empty()) {
        // The directory is left before it is deleted. EXPECT rather than ASSERT lets the deletion
        // go ahead when this fails.
        EXPECT_EQ(chdir(previousDir.c_str()), 0);
    }
    if (!scratchDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratchDir, ignored);
    }
}

// A failed ASSERT returns from this function only; the calling test carries on unless it checks
// for the fatal failure itself.
void writeDump(const std::string& path, const std::vector<Uint8>& bytes) {
    ASSERT_TRUE(writeFileBytes(path, bytes)) << path;
}

::testing::AssertionResult ViewerTest::startWith(const std::vector<std::string>& args) {
    // The program's name takes the argv[0] place. All words are added before any pointer is taken,
    // since growing the vector could move the strings. One argument gives argc 2 and three
    // pointers, the last null.
    std::vector<std::string> words = {"vramview"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    ViewerState& state = freshViewer();
    // Set after freshViewer, which would otherwise reset it.
    state.oneWindowAsked = oneWindow;
    const StartResult start = startViewer(state, static_cast<int>(words.size()), argv.data());
    startExitCode = start.exitCode;
    if (!start.up) {
        return ::testing::AssertionFailure() << "the viewer did not start (exit code "
                                             << startExitCode << "): " << state.failure;
    }
    // Events raised while starting are dropped, so they don't mix with what the test sends.
    drainEvents();
    return ::testing::AssertionSuccess() << "the viewer started";
}

::testing::AssertionResult ViewerTest::startOnDump(const std::vector<Uint8>& bytes,
                                                   const std::string& dumpName) {
    if (!writeFileBytes(dumpName, bytes)) {
        return ::testing::AssertionFailure() << "cannot write " << dumpName;
    }
    // This name is not passed on, so the viewer starts without arguments and has to settle on the
    // file itself.
    if (dumpName == "vram.bin") return startWith({});
    return startWith({dumpName});
}

void drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // In SDL 2 the receiver of a drop event owns its string, so discarding the event means
        // freeing it here.
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
    }
}

// The scancode is looked up from the keycode in SDL's current layout, and the window ID is always
// 1. Use keyEventAt when the physical key must differ from that lookup.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = 1;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event keyEventAt(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
    SDL_Event event = keyEvent(type, sym, mod);
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event buttonEvent(Uint32 type, Uint32 windowID, Uint8 button, int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.windowID = windowID;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event motionEvent(Uint32 windowID, Sint32 x, Sint32 y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowID;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event windowEvent(Uint32 windowID, Uint8 which) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowID;
    event.window.event = which;
    return event;
}

SDL_Event dropEvent(Uint32 type, const char* text) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.drop.windowID = 1;
    // Copied with SDL's allocator because the receiver releases it with SDL_free; a null text
    // stays null.
    event.drop.file = text ? SDL_strdup(text) : nullptr;
    return event;
}

SDL_Event quitEvent() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    return event;
}

// SDL_PushEvent copies the event and returns 1 when queued, 0 when a filter dropped it and a
// negative value on error, so a filtered event fails the test too.
void pushEvent(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The queue is emptied first so that the pass meets this event rather than one left by SDL or an
// earlier step.
PassResult passWith(ViewerState& state, SDL_Event event) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pushEvent(event);
    return runEventPass(state);
}

PassResult press(ViewerState& state, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
    return passWith(state, keyEvent(SDL_KEYDOWN, sym, mod, repeat));
}

PassResult release(ViewerState& state, SDL_Keycode sym, Uint16 mod) {
    return passWith(state, keyEvent(SDL_KEYUP, sym, mod));
}

// Only the release's result is returned; a test that cares about the press's result calls press
// and release separately.
PassResult tap(ViewerState& state, SDL_Keycode sym, Uint16 mod) {
    press(state, sym, mod);
    return release(state, sym, mod);
}

void runKeySteps(ViewerState& state, const std::vector<KeyStep>& steps) {
    for (const KeyStep& step : steps) {
        for (int i = 0; i < step.times; ++i) {
            // Only a press without release is a held key: three times gives repeat 0, 1, 1. When
            // each round also releases, every press is a first press with repeat 0.
            const Uint8 repeat = i > 0 && step.act == KeyAct::Press ? 1 : 0;
            if (step.act != KeyAct::Release) {
                ASSERT_EQ(press(state, step.key, step.mod, repeat), PassResult::Continue)
                    << "press of " << SDL_GetKeyName(step.key);
            }
            if (step.act != KeyAct::Press) {
                ASSERT_EQ(release(state, step.key, step.mod), PassResult::Continue)
                    << "release of " << SDL_GetKeyName(step.key);
            }
        }
    }
}

std::string titleOf(SDL_Window* window) {
    return window ? SDL_GetWindowTitle(window) : "<no window>";
}

SDL_Point windowSize(SDL_Window* window) {
    SDL_Point size = {0, 0};
    if (window) SDL_GetWindowSize(window, &size.x, &size.y);
    return size;
}

Image blankImage(int w, int h) {
    Image image;
    image.w = w;
    image.h = h;
    image.pixels.assign(static_cast<size_t>(w) * h, 0);
    return image;
}

// A missing window or surface gives an Image left as constructed, which a size comparison with a
// real picture then reports.
Image readWindow(SDL_Window* window) {
    return readSurface(window ? SDL_GetWindowSurface(window) : nullptr);
}

Image readSurface(const SDL_Surface* surface) {
    Image image;
    if (!surface) return image;
    image = blankImage(surface->w, surface->h);
    const int bytesPerPixel = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 value = 0;
            // Copying just the pixel's own bytes handles 1 to 4 byte formats without alignment
            // trouble; the bytes not copied stay zero. SDL_GetRGB then applies the masks, or the
            // palette for an indexed surface.
            std::memcpy(&value, row + x * bytesPerPixel, static_cast<size_t>(bytesPerPixel));
            Uint8 r, g, b;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            image.at(x, y) = rgb(r, g, b);
        }
    }
    return image;
}

// Sizes are asserted first because the loops index both images by the expected size. Differences
// are counted and reported once, with the first four positions, instead of one failure per pixel.
void expectSameImage(const Image& actual, const Image& expected, const std::string& what) {
    ASSERT_EQ(actual.w, expected.w) << what << ": width";
    ASSERT_EQ(actual.h, expected.h) << what << ": height";
    int differing = 0;
    std::string firstFew;
    for (int y = 0; y < expected.h; ++y) {
        for (int x = 0; x < expected.w; ++x) {
            if (actual.at(x, y) == expected.at(x, y)) continue;
            if (++differing <= 4) {
                char text[96];
                std::snprintf(text, sizeof text, " (%d,%d) is %06X, expected %06X;", x, y,
                              actual.at(x, y), expected.at(x, y));
                firstFew += text;
            }
        }
    }
    EXPECT_EQ(differing, 0) << what << ":" << firstFew;
}

void expectWindowsShowReference(const ViewerState& state, const std::vector<Uint8>& vram,
                                ViewMode view, bool useClut, bool grayReversed,
                                const WordRect& selection, int clutX, int clutY,
                                const std::string& when) {
    const std::string suffix = when.empty() ? "" : " " + when;
    const Image mode = referenceModeView(vram, view, useClut, grayReversed, selection, clutX, clutY);
    // With the grey palette no CLUT line is expected, so the length is 0.
    const int lineLength = useClut ? clutWidthFor(view) : 0;
    const Image overview = referenceOverview(vram, selection, clutX, clutY, lineLength);
    if (!state.screens.joined.on) {
        expectSameImage(readWindow(state.screens.modeWindow.get()), mode, "Mode viewer" + suffix);
        expectSameImage(readWindow(state.screens.overviewWindow.get()), overview,
                        "overview" + suffix);
        return;
    }
    // In one-window mode both pictures share the overview's window, the Mode viewer's starting at
    // modeAt.
    const Image frame = readWindow(state.screens.overviewWindow.get());
    const SDL_Point at = state.screens.joined.modeAt;
    expectSameImage(cropImage(frame, 0, 0, overview.w, overview.h), overview,
                    "the one window's overview" + suffix);
    expectSameImage(cropImage(frame, at.x, at.y, mode.w, mode.h), mode,
                    "the one window's Mode viewer" + suffix);
    // The rest of the window must be black, which catches remains of a larger Mode viewer picture
    // after a switch to a smaller one.
    int lit = 0;
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            const bool inOverview = x < overview.w && y < overview.h;
            const bool inMode = x >= at.x && y >= at.y && x < at.x + mode.w && y < at.y + mode.h;
            if (!inOverview && !inMode && frame.at(x, y) != 0) ++lit;
        }
    }
    EXPECT_EQ(lit, 0) << "pixels lit outside both pictures of the one window" << suffix;
}

// Clips at the right and bottom edges: 200 columns from x 900 of a 1000-wide image give 100. The
// shortened size then fails the comparison's width check. x and y must not be negative.
Image cropImage(const Image& image, int x, int y, int w, int h) {
    Image part = blankImage(std::max(0, std::min(w, image.w - x)), std::max(0, std::min(h, image.h - y)));
    for (int row = 0; row < part.h; ++row) {
        for (int column = 0; column < part.w; ++column) part.at(column, row) = image.at(x + column, y + row);
    }
    return part;
}

Image referenceWhole15(const std::vector<Uint8>& vram) {
    Image image = blankImage(1024, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 1024; ++x) image.at(x, y) = shown15(wordOf(vram, x, y));
    }
    return image;
}

// A row's 2048 bytes hold 682 whole 3-byte pixels, red first; the last two bytes are not shown.
Image referenceRgb24(const std::vector<Uint8>& vram) {
    Image image = blankImage(682, 512);
    for (int y = 0; y < 512; ++y) {
        const Uint8* row = vram.data() + static_cast<size_t>(y) * 2048;
        for (int i = 0; i < 682; ++i) image.at(i, y) = rgb(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
    }
    return image;
}

// With a CLUT, clutX plus the entry count must stay within 1024, or the reads run on into the next
// row.
std::vector<Uint32> referencePalette(const std::vector<Uint8>& vram, bool eightBit, bool useClut,
                                     bool grayReversed, int clutX, int clutY) {
    const int entries = eightBit ? 256 : 16;
    std::vector<Uint32> palette;
    for (int i = 0; i < entries; ++i) {
        if (useClut) {
            palette.push_back(clutColor(wordOf(vram, clutX + i, clutY)));
        } else {
            // The 16 greys run from 0 to 240, not 255; reversed they run from 255 down to 15.
            int v = eightBit ? i : 16 * i;
            if (grayReversed) v = 255 - v;
            palette.push_back(rgb(v, v, v));
        }
    }
    return palette;
}

Image referenceIndexed(const std::vector<Uint8>& vram, bool eightBit, const WordRect& selection,
                       const std::vector<Uint32>& palette) {
    const int perWord = eightBit ? 2 : 4;
    Image image = blankImage(perWord * selection.w, selection.h);
    for (int r = 0; r < selection.h; ++r) {
        for (int px = 0; px < image.w; ++px) {
            Uint16 word = wordOf(vram, selection.x + px / perWord, selection.y + r);
            // The lowest bits are the leftmost pixel: word 0x4321 gives indices 1, 2, 3, 4 in
            // 4-bit form and 0x21, 0x43 in 8-bit form.
            int index = eightBit ? (word >> (8 * (px % 2))) & 0xFF : (word >> (4 * (px % 4))) & 0x0F;
            image.at(px, r) = palette.at(static_cast<size_t>(index));
        }
    }
    return image;
}

// The 15 and 24 BPP pictures cover the whole VRAM and ignore the selection and palette arguments.
Image referenceModeView(const std::vector<Uint8>& vram, ViewMode view, bool useClut,
                        bool grayReversed, const WordRect& selection, int clutX, int clutY) {
    switch (view) {
        case ViewMode::Bpp15: return referenceWhole15(vram);
        case ViewMode::Bpp24: return referenceRgb24(vram);
        case ViewMode::Bpp4:
        case ViewMode::Bpp8: break;
    }
    const bool eightBit = view == ViewMode::Bpp8;
    return referenceIndexed(vram, eightBit, selection,
                            referencePalette(vram, eightBit, useClut, grayReversed, clutX, clutY));
}

Image referenceOverview(const std::vector<Uint8>& vram, const WordRect& selection, int clutX,
                        int clutY, int clutLength) {
    Image image = referenceWhole15(vram);
    const WordRect& s = selection;
    // The frame lies on the selection's own outermost words: x 384 with width 256 marks columns
    // 384 and 639. The CLUT line is drawn last, so it wins where the two cross.
    for (int x = s.x; x < s.x + s.w; ++x) image.at(x, s.y) = image.at(x, s.y + s.h - 1) = kCyan;
    for (int y = s.y; y < s.y + s.h; ++y) image.at(s.x, y) = image.at(s.x + s.w - 1, y) = kCyan;
    for (int i = 0; i < clutLength; ++i) image.at(clutX + i, clutY) = kMagenta;
    return image;
}

// The byte offset of a VRAM word, two bytes each: (384, 192) gives 0x60300. Five digits are
// enough, as the last word, (1023, 511), is at 0xFFFFE.
std::string offsetText(int x, int y) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>((y * 1024 + x) * 2));
    return text;
}

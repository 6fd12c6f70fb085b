// Helpers for driving the real viewer in-process: scratch working directories, fixture dumps,
// pushed SDL events, and reference images computed from the fixture bytes alone.
#pragma once

#include "app/viewer.h"
#include "colour_model.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each test runs in a fresh, empty working directory, so whether "vram.bin" exists is the test's
// own choice. The modifier state is cleared on the way in and out. The viewer a test drives is
// the fixture's, torn down in TearDown, so a test that stops at a failed assertion leaves no
// windows and no running SDL behind for the next test in the same process.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fixture's viewer, after tearing down any the test started before (a test that starts
    // several in turn takes a fresh one for each); SDL itself is left as it is.
    ViewerState& freshViewer();
    ViewerState viewer;

    // Starts a fresh fixture viewer with "vramview" followed by args, and keeps the exit code
    // startViewer gave in startExitCode. On success the queue is emptied of the window events
    // SDL queued (and of any pushed event the start did not take); a failed start says why, for
    // ASSERT_TRUE and EXPECT_FALSE.
    ::testing::AssertionResult startWith(const std::vector<std::string>& args);
    // Writes bytes to dumpName in the working directory and starts on it: for vram.bin with no
    // argument, so the viewer finds it itself; for any other name with the name as the argument.
    ::testing::AssertionResult startOnDump(const std::vector<Uint8>& bytes,
                                           const std::string& dumpName = "vram.bin");
    // Both pictures in one window, as on SDL's Wayland driver, for the starts after it is set.
    bool oneWindow = false;
    int startExitCode = 99;  // no exit code the viewer gives, so a start that sets none shows

    // Absolute path of a file in the scratch directory.
    std::string pathOf(const std::string& name) const { return scratchDir + "/" + name; }

    std::string scratchDir;
    std::string previousDir;
};

// Writes a fixture file; fails the test when it cannot.
void writeDump(const std::string& path, const std::vector<Uint8>& bytes);

// Empties the event queue, releasing the strings of drop events.
void drainEvents();

// Event builders. A drop's string is allocated with SDL_strdup, as SDL does (null text: none).
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0);
// A key event as a layout other than SDL's own reports it: this code at this scancode.
SDL_Event keyEventAt(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);
SDL_Event motionEvent(Uint32 windowID, Sint32 x, Sint32 y);
// A press or release of a mouse button, once, at (x, y) of the window.
SDL_Event buttonEvent(Uint32 type, Uint32 windowID, Uint8 button, int x, int y);
SDL_Event windowEvent(Uint32 windowID, Uint8 which);
SDL_Event dropEvent(Uint32 type, const char* text);
SDL_Event quitEvent();
void pushEvent(SDL_Event event);

// One pass of the real event loop with this event first in the queue (stale window events that
// resizes leave behind are dropped first).
PassResult passWith(ViewerState& state, SDL_Event event);
PassResult press(ViewerState& state, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0);
PassResult release(ViewerState& state, SDL_Keycode sym, Uint16 mod = KMOD_NONE);
// Press then release with the same modifiers; returns the release's result.
PassResult tap(ViewerState& state, SDL_Keycode sym, Uint16 mod = KMOD_NONE);

// One step of a key sequence: a press, a release, or a press and release, repeated `times`.
// Repeats of a press after the first carry SDL's repeat flag, as a held key's do.
enum class KeyAct { Press, Release, Tap };
struct KeyStep {
    KeyAct act;
    SDL_Keycode key;
    Uint16 mod;
    int times;
};
inline KeyStep Press(SDL_Keycode key, Uint16 mod = KMOD_NONE, int times = 1) {
    return {KeyAct::Press, key, mod, times};
}
inline KeyStep Release(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    return {KeyAct::Release, key, mod, 1};
}
inline KeyStep Tap(SDL_Keycode key, Uint16 mod = KMOD_NONE, int times = 1) {
    return {KeyAct::Tap, key, mod, times};
}
// Runs the steps through the event loop; every pass must go on (no stop, no reload).
void runKeySteps(ViewerState& state, const std::vector<KeyStep>& steps);

std::string titleOf(SDL_Window* window);
SDL_Point windowSize(SDL_Window* window);

// An image as 0xRRGGBB values, row-major.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<Uint32> pixels;
    Uint32& at(int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; }
    Uint32 at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

Image blankImage(int w, int h);

// What the Mode viewer should show in a view, from the fixture and the expected selection and
// CLUT position.
Image referenceModeView(const std::vector<Uint8>& vram, ViewMode view, bool useClut,
                        bool grayReversed, const WordRect& selection, int clutX, int clutY);

// What a window shows: its current surface read as 0xRRGGBB, through its own format and pitch.
Image readWindow(SDL_Window* window);
// The w x h pixels of an image from (x, y) on.
Image cropImage(const Image& image, int x, int y, int w, int h);
// Any surface read so (an empty image for none).
Image readSurface(const SDL_Surface* surface);

// Fails with the size, the number of differing pixels and the first few of them.
void expectSameImage(const Image& actual, const Image& expected, const std::string& what);

// Both windows against the references for the expected view, flags, selection and CLUT
// position: the Mode viewer's view, and the overview with the selection's frame and, with
// useClut, the CLUT line of the view's width. Where both pictures share one window, each part
// of it so, and black everywhere else. `when`, if any, ends each message.
void expectWindowsShowReference(const ViewerState& state, const std::vector<Uint8>& vram,
                                ViewMode view, bool useClut, bool grayReversed,
                                const WordRect& selection, int clutX, int clutY,
                                const std::string& when = "");

// Reference colours of the marks (the others come from colour_model.h).
constexpr Uint32 kCyan = 0x00FFFF;
constexpr Uint32 kMagenta = 0xFF00FF;

// Reference views computed from the fixture's bytes.
Image referenceWhole15(const std::vector<Uint8>& vram);
Image referenceRgb24(const std::vector<Uint8>& vram);
// Palette of an indexed view: 16 or 256 entries.
std::vector<Uint32> referencePalette(const std::vector<Uint8>& vram, bool eightBit, bool useClut,
                                     bool grayReversed, int clutX, int clutY);
Image referenceIndexed(const std::vector<Uint8>& vram, bool eightBit, const WordRect& selection,
                       const std::vector<Uint32>& palette);
// The overview: the image, the selection's one-pixel frame, and the CLUT line of clutLength
// words at (clutX, clutY) when clutLength > 0.
Image referenceOverview(const std::vector<Uint8>& vram, const WordRect& selection, int clutX,
                        int clutY, int clutLength);

// The offset text of a position, "%05X" of (y * 1024 + x) * 2.
std::string offsetText(int x, int y);

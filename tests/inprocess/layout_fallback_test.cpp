// The bindings that fall back to their US keys, through the running viewer's handlers: the
// events a Cyrillic layout sends, with Ctrl and Shift, and the keymap read again when SDL says
// it changed.
#include "viewer_harness.h"

namespace {

const SDL_Rect kInitial = {384, 192, 256, 128};

LayoutCharacters cyrillic() {
    LayoutCharacters layout;
    layout.w = layout.a = layout.s = layout.d = layout.backquote = false;
    return layout;
}

// A press and a release of the key at this scancode typing this code.
void tapAt(ViewerState& s, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    ASSERT_EQ(passWith(s, keyEventAt(SDL_KEYDOWN, sym, scancode, mod)), PassResult::Continue);
    ASSERT_EQ(passWith(s, keyEventAt(SDL_KEYUP, sym, scancode, mod)), PassResult::Continue);
}

class LayoutFallbackTest : public ViewerTest {
protected:
    ::testing::AssertionResult start() { return startOnDump(makeNoiseVram(86)); }
};

TEST_F(LayoutFallbackTest, CyrillicKeysAtTheUsPositionsWithCtrlAndShift) {
    struct Case {
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        SDL_Rect selection;
    };
    const Case cases[] = {
        {"tse is W", 0x446, SDL_SCANCODE_W, KMOD_NONE, {384, 184, 256, 128}},
        {"Ctrl tse moves one", 0x446, SDL_SCANCODE_W, KMOD_LCTRL, {384, 191, 256, 128}},
        {"Shift tse shortens", 0x446, SDL_SCANCODE_W, KMOD_LSHIFT, {384, 192, 256, 120}},
        {"ef is A", 0x444, SDL_SCANCODE_A, KMOD_NONE, {376, 192, 256, 128}},
        {"Ctrl ef moves one", 0x444, SDL_SCANCODE_A, KMOD_RCTRL, {383, 192, 256, 128}},
        {"yeru is S", 0x44B, SDL_SCANCODE_S, KMOD_NONE, {384, 200, 256, 128}},
        {"Ctrl Shift yeru makes it taller by 8", 0x44B, SDL_SCANCODE_S, KMOD_LCTRL | KMOD_LSHIFT,
         {384, 192, 256, 136}},
        {"ve is D", 0x432, SDL_SCANCODE_D, KMOD_NONE, {392, 192, 256, 128}},
        {"Shift ve widens", 0x432, SDL_SCANCODE_D, KMOD_RSHIFT, {384, 192, 264, 128}},
        {"ya at the US Z is nothing", 0x44F, SDL_SCANCODE_Z, KMOD_NONE, kInitial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        ViewerState& s = viewer;
        s.layoutCharacters = cyrillic();
        tapAt(s, c.sym, c.scancode, c.mod);
        EXPECT_EQ(s.view.selection.x, c.selection.x);
        EXPECT_EQ(s.view.selection.y, c.selection.y);
        EXPECT_EQ(s.view.selection.w, c.selection.w);
        EXPECT_EQ(s.view.selection.h, c.selection.h);
    }
}

// The key left of 1 reverses the ramp on the press and rewrites the titles then, as Backquote.
TEST_F(LayoutFallbackTest, KeyLeftOfOneIsBackquote) {
    ASSERT_TRUE(start());
    ViewerState& s = viewer;
    s.layoutCharacters = cyrillic();
    tap(s, SDLK_1);
    ASSERT_EQ(passWith(s, keyEventAt(SDL_KEYDOWN, 0x451, SDL_SCANCODE_GRAVE, KMOD_NONE)),
              PassResult::Continue);
    EXPECT_TRUE(s.view.grayReversed);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), "4 BPP mode grayscale reversed ");
}

// SDL_KEYMAPCHANGED reads the layout again: here SDL's own keymap, which types every bound
// character, so the US positions are no longer taken for them.
TEST_F(LayoutFallbackTest, KeymapChangeReadsTheLayoutAgain) {
    ASSERT_TRUE(start());
    ViewerState& s = viewer;
    s.layoutCharacters = cyrillic();
    tapAt(s, 0x446, SDL_SCANCODE_W);
    EXPECT_EQ(s.view.selection.y, 184);

    SDL_Event changed;
    SDL_zero(changed);
    changed.type = SDL_KEYMAPCHANGED;
    ASSERT_EQ(passWith(s, changed), PassResult::Continue);
    EXPECT_TRUE(s.layoutCharacters.w && s.layoutCharacters.a && s.layoutCharacters.s &&
                s.layoutCharacters.d && s.layoutCharacters.backquote);
    tapAt(s, 0x446, SDL_SCANCODE_W);
    EXPECT_EQ(s.view.selection.y, 184) << "the US W key still moved the selection";
    tap(s, SDLK_w);
    EXPECT_EQ(s.view.selection.y, 176);
}

}  // namespace

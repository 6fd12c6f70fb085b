// The input bindings on the running viewer: key sequences with their modifiers, the state and
// both titles they leave, what both windows show then, and the pointer readout.
#include "viewer_harness.h"

namespace {

// Position and size in VRAM words and rows: the selection a fresh start has. Every case below
// counts from it, so one tap of D with step 8 gives x = 384 + 8 = 392.
const WordRect kInitial = {384, 192, 256, 128};
// The title for kInitial. The offset is in bytes, with 2 bytes to a word and 2048 to a row: 192 *
// 2048 + 384 * 2 = 393984 = 0x60300. The space at the end belongs to the title, and the CLUT part
// is joined straight after it.
const char kInitialTitle[] = "(X:384, Y:192, Offset:0x60300) [W:256, H:128] ";

// One key sequence and the whole state it must leave. Each case starts from a freshly opened
// viewer, so the sequence has to contain everything that leads to its view, marker and selection.
struct BindingCase {
    const char* name;
    // Run in order. Press with a count stands for a held key and sends no release, while Tap also
    // releases. Counts at a limit overshoot on purpose: 60 presses of A ask for 480 words to the
    // left, but only 384 are there, so x must end at 0, and the extra tap must not move it
    // further.
    std::vector<KeyStep> steps;
    WordRect selection;
    // The expected marker, checked in views without a CLUT too, because the marker outlives the
    // view that placed it. For example, 9 pressed from the 8 BPP CLUT view leaves it at x = 256,
    // where Shift+2 had aligned it from 384.
    int clutX, clutY;
    ViewMode view;
    bool useClut;
    // The stored flag, not what is seen. In a CLUT view it may be true while picture and title
    // show nothing of it; it comes to light on the return to grayscale.
    bool grayReversed;
    // Client size of the Mode viewer. The indexed views show the selection alone: 256 words give
    // 1024 pixels at 4 BPP and 512 at 8 BPP, 128 rows tall. The other two show all of VRAM: 1024
    // by 512 at 15 BPP, and 682 by 512 at 24 BPP, since 1024 * 2 / 3 is 682 whole pixels.
    int modeWidth, modeHeight;
    // Compared as whole strings, trailing spaces included. A sequence that ends on a held key
    // expects the titles from before that press, because moving does not rewrite them.
    std::string overviewTitle;
    std::string modeTitle;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BindingCase. Without it a failure would print the parameter as raw bytes instead of its name.
void PrintTo(const BindingCase& c, std::ostream* out) { *out << c.name; }

// ViewerTest brings the viewer and the key helpers, and WithParamInterface adds GetParam(), so
// that the table can run through one test body.
class KeyBindingTest : public ViewerTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(KeyBindingTest, SequenceLeavesStateTitlesAndPictures) {
    const BindingCase& c = GetParam();
    const std::vector<Uint8> image = makeNoiseVram(81);
    // A fatal check, because everything after it uses the windows that the start creates.
    ASSERT_TRUE(startOnDump(image));
    ViewerState& s = viewer;
    runKeySteps(s, c.steps);

    EXPECT_EQ(s.view.selection.x, c.selection.x);
    EXPECT_EQ(s.view.selection.y, c.selection.y);
    EXPECT_EQ(s.view.selection.w, c.selection.w);
    EXPECT_EQ(s.view.selection.h, c.selection.h);
    EXPECT_EQ(s.view.clutMarker.x, c.clutX);
    EXPECT_EQ(s.view.clutMarker.y, c.clutY);
    EXPECT_EQ(s.view.viewMode, c.view);
    EXPECT_EQ(s.view.useClut, c.useClut);
    EXPECT_EQ(s.view.grayReversed, c.grayReversed);
    // Asked of the window itself, so a view switch that changes only the state but forgets the
    // resize fails here.
    SDL_Point size = windowSize(s.screens.modeWindow.get());
    EXPECT_EQ(size.x, c.modeWidth);
    EXPECT_EQ(size.y, c.modeHeight);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), c.overviewTitle);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), c.modeTitle);
    // The reference is built from the values in the case and not from s.view. If it came from the
    // viewer's state, a wrong state drawn faithfully would pass.
    expectWindowsShowReference(s, image, c.view, c.useClut, c.grayReversed, c.selection, c.clutX,
                               c.clutY);
    teardownViewer(s);
}

// Appends without a separator, since the overview title already ends in a space: "... H:128] " +
// "CLUT(X:384, ...".
std::string withClut(const std::string& overview, const char* clut) { return overview + clut; }

// Titles pad X, Y, W and H to three digits and the offset to five hex digits, so x = 0 reads X:000
// and width 64 reads W:064, while 1008 takes four digits. To add a case, work out the offset as y
// * 2048 + x * 2: (385, 192) gives 393986 = 0x60302. The name of the case becomes the name of the
// test, so it must be unique and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBindingTest,
    ::testing::Values(
        // Moving and resizing the selection: Ctrl alone makes the step 1, Shift resizes by 8.
        BindingCase{"ctrl_d_moves_one", {Tap(SDLK_d, KMOD_LCTRL)}, {385, 192, 256, 128}, 384, 192,
                    ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:385, Y:192, Offset:0x60302) [W:256, H:128] ", "15 BPP mode "},
        BindingCase{"right_ctrl_with_alt_d_moves_one", {Tap(SDLK_d, KMOD_RCTRL | KMOD_LALT)},
                    {385, 192, 256, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:385, Y:192, Offset:0x60302) [W:256, H:128] ", "15 BPP mode "},
        BindingCase{"shift_d_widens_eight", {Tap(SDLK_d, KMOD_LSHIFT)}, {384, 192, 264, 128}, 384,
                    192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:384, Y:192, Offset:0x60300) [W:264, H:128] ", "15 BPP mode "},
        BindingCase{"ctrl_shift_d_widens_eight", {Tap(SDLK_d, KMOD_LCTRL | KMOD_RSHIFT)},
                    {384, 192, 264, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:384, Y:192, Offset:0x60300) [W:264, H:128] ", "15 BPP mode "},
        BindingCase{"d_moves_eight", {Tap(SDLK_d)}, {392, 192, 256, 128}, 384, 192,
                    ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:392, Y:192, Offset:0x60310) [W:256, H:128] ", "15 BPP mode "},
        BindingCase{"caps_and_num_lock_are_no_modifiers", {Tap(SDLK_d, KMOD_CAPS | KMOD_NUM)},
                    {392, 192, 256, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:392, Y:192, Offset:0x60310) [W:256, H:128] ", "15 BPP mode "},
        // A held key moves on every repeat; the titles wait for the release.
        BindingCase{"held_d_moves_on_each_repeat", {Press(SDLK_d, KMOD_NONE, 3)},
                    {408, 192, 256, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "VRAM overview", "Mode viewer"},
        BindingCase{"held_d_titles_on_release", {Press(SDLK_d, KMOD_NONE, 3), Release(SDLK_d)},
                    {408, 192, 256, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:408, Y:192, Offset:0x60330) [W:256, H:128] ", "15 BPP mode "},
        BindingCase{"a_stops_at_the_left_edge", {Press(SDLK_a, KMOD_NONE, 60), Tap(SDLK_a)},
                    {0, 192, 256, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:000, Y:192, Offset:0x60000) [W:256, H:128] ", "15 BPP mode "},
        BindingCase{"shift_d_stops_at_384", {Press(SDLK_d, KMOD_LSHIFT, 20), Tap(SDLK_d, KMOD_LSHIFT)},
                    {384, 192, 384, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:384, Y:192, Offset:0x60300) [W:384, H:128] ", "15 BPP mode "},
        BindingCase{"shift_a_stops_at_64", {Press(SDLK_a, KMOD_LSHIFT, 30), Tap(SDLK_a, KMOD_LSHIFT)},
                    {384, 192, 64, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:384, Y:192, Offset:0x60300) [W:064, H:128] ", "15 BPP mode "},
        // With Shift the step stays 8 even with Ctrl, and so does the minimum width of 8 steps.
        BindingCase{"ctrl_shift_a_stops_at_64",
                    {Press(SDLK_a, KMOD_LSHIFT, 30), Tap(SDLK_a, KMOD_LCTRL | KMOD_LSHIFT)},
                    {384, 192, 64, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:384, Y:192, Offset:0x60300) [W:064, H:128] ", "15 BPP mode "},

        // The CLUT marker: Up and Down by the step, Left and Right by the view's CLUT width.
        BindingCase{"ctrl_up_moves_the_marker_one", {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_UP, KMOD_LCTRL)},
                    kInitial, 384, 191, ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:384, Y:191, Offset:0x5FB00)"), "4 BPP mode CLUT "},
        BindingCase{"up_moves_the_marker_eight", {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_UP)},
                    kInitial, 384, 184, ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:384, Y:184, Offset:0x5C300)"), "4 BPP mode CLUT "},
        BindingCase{"ctrl_right_moves_the_marker_sixteen_in_4bpp",
                    {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_RIGHT, KMOD_LCTRL)}, kInitial, 400, 192,
                    ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:400, Y:192, Offset:0x60320)"), "4 BPP mode CLUT "},
        BindingCase{"ctrl_left_moves_the_marker_sixteen_in_4bpp",
                    {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_LEFT, KMOD_RCTRL)}, kInitial, 368, 192,
                    ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:368, Y:192, Offset:0x602E0)"), "4 BPP mode CLUT "},
        BindingCase{"right_and_left_move_the_marker_256_in_8bpp",
                    {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_RIGHT, KMOD_NONE, 2), Tap(SDLK_LEFT)},
                    kInitial, 512, 192, ViewMode::Bpp8, true, false, 512, 128,
                    withClut(kInitialTitle, "CLUT(X:512, Y:192, Offset:0x60400)"), "8 BPP mode CLUT "},
        BindingCase{"marker_reaches_1024_before_any_palette",
                    {Press(SDLK_RIGHT, KMOD_NONE, 50), Tap(SDLK_RIGHT)}, kInitial, 1024, 192,
                    ViewMode::Bpp15, false, false, 1024, 512, kInitialTitle, "15 BPP mode "},
        BindingCase{"shift_1_then_brings_it_to_1008",
                    {Press(SDLK_RIGHT, KMOD_NONE, 50), Tap(SDLK_1, KMOD_LSHIFT)}, kInitial, 1008,
                    192, ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:1008, Y:192, Offset:0x607E0)"), "4 BPP mode CLUT "},

        // Switching views on release.
        BindingCase{"shift_2_released_at_the_start", {Tap(SDLK_2, KMOD_LSHIFT)}, kInitial, 256, 192,
                    ViewMode::Bpp8, true, false, 512, 128,
                    withClut(kInitialTitle, "CLUT(X:256, Y:192, Offset:0x60200)"), "8 BPP mode CLUT "},
        BindingCase{"shift_2_from_a_4bpp_marker_at_1008",
                    {Tap(SDLK_1, KMOD_LSHIFT), Press(SDLK_RIGHT, KMOD_NONE, 50), Tap(SDLK_2, KMOD_LSHIFT)},
                    kInitial, 768, 192, ViewMode::Bpp8, true, false, 512, 128,
                    withClut(kInitialTitle, "CLUT(X:768, Y:192, Offset:0x60600)"), "8 BPP mode CLUT "},
        BindingCase{"one_without_shift_turns_the_clut_into_grayscale",
                    {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_1)}, kInitial, 384, 192, ViewMode::Bpp4,
                    false, false, 1024, 128, kInitialTitle, "4 BPP mode grayscale "},
        BindingCase{"shift_1_turns_grayscale_into_the_clut", {Tap(SDLK_1), Tap(SDLK_1, KMOD_RSHIFT)},
                    kInitial, 384, 192, ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:384, Y:192, Offset:0x60300)"), "4 BPP mode CLUT "},
        // The marker on a switch: aligned to the new view's CLUT width and kept whole in its
        // row by the new view's palette size, whatever palette (or none) came before.
        BindingCase{"shift_2_from_a_4bpp_clut",
                    {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_RIGHT), Press(SDLK_DOWN, KMOD_LCTRL, 8),
                     Tap(SDLK_2, KMOD_LSHIFT)},
                    kInitial, 256, 200, ViewMode::Bpp8, true, false, 512, 128,
                    withClut(kInitialTitle, "CLUT(X:256, Y:200, Offset:0x64200)"), "8 BPP mode CLUT "},
        BindingCase{"shift_1_from_an_8bpp_clut",
                    {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_RIGHT), Press(SDLK_UP, KMOD_NONE, 11),
                     Press(SDLK_UP, KMOD_LCTRL, 4), Tap(SDLK_1, KMOD_LSHIFT)},
                    kInitial, 512, 100, ViewMode::Bpp4, true, false, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:512, Y:100, Offset:0x32400)"), "4 BPP mode CLUT "},
        BindingCase{"one_from_an_8bpp_clut_at_768_to_grayscale",
                    {Tap(SDLK_2, KMOD_LSHIFT), Press(SDLK_RIGHT, KMOD_NONE, 3),
                     Press(SDLK_UP, KMOD_NONE, 11), Press(SDLK_UP, KMOD_LCTRL, 4), Tap(SDLK_1)},
                    kInitial, 768, 100, ViewMode::Bpp4, false, false, 1024, 128, kInitialTitle,
                    "4 BPP mode grayscale "},
        BindingCase{"nine_from_an_8bpp_clut",
                    {Tap(SDLK_2, KMOD_LSHIFT), Press(SDLK_UP, KMOD_NONE, 11),
                     Press(SDLK_UP, KMOD_LCTRL, 4), Tap(SDLK_9)},
                    kInitial, 256, 100, ViewMode::Bpp15, false, false, 1024, 512, kInitialTitle,
                    "15 BPP mode "},
        BindingCase{"zero_from_a_4bpp_clut_at_the_top_right",
                    {Tap(SDLK_1, KMOD_LSHIFT), Press(SDLK_RIGHT, KMOD_NONE, 50),
                     Press(SDLK_UP, KMOD_NONE, 30), Tap(SDLK_0)},
                    kInitial, 1008, 0, ViewMode::Bpp24, false, false, 682, 512, kInitialTitle,
                    "24 BPP (MDEC) mode "},
        BindingCase{"shift_2_on_the_8bpp_grayscale", {Tap(SDLK_2), Tap(SDLK_2, KMOD_LSHIFT)},
                    kInitial, 256, 192, ViewMode::Bpp8, true, false, 512, 128,
                    withClut(kInitialTitle, "CLUT(X:256, Y:192, Offset:0x60200)"), "8 BPP mode CLUT "},
        // Before any palette the marker reaches 1024 on the last row; the 8 BPP palette must
        // then be read from 768, not past the end of VRAM.
        BindingCase{"shift_2_before_any_palette_at_the_last_row",
                    {Press(SDLK_RIGHT, KMOD_NONE, 50), Press(SDLK_DOWN, KMOD_NONE, 70),
                     Tap(SDLK_2, KMOD_LSHIFT)},
                    kInitial, 768, 511, ViewMode::Bpp8, true, false, 512, 128,
                    withClut(kInitialTitle, "CLUT(X:768, Y:511, Offset:0xFFE00)"), "8 BPP mode CLUT "},
        // Out of the 8 BPP view the palette is still 256 words long, so the marker stops at 768.
        BindingCase{"right_after_leaving_8bpp_stops_at_768",
                    {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_9), Press(SDLK_RIGHT, KMOD_NONE, 50),
                     Tap(SDLK_RIGHT)},
                    kInitial, 768, 192, ViewMode::Bpp15, false, false, 1024, 512, kInitialTitle,
                    "15 BPP mode "},
        BindingCase{"zero_again_in_24bpp", {Tap(SDLK_0), Tap(SDLK_0)}, kInitial, 384, 192,
                    ViewMode::Bpp24, false, false, 682, 512, kInitialTitle, "24 BPP (MDEC) mode "},
        // Leaving a CLUT view puts clutStep back to 16 at once.
        BindingCase{"nine_from_8bpp_clut_then_right_moves_sixteen",
                    {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_9), Tap(SDLK_RIGHT)}, kInitial, 272, 192,
                    ViewMode::Bpp15, false, false, 1024, 512, kInitialTitle, "15 BPP mode "},
        BindingCase{"zero_from_8bpp_clut_then_right_moves_sixteen",
                    {Tap(SDLK_2, KMOD_LSHIFT), Tap(SDLK_0), Tap(SDLK_RIGHT)}, kInitial, 272, 192,
                    ViewMode::Bpp24, false, false, 682, 512, kInitialTitle, "24 BPP (MDEC) mode "},
        BindingCase{"shift_alone_in_4bpp", {Tap(SDLK_1), Press(SDLK_LSHIFT, KMOD_LSHIFT), Release(SDLK_LSHIFT)},
                    kInitial, 384, 192, ViewMode::Bpp4, false, false, 1024, 128, kInitialTitle,
                    "4 BPP mode grayscale "},
        // The keypad's Enter and digits have no binding: the press runs the tail, the release
        // only rewrites the titles.
        BindingCase{"keypad_keys_are_unbound",
                    {Press(SDLK_d, KMOD_LCTRL), Tap(SDLK_KP_1, KMOD_LSHIFT), Tap(SDLK_KP_2),
                     Tap(SDLK_KP_0), Tap(SDLK_KP_9), Tap(SDLK_KP_ENTER)},
                    {385, 192, 256, 128}, 384, 192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:385, Y:192, Offset:0x60302) [W:256, H:128] ", "15 BPP mode "},

        // Backquote: flips the ramp in the indexed views only, and rewrites the titles on the press.
        BindingCase{"backquote_press_in_a_clut_view_keeps_the_clut",
                    {Tap(SDLK_1, KMOD_LSHIFT), Press(SDLK_d, KMOD_LCTRL), Press(SDLK_BACKQUOTE)},
                    {385, 192, 256, 128}, 384, 192, ViewMode::Bpp4, true, true, 1024, 128,
                    "(X:385, Y:192, Offset:0x60302) [W:256, H:128] CLUT(X:384, Y:192, Offset:0x60300)",
                    "4 BPP mode CLUT "},
        BindingCase{"reversal_shows_once_back_in_grayscale",
                    {Tap(SDLK_1, KMOD_LSHIFT), Tap(SDLK_BACKQUOTE), Tap(SDLK_1)}, kInitial, 384, 192,
                    ViewMode::Bpp4, false, true, 1024, 128, kInitialTitle,
                    "4 BPP mode grayscale reversed "},
        BindingCase{"clut_title_has_no_reversed", {Tap(SDLK_1), Tap(SDLK_BACKQUOTE), Tap(SDLK_1, KMOD_LSHIFT)},
                    kInitial, 384, 192, ViewMode::Bpp4, true, true, 1024, 128,
                    withClut(kInitialTitle, "CLUT(X:384, Y:192, Offset:0x60300)"), "4 BPP mode CLUT "},
        BindingCase{"backquote_twice_in_8bpp", {Tap(SDLK_2), Tap(SDLK_BACKQUOTE, KMOD_NONE, 2)},
                    kInitial, 256, 192, ViewMode::Bpp8, false, false, 512, 128, kInitialTitle,
                    "8 BPP mode grayscale "},
        BindingCase{"backquote_press_in_15bpp_leaves_the_flag",
                    {Press(SDLK_d, KMOD_LCTRL), Press(SDLK_BACKQUOTE)}, {385, 192, 256, 128}, 384,
                    192, ViewMode::Bpp15, false, false, 1024, 512,
                    "(X:385, Y:192, Offset:0x60302) [W:256, H:128] ", "15 BPP mode "},
        BindingCase{"backquote_in_24bpp_leaves_the_flag", {Tap(SDLK_0), Tap(SDLK_BACKQUOTE)},
                    kInitial, 384, 192, ViewMode::Bpp24, false, false, 682, 512, kInitialTitle,
                    "24 BPP (MDEC) mode "}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

// For checks the table cannot express: what holds between a press and its release, which surface
// is in use, and what a pass returns.
class BindingsTest : public ViewerTest {};

// The 0 and 9 releases from a CLUT view take the magenta line off the overview at once.
TEST_F(BindingsTest, LeavingAClutViewErasesItsLineAtOnce) {
    const std::vector<Uint8> image = makeNoiseVram(82);
    // Both keys lead out of the CLUT view, each from its own fresh start, so the second round
    // cannot profit from a line that the first one erased.
    for (SDL_Keycode key : {SDLK_9, SDLK_0}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        ASSERT_TRUE(startOnDump(image));
        ViewerState& s = viewer;
        // Shift+2 aligns the marker from 384 down to 256, the next lower multiple of 256, and its
        // palette is 256 words long. Hence the reference line starts at (256, 192) and has length
        // 256.
        tap(s, SDLK_2, KMOD_LSHIFT);
        expectSameImage(readWindow(s.screens.overviewWindow.get()),
                        referenceOverview(image, kInitial, 256, 192, 256),
                        "overview in the 8 BPP CLUT view");
        // A release without a press before it. A press redraws the overlay as well and could hide
        // a release handler that leaves the line standing.
        release(s, key);
        EXPECT_FALSE(s.view.useClut);
        // The step for Left and Right has to go back together with the flag. Left at 256, the next
        // Right would jump from 256 to 512 instead of 272.
        EXPECT_EQ(clutStepOf(s.view), 16);
        // A length of 0 asks the reference for no line at all, so the marker position passed with
        // it does not matter.
        expectSameImage(readWindow(s.screens.overviewWindow.get()),
                        referenceOverview(image, kInitial, 0, 0, 0), "overview after the release");
        // Inside the loop, because the next round calls startOnDump on the same viewer object
        // again.
        teardownViewer(s);
    }
}

// Releasing the key of the whole-image view already shown neither resizes nor copies: a mark
// put into the window's surface survives, and the surface is the same one.
TEST_F(BindingsTest, ReleasingTheShownWholeImageViewOnlyRewritesTitles) {
    const std::vector<Uint8> image = makeNoiseVram(83);
    for (SDL_Keycode key : {SDLK_9, SDLK_0}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        ASSERT_TRUE(startOnDump(image));
        ViewerState& s = viewer;
        // Brings up the view whose key is released once more below. For 9 this is the view the
        // viewer starts in.
        tap(s, key);
        // SDL owns this surface and replaces it when the window changes size, so an unchanged
        // pointer later on tells that no resize came between.
        SDL_Surface* shown = SDL_GetWindowSurface(s.screens.modeWindow.get());
        ASSERT_NE(shown, nullptr);
        // The viewer keeps the pointer as well. If the two differed here, the mark below would go
        // into a surface the viewer does not draw to, and the test would prove nothing.
        ASSERT_EQ(shown, s.screens.modeSurface);
        const SDL_Point before = windowSize(s.screens.modeWindow.get());
        SDL_Rect mark = {10, 10, 4, 4};
        // Written to the surface only, behind the viewer's back. The mark covers pixels 10 to 13
        // both ways, so (11, 11), read below, lies inside it and keeps its colour only if no image
        // is copied over it.
        SDL_FillRect(shown, &mark, SDL_MapRGB(shown->format, 1, 2, 3));
        // The tap has already set the right title, so without this a release that did nothing
        // would pass the title check too.
        SDL_SetWindowTitle(s.screens.modeWindow.get(), "stale");
        // The second release of the same key, now with its view already on screen.
        release(s, key);
        EXPECT_EQ(SDL_GetWindowSurface(s.screens.modeWindow.get()), shown);
        EXPECT_EQ(readWindow(s.screens.modeWindow.get()).at(11, 11), rgb(1, 2, 3))
            << "the view was copied again";
        EXPECT_EQ(windowSize(s.screens.modeWindow.get()).x, before.x);
        EXPECT_EQ(titleOf(s.screens.modeWindow.get()),
                  key == SDLK_9 ? "15 BPP mode " : "24 BPP (MDEC) mode ");
        teardownViewer(s);
    }
}

// A press with Shift in an indexed view remakes its surface (a fresh palette shows it); a press
// with Ctrl alone keeps it.
TEST_F(BindingsTest, ShiftAloneRemakesTheIndexedSurfaceCtrlAloneKeepsIt) {
    const std::vector<Uint8> image = makeNoiseVram(84);
    ASSERT_TRUE(startOnDump(image));
    ViewerState& s = viewer;
    tap(s, SDLK_1);
    // A mark in the palette. It is lost when the surface is made anew with a fresh palette, and it
    // stays when the surface is merely drawn again.
    const SDL_Color scribble = {1, 2, 3, 255};
    // SDL returns 0 only if the whole range fits, so this also proves that the palette has an
    // entry 200, which the checks below read directly.
    ASSERT_EQ(SDL_SetPaletteColors(s.screens.index4Surface->format->palette, &scribble, 200, 1), 0);

    // The modifier key itself is pressed, with no letter. That is enough to change the step, since
    // the step follows the modifiers of each press.
    press(s, SDLK_LCTRL, KMOD_LCTRL);
    EXPECT_EQ(s.view.moveStep, 1);
    EXPECT_EQ(s.screens.index4Surface->format->palette->colors[200].r, 1) << "remade without Shift";

    // With Shift held the step is 8 again. The surface is reached through s.screens each time from
    // here on; a pointer kept from before the press could refer to the surface that was replaced.
    press(s, SDLK_LSHIFT, KMOD_LSHIFT);
    EXPECT_EQ(s.view.moveStep, 8);
    EXPECT_NE(s.screens.index4Surface->format->palette->colors[200].r, 1) << "not remade";
    // The remade surface must have the size of the selection: 256 words * 4 pixels = 1024, by 128
    // rows.
    EXPECT_EQ(s.screens.index4Surface->w, 1024);
    EXPECT_EQ(s.screens.index4Surface->h, 128);
    // The picture must be right after the remake as well. The two zeros stand for the marker,
    // which a grayscale view does not use.
    expectSameImage(readWindow(s.screens.modeWindow.get()),
                    referenceModeView(image, ViewMode::Bpp4, false, false, kInitial, 0, 0),
                    "Mode viewer");
    teardownViewer(s);
}

// Run once in a whole-image view and once in an indexed one, so that leaving does not depend on
// the view.
TEST_F(BindingsTest, EscapeEndsTheLoopOnThePress) {
    for (SDL_Keycode view : {SDLK_9, SDLK_1}) {
        SCOPED_TRACE(SDL_GetKeyName(view));
        ASSERT_TRUE(startOnDump(makeNoiseVram(85)));
        ViewerState& s = viewer;
        tap(s, view);
        // The pass that takes the press still ends normally with Continue and only clears running;
        // Stop comes from the pass after it. Shift is held to show that a modifier does not keep
        // Escape from working.
        EXPECT_EQ(press(s, SDLK_ESCAPE, KMOD_LSHIFT), PassResult::Continue);
        ASSERT_FALSE(s.running);
        // The next pass ends without waiting: the queued release is never taken.
        pushEvent(keyEvent(SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE));
        EXPECT_EQ(runEventPass(s), PassResult::Stop);
        SDL_Event left;
        // SDL_PEEKEVENT looks without removing, so a count of 1 means the release is still queued
        // and the stopped pass took nothing.
        EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP), 1);
        // Entered with running already false, the loop has to return its exit code straight away.
        EXPECT_EQ(runUntilExit(s), 0);
        teardownViewer(s);
    }
}

// Enter's press runs only the tail (step, overlay, indexed view) and leaves the titles; its
// release asks for the reload and does nothing else.
TEST_F(BindingsTest, EnterPressOnlyRedrawsItsReleaseReloads) {
    const std::vector<Uint8> image = makeNoiseVram(86);
    ASSERT_TRUE(startOnDump(image));
    ViewerState& s = viewer;
    // The release half of the tap writes both titles, with the selection still at x = 384.
    tap(s, SDLK_1, KMOD_LSHIFT);
    // A press alone moves the selection to 385 and sets the step to 1.
    press(s, SDLK_d, KMOD_LCTRL);  // titles now behind the selection
    const std::string overviewTitle = titleOf(s.screens.overviewWindow.get()),
                      modeTitle = titleOf(s.screens.modeWindow.get());
    // Makes sure the title really lags: it says 384 while the selection is at 385. Any rewrite in
    // the steps below would therefore change the text and be noticed.
    ASSERT_EQ(overviewTitle, withClut(kInitialTitle, "CLUT(X:384, Y:192, Offset:0x60300)"));

    EXPECT_EQ(press(s, SDLK_RETURN), PassResult::Continue);
    // Back from 1, because Enter is pressed without Ctrl and each press sets the step from its own
    // modifiers.
    EXPECT_EQ(s.view.moveStep, 8);
    EXPECT_EQ(s.view.selection.x, 385);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), overviewTitle);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), modeTitle);
    // The selection after Ctrl+D. The picture follows it even though the titles do not.
    const WordRect moved = {385, 192, 256, 128};
    expectSameImage(readWindow(s.screens.modeWindow.get()),
                    referenceModeView(image, ViewMode::Bpp4, true, false, moved, 384, 192),
                    "Mode viewer after the press");

    // The release only returns the request; the file is read by the explicit reloadDump call
    // below. That is why the titles can be checked between the two.
    EXPECT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), overviewTitle);
    ASSERT_TRUE(reloadDump(s)) << s.failure;
    // A reload keeps the old titles too, still behind the selection, and leaves the selection
    // itself where it was.
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), overviewTitle);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), modeTitle);
    EXPECT_EQ(s.view.selection.x, 385);
    teardownViewer(s);
}

// Every key of the bindings, switches among them, in a fixed pseudo-random order through the
// real handlers, checked after each: the overview is always the image plus the current marks,
// and the selection and the marker stay within the limits the keys documentation gives (64 to
// 384 words wide, 64 to 504 rows tall at step 8, inside VRAM; the marker on a multiple of its
// CLUT width, its run of words inside its row).
TEST_F(BindingsTest, LongRunOfKeysKeepsTheOverviewExact) {
    // Press leaves the key held as far as the viewer knows, while Tap also runs the release, which
    // is where a view switch happens.
    struct Key {
        KeyAct act;
        SDL_Keycode sym;
        Uint16 mod;
    };
    // Escape and Enter are left out, since they would end the run or ask for a reload. Shift never
    // comes with Ctrl here. Right without modifiers is listed twice and so comes up twice as
    // often, which drives the marker towards its right limit.
    const Key keys[] = {
        {KeyAct::Press, SDLK_d, KMOD_NONE},       {KeyAct::Press, SDLK_a, KMOD_NONE},
        {KeyAct::Press, SDLK_d, KMOD_LCTRL},      {KeyAct::Press, SDLK_w, KMOD_LCTRL},
        {KeyAct::Press, SDLK_s, KMOD_NONE},       {KeyAct::Press, SDLK_w, KMOD_NONE},
        {KeyAct::Press, SDLK_d, KMOD_LSHIFT},     {KeyAct::Press, SDLK_a, KMOD_LSHIFT},
        {KeyAct::Press, SDLK_s, KMOD_LSHIFT},     {KeyAct::Press, SDLK_w, KMOD_LSHIFT},
        {KeyAct::Press, SDLK_UP, KMOD_NONE},      {KeyAct::Press, SDLK_DOWN, KMOD_LCTRL},
        {KeyAct::Press, SDLK_DOWN, KMOD_NONE},    {KeyAct::Press, SDLK_RIGHT, KMOD_NONE},
        {KeyAct::Press, SDLK_LEFT, KMOD_LCTRL},   {KeyAct::Press, SDLK_RIGHT, KMOD_NONE},
        {KeyAct::Tap, SDLK_1, KMOD_LSHIFT},       {KeyAct::Tap, SDLK_1, KMOD_NONE},
        {KeyAct::Tap, SDLK_2, KMOD_LSHIFT},       {KeyAct::Tap, SDLK_2, KMOD_NONE},
        {KeyAct::Tap, SDLK_9, KMOD_NONE},         {KeyAct::Tap, SDLK_0, KMOD_NONE},
    };
    const int keyCount = static_cast<int>(sizeof keys / sizeof keys[0]);
    const std::vector<Uint8> image = makeNoiseVram(34);
    ASSERT_TRUE(startOnDump(image));
    ViewerState& s = viewer;
    // The start value must not be 0: shifts and exclusive ors turn 0 into 0 again, and the same
    // key would be picked at every step.
    Uint32 random = 0x2545F491u;
    for (int step = 0; step < 400; ++step) {
        // A 32-bit xorshift generator. Unsigned arithmetic drops the high bits in the same way
        // everywhere, so the step number in a failure message leads to the same key on each run.
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        // The remainder is taken unsigned, so the index lies between 0 and keyCount - 1; a signed
        // value could turn out negative.
        const Key& key = keys[random % static_cast<Uint32>(keyCount)];
        // Names the step and key in any failure of this round. The step is written before
        // std::hex, so it stays decimal while the modifiers appear in hex.
        SCOPED_TRACE(testing::Message() << "step " << step << ", " << SDL_GetKeyName(key.sym)
                                        << " with modifiers 0x" << std::hex << key.mod);
        const PassResult result = key.act == KeyAct::Press ? press(s, key.sym, key.mod)
                                                           : tap(s, key.sym, key.mod);
        ASSERT_EQ(result, PassResult::Continue);
        const WordRect& r = s.view.selection;
        const ClutMarker& m = s.view.clutMarker;
        // The marker keeps the length of its last palette after the CLUT view is left, so the
        // count alone cannot tell whether a line is drawn; useClut decides.
        const bool shownLine = s.view.useClut;
        // A fatal failure inside a called function ends only that function. This wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(expectSameImage(
            readWindow(s.screens.overviewWindow.get()),
            referenceOverview(image, r, m.x, m.y, shownLine ? m.count : 0), "overview"));
        // Catches the non-fatal failures too, so the run stops at the first wrong step, before
        // later keys bury its cause.
        ASSERT_FALSE(HasFailure());
        // The width starts at 256 and changes by 8 with Shift, so it remains a multiple of 8
        // whatever order the keys come in.
        ASSERT_TRUE(r.w >= 64 && r.w <= 384 && r.w % 8 == 0) << "width " << r.w;
        ASSERT_TRUE(r.h >= 64 && r.h <= 504 && r.h % 8 == 0) << "height " << r.h;
        // Moving and widening both push against this edge. With x = 768 a width of 256 just fits,
        // 768 + 256 = 1024; one step more of either would leave VRAM.
        ASSERT_TRUE(r.x >= 0 && r.x + r.w <= 1024) << "x " << r.x << ", width " << r.w;
        ASSERT_TRUE(r.y >= 0 && r.y + r.h <= 512) << "y " << r.y << ", height " << r.h;
        // Depends on the view and not on the CLUT flag: the 8 BPP grayscale view also holds the
        // marker to multiples of 256. A marker that comes from there satisfies 16 as well.
        const int width = s.view.viewMode == ViewMode::Bpp8 ? 256 : 16;
        ASSERT_EQ(m.x % width, 0) << "marker x " << m.x;
        // The limit moves with the length of the palette. Before any palette the count is 0 and x
        // may reach 1024; with 16 words it ends at 1008, with 256 at 768.
        ASSERT_TRUE(m.x >= 0 && m.x + m.count <= 1024) << "marker x " << m.x << ", " << m.count;
        ASSERT_TRUE(m.y >= 0 && m.y <= 511) << "marker y " << m.y;
    }
}

// --- Pointer readout -------------------------------------------------------------------------

struct PointerCase {
    // Also the name of the test, so the same rules hold as for the key cases.
    const char* name;
    std::vector<KeyStep> steps;  // how the view is reached
    // Goes into SDL's global modifier state, because a mouse motion event, unlike a key event, has
    // no field for modifiers.
    Uint16 modState;
    // The table counts on 1 being the overview and 2 the Mode viewer. If the windows were created
    // in another order, these numbers would have to change too.
    Uint32 windowID;
    // Pixels in the window, not words. Signed, since positions left of or above the window are
    // among the cases.
    Sint32 x, y;
    const char* readout;  // the Mode viewer's title after the motion; null: left as it was
};

// Needed beside PointerCase for the same reason as the overload for BindingCase.
void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.name; }

// The Mode viewer's title in a view with the grayscale ramp.
const char* grayscaleTitleOf(ViewMode view) {
    // There is no default label, so a compiler can warn when ViewMode gains a value. Bpp24 leaves
    // the switch to reach the return at the end, which gives every path a value.
    switch (view) {
        case ViewMode::Bpp4: return "4 BPP mode grayscale ";
        case ViewMode::Bpp8: return "8 BPP mode grayscale ";
        case ViewMode::Bpp15: return "15 BPP mode ";
        case ViewMode::Bpp24: break;
    }
    return "24 BPP (MDEC) mode ";
}

// The same pairing of fixture and parameter as KeyBindingTest, here with pointer cases.
class PointerReadoutTest : public ViewerTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerReadoutTest, CtrlMotionInsideTheModeViewerShowsTheWordUnderThePointer) {
    const PointerCase& c = GetParam();
    ASSERT_TRUE(startOnDump(makeNoiseVram(87)));
    ViewerState& s = viewer;
    runKeySteps(s, c.steps);
    // Taken after the keys and before the motion. For the case without keys these are still the
    // titles from the start.
    const std::string overviewTitle = titleOf(s.screens.overviewWindow.get()),
                      modeTitle = titleOf(s.screens.modeWindow.get());

    // Has to come before the motion is handled, since the event cannot bring the modifiers along.
    SDL_SetModState(static_cast<SDL_Keymod>(c.modState));
    EXPECT_EQ(passWith(s, motionEvent(c.windowID, c.x, c.y)), PassResult::Continue);
    // A null readout is never made into a string: the conditional evaluates only the branch it
    // picks, and that is then the earlier title.
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), c.readout ? c.readout : modeTitle);
    EXPECT_EQ(titleOf(s.screens.overviewWindow.get()), overviewTitle);

    // The readout stays until the next release rewrites the titles.
    SDL_SetModState(KMOD_NONE);
    // Pixel (0, 0) lies inside every view, so with Ctrl it would give a new readout. Only the
    // missing modifier keeps the old text in place.
    EXPECT_EQ(passWith(s, motionEvent(c.windowID, 0, 0)), PassResult::Continue);
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), c.readout ? c.readout : modeTitle);
    // F1 changes neither view nor selection, but its release rewrites the titles and so clears the
    // readout.
    tap(s, SDLK_F1);
    // No pointer case uses a CLUT or reverses the ramp, so the helper's plain titles cover them
    // all.
    EXPECT_EQ(titleOf(s.screens.modeWindow.get()), grayscaleTitleOf(s.view.viewMode));
    teardownViewer(s);
}

// The key lists that reach each view, named by bits per pixel. None holds Shift, so the indexed
// views come up in grayscale.
const std::vector<KeyStep> k15 = {Tap(SDLK_9)};
const std::vector<KeyStep> k24 = {Tap(SDLK_0)};
const std::vector<KeyStep> k4 = {Tap(SDLK_1)};
const std::vector<KeyStep> k8 = {Tap(SDLK_2)};

// Indexed views count from the selection: at 4 BPP pixel 7 lies in word 384 + 7 / 4 = 385, at 8
// BPP pixel 3 in 384 + 3 / 2 = 385. The whole-image views count from the start of VRAM: at 24 BPP
// pixel 681 gives 681 * 3 / 2 = 1021, rounded down. The refused positions sit just past an edge;
// pixel 682 at 24 BPP would give word 1023, which exists, yet the view is only 682 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerReadoutTest,
    ::testing::Values(
        PointerCase{"four_bpp_quarter_words", k4, KMOD_LCTRL, 2, 7, 3, "X:385, Y:195, Offset:0x61B02"},
        PointerCase{"four_bpp_worked_value", k4, KMOD_LCTRL, 2, 40, 10, "X:394, Y:202, Offset:0x65314"},
        PointerCase{"four_bpp_follows_the_selection", {Tap(SDLK_1), Tap(SDLK_d, KMOD_LCTRL)},
                    KMOD_LCTRL, 2, 7, 3, "X:386, Y:195, Offset:0x61B04"},
        PointerCase{"four_bpp_last_pixel", k4, KMOD_RCTRL, 2, 1023, 127, "X:639, Y:319, Offset:0x9FCFE"},
        PointerCase{"eight_bpp_half_words", k8, KMOD_LCTRL, 2, 3, 5, "X:385, Y:197, Offset:0x62B02"},
        PointerCase{"twenty_four_bpp_three_halves", k24, KMOD_LCTRL, 2, 681, 0,
                    "X:1021, Y:000, Offset:0x007FA"},
        PointerCase{"fifteen_bpp_padded", k15, KMOD_LCTRL, 2, 5, 7, "X:005, Y:007, Offset:0x0380A"},
        PointerCase{"fifteen_bpp_origin", k15, KMOD_LCTRL, 2, 0, 0, "X:000, Y:000, Offset:0x00000"},
        PointerCase{"fifteen_bpp_last_word", k15, KMOD_LCTRL, 2, 1023, 511,
                    "X:1023, Y:511, Offset:0xFFFFE"},
        PointerCase{"ctrl_with_shift_still_reads", k15, KMOD_LCTRL | KMOD_LSHIFT, 2, 5, 7,
                    "X:005, Y:007, Offset:0x0380A"},
        PointerCase{"before_any_release", {}, KMOD_RCTRL, 2, 5, 7, "X:005, Y:007, Offset:0x0380A"},
        PointerCase{"no_ctrl", k15, KMOD_NONE, 2, 5, 7, nullptr},
        PointerCase{"shift_and_alt_are_not_ctrl", k15, KMOD_LSHIFT | KMOD_LALT, 2, 5, 7, nullptr},
        PointerCase{"over_the_overview", k15, KMOD_LCTRL, 1, 5, 7, nullptr},
        PointerCase{"negative_x", k15, KMOD_LCTRL, 2, -1, 7, nullptr},
        PointerCase{"negative_y", k4, KMOD_LCTRL, 2, 5, -3, nullptr},
        PointerCase{"right_of_the_15bpp_view", k15, KMOD_LCTRL, 2, 1024, 7, nullptr},
        PointerCase{"below_the_15bpp_view", k15, KMOD_LCTRL, 2, 5, 512, nullptr},
        PointerCase{"right_of_the_24bpp_view", k24, KMOD_LCTRL, 2, 682, 0, nullptr},
        PointerCase{"right_of_the_4bpp_view", k4, KMOD_LCTRL, 2, 1024, 0, nullptr},
        PointerCase{"below_the_4bpp_view", k4, KMOD_LCTRL, 2, 0, 128, nullptr},
        PointerCase{"below_the_8bpp_view", k8, KMOD_LCTRL, 2, 0, 128, nullptr}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

}  // namespace

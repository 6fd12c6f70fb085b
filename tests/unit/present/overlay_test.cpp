// The overview overlay: the two marks in the surface's own format, and the repaints that erase
// the marks of the previous drawing after a key's change of the settings.
#include "present/overlay.h"

#include "settings/view_rules.h"
#include "synthetic_vram.h"
#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes a rectangle in the form the tables here use, so that a failure message can be held
// against a row.
std::string rectText(const WordRect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + "}";
}

// --- The marks, as the test draws them ---------------------------------------------------

enum Mark : Uint8 { kNoMark, kCyan, kMagenta };

// Which pixel of a width x height surface carries which mark, clipped to the surface.
std::vector<Uint8> markMap(int width, int height, const WordRect& s, const ClutMarker& marker,
                           bool line) {
    // One byte for each pixel, rows without padding. The pitch plays no part here; expectedMemory
    // brings it in.
    std::vector<Uint8> map(static_cast<size_t>(width) * height, kNoMark);
    // Positions off the surface are dropped here, so the loops below may start at negative
    // coordinates or run past an edge.
    auto put = [&](int x, int y, Mark mark) {
        if (x >= 0 && x < width && y >= 0 && y < height) map[static_cast<size_t>(y) * width + x] = mark;
    };
    // Stops one column short because the vertical loop paints the right column, corners included:
    // with x 384 and w 256 this covers 384 to 638, and the next loop adds column 639.
    for (int x = s.x; x <= s.x + s.w - 2; ++x) {
        put(x, s.y, kCyan);
        put(x, s.y + s.h - 1, kCyan);
    }
    for (int y = s.y; y < s.y + s.h; ++y) {
        put(s.x, y, kCyan);
        put(s.x + s.w - 1, y, kCyan);
    }
    // Must follow the frame: a later put overwrites an earlier one, which is what makes magenta
    // win where the line crosses the outline. A count of 0 marks nothing.
    if (line) {
        for (int i = 0; i < marker.count; ++i) put(marker.x + i, marker.y, kMagenta);
    }
    return map;
}

// The overview (XRGB, 1024 wide) that must result: the image with the marks over it.
std::vector<Uint32> expectedOverview(const std::vector<Uint32>& image, const ViewSettings& v) {
    std::vector<Uint32> expected = image;
    // Takes the settings as they stand at the call, with useClut deciding whether there is a line.
    // A caller therefore compares right after drawing, before it changes the settings again.
    std::vector<Uint8> map = markMap(1024, 512, v.selection, v.clutMarker, v.useClut);
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] == kCyan) expected[i] = 0x0000FFFF;
        if (map[i] == kMagenta) expected[i] = 0x00FF00FF;
    }
    return expected;
}

// A surface over caller memory, with guard bytes before and after it and between its rows.
struct GuardedSurface {
    // The surface points into this buffer without owning it, so the vector must not be resized
    // while the surface is in use. Returning the struct by value keeps the pointers good, since
    // moving a vector keeps its heap block. The surface is declared last and so is destroyed
    // first.
    std::vector<Uint8> memory;
    // Byte position of the first pixel in memory; what lies before it is guard.
    size_t offset;
    SurfacePtr surface;
};

// Guard and background differ from each other and from every byte of the mark colours in kFormats,
// so a stray write of a mark shows both outside the pixels and within them.
constexpr Uint8 kGuard = 0x99;
constexpr Uint8 kBackground = 0x41;
constexpr size_t kGuardBytes = 256;

// Needs a pitch of at least width times the bytes per pixel; with less, the rows would overlap.
GuardedSurface makeGuardedSurface(Uint32 format, int width, int height, int pitch) {
    GuardedSurface g{std::vector<Uint8>(kGuardBytes * 2 + static_cast<size_t>(pitch) * height, kGuard),
                     kGuardBytes, ownSurface(nullptr)};
    // Not derived from the bit count: SDL gives XRGB 8888 as 24 bits a pixel although each pixel
    // takes 4 bytes.
    const int bytesPerPixel = SDL_BYTESPERPIXEL(format);
    // Only the pixels of each row get the background. The rest of the pitch keeps the guard value,
    // so a write past a row's end is caught even when it lands before the next row.
    for (int y = 0; y < height; ++y) {
        std::memset(g.memory.data() + g.offset + static_cast<size_t>(y) * pitch, kBackground,
                    static_cast<size_t>(width) * bytesPerPixel);
    }
    g.surface = ownSurface(SDL_CreateRGBSurfaceWithFormatFrom(
        g.memory.data() + g.offset, width, height, SDL_BITSPERPIXEL(format), pitch, format));
    return g;
}

// The colours are bytes in memory order, so the test compares memory and needs no SDL colour
// mapping of its own. In RGB 565, for example, cyan is the word 0x07FF, stored as FF 07. Only the
// first bytesPerPixel entries count.
struct FormatCase {
    const char* name;
    Uint32 format;
    int bytesPerPixel;
    Uint8 cyan[4];     // bytes of a cyan pixel, in memory order
    Uint8 magenta[4];  // bytes of a magenta pixel, in memory order
};

// Colours of each format written out by hand (little-endian host).
const FormatCase kFormats[] = {
    {"XRGB 8888", SDL_PIXELFORMAT_RGB888, 4, {0xFF, 0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF, 0x00}},
    {"RGB 565", SDL_PIXELFORMAT_RGB565, 2, {0xFF, 0x07}, {0x1F, 0xF8}},
    {"RGB 24", SDL_PIXELFORMAT_RGB24, 3, {0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF}},
    {"BGR 24", SDL_PIXELFORMAT_BGR24, 3, {0xFF, 0xFF, 0x00}, {0xFF, 0x00, 0xFF}},
};

// The memory a guarded surface must hold after the marks of `map` are drawn into it.
std::vector<Uint8> expectedMemory(const GuardedSurface& g, const FormatCase& f, int width,
                                  int height, int pitch, const std::vector<Uint8>& map) {
    // Built from the constants alone; g supplies just the size and the offset. The result is
    // therefore the same whether this runs before or after the drawing.
    std::vector<Uint8> expected(g.memory.size(), kGuard);
    for (int y = 0; y < height; ++y) {
        Uint8* row = expected.data() + g.offset + static_cast<size_t>(y) * pitch;
        std::memset(row, kBackground, static_cast<size_t>(width) * f.bytesPerPixel);
        for (int x = 0; x < width; ++x) {
            Uint8 mark = map[static_cast<size_t>(y) * width + x];
            if (mark == kNoMark) continue;
            // Copies bytes rather than storing words, because an odd pitch puts some rows at odd
            // addresses. For XRGB the unused fourth byte is copied too, so the drawing has to
            // leave it 0.
            std::memcpy(row + x * f.bytesPerPixel, mark == kCyan ? f.cyan : f.magenta,
                        f.bytesPerPixel);
        }
    }
    return expected;
}

// Runs each geometry in each format and compares the whole buffer, guards included. That one
// comparison covers the colours, the clipping and the bytes between rows.
TEST(DrawOverlayMarks, ColoursOfTheSurfaceFormatWrittenOnlyInsideTheSurface) {
    struct Geometry {
        const char* name;
        // extraPitch is the number of guard bytes after each row's pixels. At 600 pixels of RGB
        // 565 and 13 extra, the pitch is 1213 bytes.
        int width, height, extraPitch;
        WordRect selection;
        ClutMarker marker;
        bool line;
    };
    // The later rows leave the surface on purpose. On the 500 x 250 one the frame's right column
    // 639 and bottom row 319 are both outside, and the line from 400 is cut after column 499. With
    // the marker at -8 and a count of 16, only columns 0 to 7 are painted. In the last row nothing
    // may change at all.
    const Geometry geometries[] = {
        {"full size, initial selection, no line", 1024, 512, 0, {384, 192, 256, 128}, {384, 192, 16}, false},
        {"full size, line inside the selection", 1024, 512, 0, {384, 192, 256, 128}, {400, 250, 16}, true},
        {"full size, marks on every edge", 1024, 512, 0, {640, 8, 384, 504}, {768, 511, 256}, true},
        {"full size, corner selection", 1024, 512, 0, {0, 0, 64, 64}, {0, 0, 256}, true},
        {"smaller surface, marks run off it", 500, 250, 52, {384, 192, 256, 128}, {400, 240, 256}, true},
        {"odd pitch, line past the right edge", 600, 300, 13, {100, 280, 384, 64}, {512, 10, 256}, true},
        {"marks partly at negative positions", 300, 200, 400, {-20, -5, 64, 64}, {-8, 3, 16}, true},
        {"marks wholly outside", 200, 100, 8, {384, 192, 256, 128}, {400, 300, 16}, true},
    };
    for (const FormatCase& f : kFormats) {
        for (const Geometry& geo : geometries) {
            SCOPED_TRACE(std::string(f.name) + ", " + geo.name);
            const int pitch = geo.width * f.bytesPerPixel + geo.extraPitch;
            GuardedSurface g = makeGuardedSurface(f.format, geo.width, geo.height, pitch);
            ASSERT_TRUE(g.surface) << SDL_GetError();
            drawOverlayMarks(g.surface.get(), geo.selection, geo.marker, geo.line);
            const std::vector<Uint8> expected = expectedMemory(
                g, f, geo.width, geo.height, pitch,
                markMap(geo.width, geo.height, geo.selection, geo.marker, geo.line));
            // The check relies on firstDifferentByte giving the buffer's size when the two are
            // equal.
            const size_t at = firstDifferentByte(g.memory, expected);
            // Both values are made signed before subtracting, so a wrong byte in the leading guard
            // prints as a negative distance instead of wrapping round.
            EXPECT_EQ(at, g.memory.size()) << "first wrong byte at " << static_cast<long>(at) -
                                                  static_cast<long>(g.offset)
                                           << " from the surface's first pixel";
        }
    }
}

// Checks single pixels against literal coordinates, independently of markMap, so a mistake shared
// by markMap and the drawing code would still show here.
TEST(DrawOverlayMarks, ExactWordsOnTheOverviewAndMagentaWinsAtCrossings) {
    SurfacePtr overview = makeOverviewSurface();
    ASSERT_TRUE(overview);
    SDL_FillRect(overview.get(), nullptr, 0);
    const WordRect selection = {384, 192, 256, 128};
    // Reads the live pixels at each call, so it can be used again after a redraw. The index takes
    // rows of exactly 1024 words.
    auto at = [&](int x, int y) {
        return static_cast<const Uint32*>(overview->pixels)[y * 1024 + x];
    };
    // A line along the top edge from the left corner.
    drawOverlayMarks(overview.get(), selection, {376, 192, 16}, true);
    EXPECT_EQ(at(376, 192), 0x00FF00FFu) << "line before the frame";
    EXPECT_EQ(at(384, 192), 0x00FF00FFu) << "top-left corner under the line";
    EXPECT_EQ(at(391, 192), 0x00FF00FFu);
    EXPECT_EQ(at(392, 192), 0x0000FFFFu) << "top edge past the line";
    EXPECT_EQ(at(384, 193), 0x0000FFFFu) << "left edge below the line";

    // A line across the right edge.
    SDL_FillRect(overview.get(), nullptr, 0);
    // The line covers columns 632 to 647 and the frame ends at column 639 (384 + 256 - 1) and row
    // 319 (192 + 128 - 1), so the line crosses the right edge and goes on past it. The fill before
    // it removes the first drawing's marks, which would otherwise still be there.
    drawOverlayMarks(overview.get(), selection, {632, 250, 16}, true);
    EXPECT_EQ(at(639, 250), 0x00FF00FFu) << "right edge under the line";
    EXPECT_EQ(at(639, 251), 0x0000FFFFu);
    EXPECT_EQ(at(639, 192), 0x0000FFFFu) << "top-right corner";
    EXPECT_EQ(at(384, 319), 0x0000FFFFu) << "bottom-left corner";
    EXPECT_EQ(at(639, 319), 0x0000FFFFu) << "bottom-right corner";
    EXPECT_EQ(at(385, 193), 0u) << "inside the frame";
    EXPECT_EQ(at(640, 250), 0x00FF00FFu) << "line past the frame";
    EXPECT_EQ(at(648, 250), 0u) << "past the line's 16 words";
}

// --- drawOverview against a whole expected overview ----------------------------------------

struct OverviewRig {
    // Declared before screens, and so destroyed after it: the VRAM surface that screens owns lies
    // over these bytes.
    std::vector<Uint8> vram;
    std::vector<Uint32> image;  // the VRAM image as the overview shows it
    // The rig owns the overview; screens.overviewSurface only borrows the pointer.
    SurfacePtr overview = ownSurface(nullptr);
    Screens screens;
    ViewSettings view;
};

// A state over a noise image whose overview holds the whole image, as after a load.
void setUpRig(OverviewRig& rig, Uint32 seed) {
    // Fills a rig passed by reference instead of returning one, because gtest's ASSERT macros can
    // only be used in a function returning void.
    rig.vram = makeNoiseVram(seed);
    rig.image = overviewImageOf(rig.vram);
    // The screens own the surface over the image, as after a load.
    rig.screens.vramSurface.reset(makeVramSurface(rig.vram).release());
    rig.overview = makeOverviewSurface();
    ASSERT_TRUE(rig.screens.vramSurface && rig.overview);
    rig.screens.overviewSurface = rig.overview.get();
    SDL_BlitSurface(rig.screens.vramSurface.get(), nullptr, rig.overview.get(), nullptr);
    // SDL's blit and overviewImageOf each widen the 5-bit components to 8 bits. They must agree
    // before any marks are drawn, or every later comparison would fail for a reason that has
    // nothing to do with the overlay.
    const std::vector<Uint32> loaded = pixelsOf32(rig.overview.get());
    ASSERT_TRUE(loaded == rig.image) << "the overview copy widens components differently: "
                                     << firstDifference(loaded, rig.image, 1024);
}

::testing::AssertionResult overviewMatches(const OverviewRig& rig) {
    // Compares all 1024 x 512 pixels, so it finds missing marks as well as old ones that were not
    // erased. It returns a result instead of asserting, so each caller chooses ASSERT or EXPECT
    // and adds its own message.
    const std::vector<Uint32> actual = pixelsOf32(rig.overview.get());
    const std::vector<Uint32> expected = expectedOverview(rig.image, rig.view);
    if (actual == expected) return ::testing::AssertionSuccess();
    const ViewSettings& v = rig.view;
    return ::testing::AssertionFailure()
           << "selection " << rectText(v.selection) << ", marker (" << v.clutMarker.x << ", "
           << v.clutMarker.y << ") count " << v.clutMarker.count
           << (v.useClut ? ", line drawn" : ", no line") << "; "
           << firstDifference(actual, expected, 1024);
}

TEST(DrawOverview, FirstDrawingFramesTheInitialSelection) {
    OverviewRig rig;
    setUpRig(rig, 31);
    // A step of 0 is the state before any press; the case is about a drawing that starts from
    // there.
    ASSERT_EQ(rig.view.moveStep, 0);
    drawOverview(rig.screens, rig.view);
    EXPECT_TRUE(sameWordRect(rig.view.selection, {384, 192, 256, 128}))
        << rectText(rig.view.selection);
    EXPECT_EQ(rig.view.clutMarker.x, 384);
    EXPECT_EQ(rig.view.clutMarker.y, 192);
    EXPECT_EQ(clutStepOf(rig.view), 16);
    EXPECT_TRUE(overviewMatches(rig));
}

// A press's change of the settings, applied as the viewer applies it (applyIntent), and the
// overview drawn before and after it. The rows are the presses the keys documentation lists,
// at the edges among them.
struct KeyChange {
    const char* name;
    WordRect selection;  // before, already drawn
    ClutMarker marker;
    ViewMode mode;
    bool useClut;
    // The step in force before the press. The row where W moves up by 8 starts from 1, so the
    // distance has to come from the press and not from this value.
    int moveStep;
    KeyAction action;  // the press
    // Shift first, then Ctrl: {true, false} resizes the selection, {false, true} moves by 1.
    Modifiers modifiers;
    WordRect selectionAfter;
    int markerX, markerY;
};

// At the edges the results are worked out by hand. Shift+D on {648, 100, 376, 64} asks for 384
// words, which would end at 1032, so x falls back to 640. A marker at 1008 cannot go 16 further
// without reaching 1024 and stays; in 8 BPP the same holds at 768 with a step of 256.
const KeyChange kKeyChanges[] = {
    {"D moves right by 8", {384, 192, 256, 128}, {384, 192, 16},
     ViewMode::Bpp15, false, 8, KeyAction::SelectionRight, {false, false}, {392, 192, 256, 128}, 384, 192},
    {"Ctrl+A moves left by 1", {384, 192, 256, 128}, {384, 192, 16},
     ViewMode::Bpp4, true, 8, KeyAction::SelectionLeft, {false, true}, {383, 192, 256, 128}, 384, 192},
    {"W moves up by 8", {384, 192, 256, 128}, {384, 192, 16},
     ViewMode::Bpp4, false, 1, KeyAction::SelectionUp, {false, false}, {384, 184, 256, 128}, 384, 192},
    {"Ctrl+S moves down by 1 after the first drawing", {384, 192, 256, 128}, {384, 192, 0},
     ViewMode::Bpp15, false, 0, KeyAction::SelectionDown, {false, true}, {384, 193, 256, 128}, 384, 192},
    {"Shift+D widens by 8", {384, 192, 256, 128}, {256, 192, 256},
     ViewMode::Bpp8, false, 8, KeyAction::SelectionRight, {true, false}, {384, 192, 264, 128}, 256, 192},
    {"Shift+A narrows by 8", {384, 192, 256, 128}, {384, 192, 16},
     ViewMode::Bpp15, false, 8, KeyAction::SelectionLeft, {true, false}, {384, 192, 248, 128}, 384, 192},
    {"Shift+S grows by 8 rows", {384, 192, 256, 128}, {384, 192, 16},
     ViewMode::Bpp15, false, 8, KeyAction::SelectionDown, {true, false}, {384, 192, 256, 136}, 384, 192},
    {"Shift+W shrinks by 8 rows", {384, 192, 256, 128}, {384, 192, 16},
     ViewMode::Bpp15, false, 1, KeyAction::SelectionUp, {true, false}, {384, 192, 256, 120}, 384, 192},
    {"D at the right edge stays", {768, 0, 256, 504}, {0, 0, 16},
     ViewMode::Bpp15, false, 8, KeyAction::SelectionRight, {false, false}, {768, 0, 256, 504}, 0, 0},
    {"Shift+D at the right edge moves left", {648, 100, 376, 64}, {0, 0, 16},
     ViewMode::Bpp15, false, 8, KeyAction::SelectionRight, {true, false}, {640, 100, 384, 64}, 0, 0},
    {"Shift+S at 504 rows is cut back", {0, 8, 64, 504}, {0, 0, 16},
     ViewMode::Bpp15, false, 8, KeyAction::SelectionDown, {true, false}, {0, 8, 64, 504}, 0, 0},
    {"A at the corner repaints past the edges", {0, 0, 64, 64}, {0, 0, 16},
     ViewMode::Bpp4, true, 8, KeyAction::SelectionLeft, {false, false}, {0, 0, 64, 64}, 0, 0},
    {"Ctrl+S at the bottom with 511 rows", {960, 1, 64, 511}, {1008, 511, 16},
     ViewMode::Bpp4, true, 1, KeyAction::SelectionDown, {false, true}, {960, 1, 64, 511}, 1008, 511},
    {"Up moves the marker 8 rows", {384, 192, 256, 128}, {400, 200, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerUp, {false, false}, {384, 192, 256, 128}, 400, 192},
    {"Ctrl+Down moves the marker 1 row", {384, 192, 256, 128}, {400, 200, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerDown, {false, true}, {384, 192, 256, 128}, 400, 201},
    {"Right moves the marker 16 words", {384, 192, 256, 128}, {400, 200, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerRight, {false, false}, {384, 192, 256, 128}, 416, 200},
    {"Left moves the marker 16 words", {384, 192, 256, 128}, {400, 200, 16},
     ViewMode::Bpp4, true, 1, KeyAction::MarkerLeft, {false, false}, {384, 192, 256, 128}, 384, 200},
    {"Right at 1008 comes back", {384, 192, 256, 128}, {1008, 5, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerRight, {false, false}, {384, 192, 256, 128}, 1008, 5},
    {"Left at 0 stays", {384, 192, 256, 128}, {0, 5, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerLeft, {false, false}, {384, 192, 256, 128}, 0, 5},
    {"Up at row 0 stays", {384, 192, 256, 128}, {16, 0, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerUp, {false, false}, {384, 192, 256, 128}, 16, 0},
    {"Down at row 511 stays", {384, 192, 256, 128}, {16, 511, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerDown, {false, false}, {384, 192, 256, 128}, 16, 511},
    {"Right in 8 BPP moves 256 words", {384, 192, 256, 128}, {256, 300, 256},
     ViewMode::Bpp8, true, 8, KeyAction::MarkerRight, {false, false}, {384, 192, 256, 128}, 512, 300},
    {"Left in 8 BPP moves 256 words", {384, 192, 256, 128}, {512, 300, 256},
     ViewMode::Bpp8, true, 8, KeyAction::MarkerLeft, {false, false}, {384, 192, 256, 128}, 256, 300},
    {"Right at 768 in 8 BPP comes back", {384, 192, 256, 128}, {768, 300, 256},
     ViewMode::Bpp8, true, 8, KeyAction::MarkerRight, {false, false}, {384, 192, 256, 128}, 768, 300},
    {"line on the outline's top row moves down", {384, 192, 256, 128}, {368, 192, 16},
     ViewMode::Bpp4, true, 8, KeyAction::MarkerDown, {false, false}, {384, 192, 256, 128}, 368, 200},
    {"outline moves off a crossing line", {384, 192, 256, 128}, {624, 250, 16},
     ViewMode::Bpp4, true, 8, KeyAction::SelectionLeft, {false, false}, {376, 192, 256, 128}, 624, 250},
    {"Shift alone redraws in place", {100, 100, 64, 64}, {512, 100, 256},
     ViewMode::Bpp8, true, 1, KeyAction::None, {true, false}, {100, 100, 64, 64}, 512, 100},
};

// Each row draws twice on one overview: the state before the press, then the state after it. Only
// the second drawing can remove the first one's marks, since nothing restores the image in
// between.
TEST(DrawOverview, SingleKeyChangeLeavesNoTraceOfThePreviousMarks) {
    OverviewRig rig;
    setUpRig(rig, 33);
    for (const KeyChange& c : kKeyChanges) {
        SCOPED_TRACE(c.name);
        // Start from a clean overview, draw the state before the key, then the key's change.
        SDL_BlitSurface(rig.screens.vramSurface.get(), nullptr, rig.overview.get(), nullptr);
        ViewSettings& view = rig.view;
        view.selection = c.selection;
        view.clutMarker = c.marker;
        view.viewMode = c.mode;
        view.useClut = c.useClut;
        view.moveStep = c.moveStep;
        // Clamping and aligning work on copies, to prove that they would leave the row's state
        // alone. If they changed it, the press would start from a state other than the one the row
        // names, and the expected result would be meaningless. The view's mode must be set by now,
        // as clutStepOf depends on it.
        WordRect clamped = view.selection;
        clampSelection(clamped, view.moveStep);
        ClutMarker aligned = view.clutMarker;
        alignClutMarker(aligned, clutStepOf(view), aligned.count);
        ASSERT_TRUE(sameWordRect(clamped, c.selection)) << "the state before must be a legal one";
        ASSERT_EQ(aligned.x, c.marker.x) << "the state before must be a legal one";
        drawOverview(rig.screens, view);
        // Stops the test if the first drawing is already wrong, so a failure after the press
        // points to the redraw.
        ASSERT_TRUE(overviewMatches(rig)) << "before the key";

        Intent press;
        press.kind = IntentKind::Press;
        press.action = c.action;
        press.modifiers = c.modifiers;
        // Changes the settings only; the pixels still show the old marks until the next
        // drawOverview.
        applyIntent(view, press);
        drawOverview(rig.screens, view);
        EXPECT_TRUE(sameWordRect(view.selection, c.selectionAfter))
            << rectText(view.selection) << ", expected " << rectText(c.selectionAfter);
        EXPECT_EQ(view.clutMarker.x, c.markerX);
        EXPECT_EQ(view.clutMarker.y, c.markerY);
        // The expectation is the plain image plus the new marks. When the outline moves from 384
        // to 376, for instance, its old right column 639 must show the image again, except on row
        // 250, where the line still covers it.
        EXPECT_TRUE(overviewMatches(rig)) << "after the key";
    }
}

// Repeats the draw and redraw on a 700 x 300 overview, where the marks cross the right and bottom
// edges, to check that erasing is clipped as well as drawing.
TEST(DrawOverview, NeverWritesOutsideASmallerOverview) {
    std::vector<Uint8> vram = makeNoiseVram(35);
    const std::vector<Uint32> image = overviewImageOf(vram);
    Screens screens;
    screens.vramSurface.reset(makeVramSurface(vram).release());
    ASSERT_TRUE(screens.vramSurface);
    // The 20 extra bytes a row are guard, so a repaint that runs past column 699 is caught.
    const int width = 700, height = 300, pitch = width * 4 + 20;
    GuardedSurface g = makeGuardedSurface(SDL_PIXELFORMAT_RGB888, width, height, pitch);
    ASSERT_TRUE(g.surface);
    // SDL clips the copy to the destination, which leaves the image's top-left 700 x 300 pixels
    // and no change to the guards.
    SDL_BlitSurface(screens.vramSurface.get(), nullptr, g.surface.get(), nullptr);

    screens.overviewSurface = g.surface.get();
    ViewSettings view;
    view.viewMode = ViewMode::Bpp8;
    view.useClut = true;
    view.moveStep = 8;
    // Spans columns 600 to 855 and rows 250 to 377, so the right and bottom edges of the frame are
    // off the surface.
    view.selection = {600, 250, 256, 128};
    view.clutMarker = {600, 290, 256};
    drawOverview(screens, view);
    // Moves both marks at once and without a press, so one redraw has to erase an old frame and an
    // old line that both run off the surface. Row 298 is still inside the 300 rows.
    view.selection.x += 8;
    view.clutMarker.y += 8;
    drawOverview(screens, view);

    // Expected: guards everywhere, the image clipped to the surface, the marks over it.
    std::vector<Uint8> expected(g.memory.size(), kGuard);
    // Uses the settings left by the second drawing, so any adjustment drawOverview makes to them
    // is part of the expectation.
    const std::vector<Uint8> map = markMap(width, height, view.selection, view.clutMarker, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Uint8 mark = map[static_cast<size_t>(y) * width + x];
            // The two sources have different strides: the map is as wide as the surface, 700,
            // while the image keeps its full 1024 words a row. Pixel (0, 1) is entry 700 of one
            // and entry 1024 of the other.
            Uint32 pixel = mark == kCyan ? 0x0000FFFFu
                         : mark == kMagenta ? 0x00FF00FFu
                                            : image[static_cast<size_t>(y) * 1024 + x];
            std::memcpy(expected.data() + g.offset + static_cast<size_t>(y) * pitch + x * 4, &pixel, 4);
        }
    }
    // Covers the guards too, so a single stray byte anywhere in the buffer fails the test.
    const size_t at = firstDifferentByte(g.memory, expected);
    EXPECT_EQ(at, g.memory.size()) << "first wrong byte at " << static_cast<long>(at) -
                                          static_cast<long>(g.offset);
}

}  // namespace

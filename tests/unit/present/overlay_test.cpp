// The overview overlay: the clamps of the selection and the CLUT marker, the two marks in the
// surface's own format, and the repaints that erase the marks of the previous drawing.
#include "present/overlay.h"

// The viewer's state holds both records that these operations take.
#include "app/viewer_state.h"

#include "present/palette.h"
#include "synthetic_vram.h"
#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Used for failure messages only, in the same field order as the braces of the case tables, so a
// printed rectangle can be compared with its row.
std::string rectText(const SDL_Rect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + "}";
}

// SDL_Rect is a plain C struct without an == of its own, so the fields are compared one by one.
bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Each row is a state a key press can leave before the clamp: a legal selection (64 to 384 words
// wide, 64 to 504 rows tall, multiples of 8, inside VRAM) changed by one key, with the press's
// step (1 with Ctrl alone, 8 otherwise, 0 only for the load before any key).
TEST(ClampSelection, WorkedCases) {
    struct Case {
        const char* name;
        SDL_Rect before;
        int moveStep;
        SDL_Rect after;
    };
    // Size has to be cut before position. {0, 8, 64, 512} must end as {0, 8, 64, 504}: clamping y
    // first against 512 - 512 = 0 would move the selection to row 0. The position limits follow
    // from the final size, so a width of 384 stops x at 1024 - 384 = 640 and a height of 504 stops
    // y at 512 - 504 = 8.
    const Case cases[] = {
        {"first drawing, no key pressed yet", {384, 192, 256, 128}, 0, {384, 192, 256, 128}},
        {"Ctrl+W at the top edge with 64 rows", {100, -1, 64, 64}, 1, {100, 0, 64, 64}},
        {"Ctrl+S under 504 rows stops at the bottom", {0, 9, 64, 504}, 1, {0, 8, 64, 504}},
        {"Ctrl+Shift+S at 504 is cut back: with Shift the step is 8", {0, 8, 64, 512}, 8,
         {0, 8, 64, 504}},
        {"Shift+D at 384 is cut back", {100, 100, 392, 128}, 8, {100, 100, 384, 128}},
        {"Shift+A at 64 comes back to 64", {100, 100, 56, 128}, 8, {100, 100, 64, 128}},
        {"Ctrl+A keeps 64 words: no minimum applies", {99, 100, 64, 128}, 1, {99, 100, 64, 128}},
        {"Shift+S at 504 is cut back", {0, 0, 256, 512}, 8, {0, 0, 256, 504}},
        {"Ctrl+D at the corner with the largest selection", {641, 8, 384, 504}, 1,
         {640, 8, 384, 504}},
        {"Ctrl+S keeps 504 rows and stops at the bottom", {0, 9, 256, 504}, 1, {0, 8, 256, 504}},
        {"Shift+W at 64 comes back to 64", {0, 0, 256, 56}, 8, {0, 0, 256, 64}},
        {"D at the right edge", {776, 100, 256, 128}, 8, {768, 100, 256, 128}},
        {"Ctrl+D at the right edge", {769, 100, 256, 128}, 1, {768, 100, 256, 128}},
        {"A at the left edge", {-8, 100, 256, 128}, 8, {0, 100, 256, 128}},
        {"S at the bottom edge", {100, 392, 256, 128}, 8, {100, 384, 256, 128}},
        {"W at the top edge", {100, -1, 256, 128}, 1, {100, 0, 256, 128}},
        {"widening at the right edge moves left", {648, 100, 384, 128}, 8, {640, 100, 384, 128}},
        {"growing at the bottom edge moves up", {0, 384, 256, 136}, 8, {0, 376, 256, 136}},
        {"position follows the new height", {0, 16, 256, 504}, 8, {0, 8, 256, 504}},
    };
    for (const Case& c : cases) {
        SDL_Rect selection = c.before;
        clampSelection(selection, c.moveStep);
        EXPECT_TRUE(sameRect(selection, c.after))
            << c.name << ": got " << rectText(selection) << ", expected " << rectText(c.after);
    }
}

// Each row is a marker a key can leave before the clamp: on a multiple of 16 (of 256 after the
// 8 BPP view), moved by one key, with the CLUT width and the palette size (0 before any
// palette, 16 or 256 after one, kept when a whole-image view follows).
TEST(AlignClutMarker, WorkedCases) {
    struct Case {
        const char* name;
        ClutMarker before;
        int step, entries;
        int x, y;
    };
    // Two rules combine here. The step rounds x down to a multiple of itself, so 1000 at step 256
    // becomes 768, and the palette size sets the right limit, 1024 - 16 = 1008 or 1024 - 256 =
    // 768. The row with step 16 and 256 entries tells them apart: the limit comes from the
    // entries, not from the step. With 0 entries the limit is 1024 itself. Rows are held to 0 to
    // 511 without rounding, so 10 stays 10.
    const Case cases[] = {
        {"no palette yet: x may reach 1024", {1024, 192, 0}, 16, 0, 1024, 192},
        {"no palette yet, initial marker", {384, 192, 0}, 16, 0, 384, 192},
        {"a multiple of 16 is kept", {400, 10, 16}, 16, 16, 400, 10},
        {"right from 1008 comes back to 1008", {1024, 10, 16}, 16, 16, 1008, 10},
        {"left from 0 comes back to 0", {-16, 10, 16}, 16, 16, 0, 10},
        {"Left by the 8 BPP width out of that view comes back to 0", {-256, 10, 256}, 16, 256, 0, 10},
        {"8 BPP: 384 becomes 256", {384, 192, 256}, 256, 256, 256, 192},
        {"8 BPP: 1000 becomes 768", {1000, 192, 256}, 256, 256, 768, 192},
        {"8 BPP: right from 768 comes back to 768", {1024, 192, 256}, 256, 256, 768, 192},
        {"8 BPP: left from 0 comes back to 0", {-256, 192, 256}, 256, 256, 0, 192},
        {"out of the 8 BPP view the 256-word palette stops it at 768", {1024, 192, 256}, 16, 256,
         768, 192},
        {"down from 511 stays 511", {16, 519, 16}, 16, 16, 16, 511},
        {"up from 0 stays 0", {16, -8, 16}, 16, 16, 16, 0},
        {"row 511 is allowed", {16, 511, 256}, 256, 256, 0, 511},
    };
    for (const Case& c : cases) {
        ClutMarker marker = c.before;
        alignClutMarker(marker, c.step, c.entries);
        EXPECT_EQ(marker.x, c.x) << c.name;
        EXPECT_EQ(marker.y, c.y) << c.name;
        EXPECT_EQ(marker.count, c.before.count) << c.name << ": the count is only read";
    }
}

// --- The marks, as the test draws them ---------------------------------------------------

enum Mark : Uint8 { kNoMark, kCyan, kMagenta };

// Which pixel of a width x height surface carries which mark, clipped to the surface.
std::vector<Uint8> markMap(int width, int height, const SDL_Rect& s, const ClutMarker& marker,
                           bool line) {
    // One byte per pixel, rows packed at the surface's width whatever its pitch, so readers index
    // with y * width + x.
    std::vector<Uint8> map(static_cast<size_t>(width) * height, kNoMark);
    // Clipping is done per pixel, which lets the loops below run over negative or too large
    // coordinates. A later mark replaces an earlier one at the same pixel.
    auto put = [&](int x, int y, Mark mark) {
        if (x >= 0 && x < width && y >= 0 && y < height) map[static_cast<size_t>(y) * width + x] = mark;
    };
    // The horizontal edges end one column short of the right edge; for x 384 and width 256 they
    // stop at 638. Column 639, corners included, is filled by the vertical loop.
    for (int x = s.x; x <= s.x + s.w - 2; ++x) {
        put(x, s.y, kCyan);
        put(x, s.y + s.h - 1, kCyan);
    }
    for (int y = s.y; y < s.y + s.h; ++y) {
        put(s.x, y, kCyan);
        put(s.x + s.w - 1, y, kCyan);
    }
    // The line comes after the frame so that magenta replaces cyan where they cross. A count of 0
    // draws nothing even when the line is on.
    if (line) {
        for (int i = 0; i < marker.count; ++i) put(marker.x + i, marker.y, kMagenta);
    }
    return map;
}

// The overview (XRGB, 1024 wide) that must result: the image with the marks over it.
std::vector<Uint32> expectedOverview(const std::vector<Uint32>& image, const ViewerState& s) {
    // Starting from a copy of the unmarked image means that a mark left over from an earlier
    // drawing shows up as a difference.
    std::vector<Uint32> expected = image;
    const ViewSettings& v = s.view;
    // The marks are placed where the state says they are now, so the caller must pass the state as
    // it stands after the drawing. The map has 1024 * 512 entries and the image must have as many,
    // because both are walked with one index.
    std::vector<Uint8> map = markMap(1024, 512, v.selection, v.clutMarker, v.useClut);
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] == kCyan) expected[i] = 0x0000FFFF;
        if (map[i] == kMagenta) expected[i] = 0x00FF00FF;
    }
    return expected;
}

// A surface over caller memory, with guard bytes before and after it and between its rows.
struct GuardedSurface {
    // The surface points into this buffer, so the buffer must not be resized while the surface is
    // in use. Members are destroyed in reverse order, which releases the surface before its
    // pixels.
    std::vector<Uint8> memory;
    // Byte index in the memory of the surface's first pixel; what lies before it is guard.
    size_t offset;
    SurfacePtr surface;
};

// The guard and background values differ from each other and from every byte of the colours in the
// format table, so a stray write of a mark always changes a byte that is compared.
constexpr Uint8 kGuard = 0x99;
constexpr Uint8 kBackground = 0x41;
// Length of the guard at each end. A write that lands further away than this is outside the buffer
// and is not caught by the comparison.
constexpr size_t kGuardBytes = 256;

GuardedSurface makeGuardedSurface(Uint32 format, int width, int height, int pitch) {
    // The surface starts out null because it needs the address of the buffer, which exists only
    // once this object has been built.
    GuardedSurface g{std::vector<Uint8>(kGuardBytes * 2 + static_cast<size_t>(pitch) * height, kGuard),
                     kGuardBytes, ownSurface(nullptr)};
    const int bytesPerPixel = SDL_BYTESPERPIXEL(format);
    for (int y = 0; y < height; ++y) {
        // Only the pixel bytes of a row get the background. With a pitch larger than width times
        // pixel size, the rest of the row keeps the guard value, so a write past the right edge is
        // seen too.
        std::memset(g.memory.data() + g.offset + static_cast<size_t>(y) * pitch, kBackground,
                    static_cast<size_t>(width) * bytesPerPixel);
    }
    // SDL neither copies nor frees pixels passed in this way, so drawing goes straight into the
    // guarded buffer. Creation can fail and leave a null surface, which callers check before they
    // draw.
    g.surface = ownSurface(SDL_CreateRGBSurfaceWithFormatFrom(
        g.memory.data() + g.offset, width, height, SDL_BITSPERPIXEL(format), pitch, format));
    return g;
}

// The colour arrays have room for the widest format and only the first bytesPerPixel bytes count.
// In RGB 565 cyan is full green and blue, 0x07E0 + 0x001F = 0x07FF, stored low byte first as FF
// 07; magenta is 0xF800 + 0x001F = 0xF81F, stored as 1F F8. The 24-bit formats are named in byte
// order, so their arrays are mirror images.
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
    // Only the size and offset are taken from the guarded surface, not its contents. The
    // expectation is built afresh from guard, background and marks, so it cannot inherit a wrong
    // byte from the drawing under test.
    std::vector<Uint8> expected(g.memory.size(), kGuard);
    for (int y = 0; y < height; ++y) {
        Uint8* row = expected.data() + g.offset + static_cast<size_t>(y) * pitch;
        std::memset(row, kBackground, static_cast<size_t>(width) * f.bytesPerPixel);
        for (int x = 0; x < width; ++x) {
            Uint8 mark = map[static_cast<size_t>(y) * width + x];
            if (mark == kNoMark) continue;
            // Copying bytes works for three-byte pixels and for rows that start at odd addresses,
            // where a store through a wider integer type would not.
            std::memcpy(row + x * f.bytesPerPixel, mark == kCyan ? f.cyan : f.magenta,
                        f.bytesPerPixel);
        }
    }
    return expected;
}

TEST(DrawOverlayMarks, ColoursOfTheSurfaceFormatWrittenOnlyInsideTheSurface) {
    struct Geometry {
        const char* name;
        // The extra pitch is in bytes, not pixels, so that one value can give an odd row length in
        // several formats.
        int width, height, extraPitch;
        SDL_Rect selection;
        ClutMarker marker;
        bool line;
    };
    // The selection is passed on without clamping, so the rows can use positions that the viewer
    // would not allow. On every edge, 640 + 384 = 1024 and 8 + 504 = 512, so the frame touches the
    // last column and row. At x -20 and width 64 just the right edge, column 43, and parts of the
    // horizontal edges can show; the line from x -8 shows its last 8 pixels. In the last row
    // nothing may change.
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
            // An extra of 13 at 600 pixels gives 1213 bytes a row in RGB 565, so every second row
            // starts at an odd address. Code that steps by whole pixels instead of by the pitch
            // goes wrong here.
            const int pitch = geo.width * f.bytesPerPixel + geo.extraPitch;
            GuardedSurface g = makeGuardedSurface(f.format, geo.width, geo.height, pitch);
            ASSERT_TRUE(g.surface) << SDL_GetError();
            drawOverlayMarks(g.surface.get(), geo.selection, geo.marker, geo.line);
            const std::vector<Uint8> expected = expectedMemory(
                g, f, geo.width, geo.height, pitch,
                markMap(geo.width, geo.height, geo.selection, geo.marker, geo.line));
            // The whole buffer is compared at once, which covers missing marks, wrong colours and
            // writes into the guards. A result equal to the buffer's size means that no byte
            // differs.
            const size_t at = firstDifferentByte(g.memory, expected);
            // Both values are made signed before the subtraction, since a fault in the leading
            // guard has a negative distance from the first pixel and would wrap around as size_t.
            EXPECT_EQ(at, g.memory.size()) << "first wrong byte at " << static_cast<long>(at) -
                                                  static_cast<long>(g.offset)
                                           << " from the surface's first pixel";
        }
    }
}

TEST(DrawOverlayMarks, ExactWordsOnTheOverviewAndMagentaWinsAtCrossings) {
    SurfacePtr overview = makeOverviewSurface();
    ASSERT_TRUE(overview);
    SDL_FillRect(overview.get(), nullptr, 0);
    const SDL_Rect selection = {384, 192, 256, 128};
    // Indexing by 1024 words a row relies on the overview being 1024 pixels wide with 4 bytes each
    // and no padding between rows.
    auto at = [&](int x, int y) {
        return static_cast<const Uint32*>(overview->pixels)[y * 1024 + x];
    };
    // A line along the top edge from the left corner.
    drawOverlayMarks(overview.get(), selection, {376, 192, 16}, true);
    // The line covers x 376 to 391: eight pixels before the frame and the first eight of its top
    // edge. Pixel 392 is the first that must be cyan again.
    EXPECT_EQ(at(376, 192), 0x00FF00FFu) << "line before the frame";
    EXPECT_EQ(at(384, 192), 0x00FF00FFu) << "top-left corner under the line";
    EXPECT_EQ(at(391, 192), 0x00FF00FFu);
    EXPECT_EQ(at(392, 192), 0x0000FFFFu) << "top edge past the line";
    EXPECT_EQ(at(384, 193), 0x0000FFFFu) << "left edge below the line";

    // A line across the right edge.
    SDL_FillRect(overview.get(), nullptr, 0);
    // This line covers x 632 to 647 and crosses the right edge at 384 + 256 - 1 = 639. The bottom
    // edge lies at 192 + 128 - 1 = 319. Pixel 648 is the first past the line, and its 0 comes from
    // the fill just above, which also removed the first line.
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
    // The state below keeps plain pointers to this buffer and to both surfaces, so the rig has to
    // outlive every drawing and the vector must not be reallocated after the setup.
    std::vector<Uint8> vram;
    std::vector<Uint32> image;  // the VRAM image as the overview shows it
    // Both start out null and are filled by the setup, which checks them before their pointers go
    // into the state.
    SurfacePtr vramSurface = ownSurface(nullptr);
    SurfacePtr overview = ownSurface(nullptr);
    ViewerState state;
};

// A state over a noise image whose overview holds the whole image, as after a load.
void setUpRig(OverviewRig& rig, Uint32 seed) {
    // The setup returns void because the ASSERT macros can be used only in such functions. The
    // image that the tests expect is computed from the same bytes that the VRAM surface is made
    // from.
    rig.vram = makeNoiseVram(seed);
    rig.image = overviewImageOf(rig.vram);
    rig.vramSurface = makeVramSurface(rig.vram);
    rig.overview = makeOverviewSurface();
    ASSERT_TRUE(rig.vramSurface && rig.overview);
    rig.state.screens.vramBuffer = rig.vram.data();
    rig.state.screens.vramSurface = rig.vramSurface.get();
    rig.state.screens.overviewSurface = rig.overview.get();
    // The copy converts the VRAM pixels to the overview's format, as the repaints under test are
    // expected to do.
    SDL_BlitSurface(rig.vramSurface.get(), nullptr, rig.overview.get(), nullptr);
    const std::vector<Uint32> loaded = pixelsOf32(rig.overview.get());
    // If SDL's conversion and the computed image differed, each later comparison would fail and
    // point at the marks. Checking the unmarked copy first keeps the two causes apart.
    ASSERT_TRUE(loaded == rig.image) << "the overview copy widens components differently: "
                                     << firstDifference(loaded, rig.image, 1024);
}

::testing::AssertionResult overviewMatches(const OverviewRig& rig) {
    const std::vector<Uint32> actual = pixelsOf32(rig.overview.get());
    // The marks are expected where the state puts them after the drawing, so this compares pixels
    // with state. A wrongly clamped position that is drawn faithfully passes here, which is why
    // the tests check the positions separately.
    const std::vector<Uint32> expected = expectedOverview(rig.image, rig.state);
    if (actual == expected) return ::testing::AssertionSuccess();
    const ViewSettings& v = rig.state.view;
    return ::testing::AssertionFailure()
           << "selection " << rectText(v.selection) << ", marker (" << v.clutMarker.x << ", "
           << v.clutMarker.y << ") count " << v.clutMarker.count
           << (v.useClut ? ", line drawn" : ", no line") << "; "
           << firstDifference(actual, expected, 1024);
}

TEST(DrawOverview, FirstDrawingFramesTheInitialSelection) {
    OverviewRig rig;
    setUpRig(rig, 31);
    // The step is still 0 because no key has been applied; the clamps must leave the initial state
    // as it is under that step.
    ASSERT_EQ(rig.state.view.moveStep, 0);
    drawOverview(rig.state.screens, rig.state.view);
    EXPECT_TRUE(sameRect(rig.state.view.selection, {384, 192, 256, 128}))
        << rectText(rig.state.view.selection);
    EXPECT_EQ(rig.state.view.clutMarker.x, 384);
    EXPECT_EQ(rig.state.view.clutMarker.y, 192);
    EXPECT_EQ(rig.state.view.clutStep, 16);
    EXPECT_TRUE(overviewMatches(rig));
}

TEST(DrawOverview, ClutStepFollowsTheView) {
    const struct {
        ViewMode mode;
        int clutStep;
    } cases[] = {{ViewMode::Bpp4, 16}, {ViewMode::Bpp8, 256}, {ViewMode::Bpp15, 16}, {ViewMode::Bpp24, 16}};
    OverviewRig rig;
    setUpRig(rig, 32);
    for (const auto& c : cases) {
        rig.state.view.viewMode = c.mode;
        // Zero is not a valid result for any view, so the value checked below must have been set
        // by this drawing and not left by the previous mode. The order also has the step return
        // from 256 to 16 after the 8 BPP view.
        rig.state.view.clutStep = 0;
        drawOverview(rig.state.screens, rig.state.view);
        EXPECT_EQ(rig.state.view.clutStep, c.clutStep) << static_cast<Uint32>(c.mode);
    }
}

// A view switch runs in the key handler; the in-process key tests drive it through the real
// handler. The presses here change the state as the keys documentation says.
struct KeyChange {
    const char* name;
    SDL_Rect selection;  // before, already drawn
    ClutMarker marker;
    ViewMode mode;
    bool useClut;
    // The step in force at the earlier drawing. The change sets its own step, so some rows go from
    // 1 to 8 or from 8 to 1 and the erasing cannot depend on the two being equal.
    int moveStep;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // change leaves the state unclamped; the drawing that follows has to bring it back into range.
    void (*apply)(ViewSettings&);
    // The values after the second drawing, with the clamps applied. D at the right edge first
    // makes x 776, which 1024 - 256 brings back to 768.
    SDL_Rect selectionAfter;
    int markerX, markerY;
};

// The Left and Right rows move by the clutStep that the first drawing derived from the view, so
// 256 becomes 512 in 8 BPP and 400 becomes 416 in 4 BPP. The row with 511 rows shows that this
// height is kept at step 1: y goes from 1 to 2 and returns to 512 - 511 = 1. In the last rows the
// two marks cross or stay put, so erasing one must not leave a hole in the other.
const KeyChange kKeyChanges[] = {
    {"D moves right by 8", {384, 192, 256, 128}, {384, 192, 16}, ViewMode::Bpp15, false, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.x += 8; }, {392, 192, 256, 128}, 384, 192},
    {"Ctrl+A moves left by 1", {384, 192, 256, 128}, {384, 192, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 1; s.selection.x -= 1; }, {383, 192, 256, 128}, 384, 192},
    {"W moves up by 8", {384, 192, 256, 128}, {384, 192, 16}, ViewMode::Bpp4, false, 1,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.y -= 8; }, {384, 184, 256, 128}, 384, 192},
    {"Ctrl+S moves down by 1 after the first drawing", {384, 192, 256, 128}, {384, 192, 0},
     ViewMode::Bpp15, false, 0, [](ViewSettings& s) { s.moveStep = 1; s.selection.y += 1; },
     {384, 193, 256, 128}, 384, 192},
    {"Shift+D widens by 8", {384, 192, 256, 128}, {256, 192, 256}, ViewMode::Bpp8, false, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.w += 8; }, {384, 192, 264, 128}, 256, 192},
    {"Shift+A narrows by 8", {384, 192, 256, 128}, {384, 192, 16}, ViewMode::Bpp15, false, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.w -= 8; }, {384, 192, 248, 128}, 384, 192},
    {"Shift+S grows by 8 rows", {384, 192, 256, 128}, {384, 192, 16}, ViewMode::Bpp15, false, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.h += 8; }, {384, 192, 256, 136}, 384, 192},
    {"Shift+W shrinks by 8 rows", {384, 192, 256, 128}, {384, 192, 16}, ViewMode::Bpp15, false, 1,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.h -= 8; }, {384, 192, 256, 120}, 384, 192},
    {"D at the right edge stays", {768, 0, 256, 504}, {0, 0, 16}, ViewMode::Bpp15, false, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.x += 8; }, {768, 0, 256, 504}, 0, 0},
    {"Shift+D at the right edge moves left", {648, 100, 376, 64}, {0, 0, 16}, ViewMode::Bpp15,
     false, 8, [](ViewSettings& s) { s.moveStep = 8; s.selection.w += 8; }, {640, 100, 384, 64}, 0, 0},
    {"Shift+S at 504 rows is cut back", {0, 8, 64, 504}, {0, 0, 16}, ViewMode::Bpp15, false, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.h += 8; }, {0, 8, 64, 504}, 0, 0},
    {"A at the corner repaints past the edges", {0, 0, 64, 64}, {0, 0, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.selection.x -= 8; }, {0, 0, 64, 64}, 0, 0},
    {"Ctrl+S at the bottom with 511 rows", {960, 1, 64, 511}, {1008, 511, 16}, ViewMode::Bpp4,
     true, 1, [](ViewSettings& s) { s.moveStep = 1; s.selection.y += 1; }, {960, 1, 64, 511}, 1008, 511},
    {"Up moves the marker 8 rows", {384, 192, 256, 128}, {400, 200, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.y -= 8; }, {384, 192, 256, 128}, 400, 192},
    {"Ctrl+Down moves the marker 1 row", {384, 192, 256, 128}, {400, 200, 16}, ViewMode::Bpp4,
     true, 8, [](ViewSettings& s) { s.moveStep = 1; s.clutMarker.y += 1; }, {384, 192, 256, 128}, 400, 201},
    {"Right moves the marker 16 words", {384, 192, 256, 128}, {400, 200, 16}, ViewMode::Bpp4, true,
     8, [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x += s.clutStep; }, {384, 192, 256, 128}, 416, 200},
    {"Left moves the marker 16 words", {384, 192, 256, 128}, {400, 200, 16}, ViewMode::Bpp4, true,
     1, [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x -= s.clutStep; }, {384, 192, 256, 128}, 384, 200},
    {"Right at 1008 comes back", {384, 192, 256, 128}, {1008, 5, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x += s.clutStep; }, {384, 192, 256, 128}, 1008, 5},
    {"Left at 0 stays", {384, 192, 256, 128}, {0, 5, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x -= s.clutStep; }, {384, 192, 256, 128}, 0, 5},
    {"Up at row 0 stays", {384, 192, 256, 128}, {16, 0, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.y -= 8; }, {384, 192, 256, 128}, 16, 0},
    {"Down at row 511 stays", {384, 192, 256, 128}, {16, 511, 16}, ViewMode::Bpp4, true, 8,
     [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.y += 8; }, {384, 192, 256, 128}, 16, 511},
    {"Right in 8 BPP moves 256 words", {384, 192, 256, 128}, {256, 300, 256}, ViewMode::Bpp8, true,
     8, [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x += s.clutStep; }, {384, 192, 256, 128}, 512, 300},
    {"Left in 8 BPP moves 256 words", {384, 192, 256, 128}, {512, 300, 256}, ViewMode::Bpp8, true,
     8, [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x -= s.clutStep; }, {384, 192, 256, 128}, 256, 300},
    {"Right at 768 in 8 BPP comes back", {384, 192, 256, 128}, {768, 300, 256}, ViewMode::Bpp8,
     true, 8, [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.x += s.clutStep; }, {384, 192, 256, 128}, 768, 300},
    {"line on the outline's top row moves down", {384, 192, 256, 128}, {368, 192, 16},
     ViewMode::Bpp4, true, 8, [](ViewSettings& s) { s.moveStep = 8; s.clutMarker.y += 8; },
     {384, 192, 256, 128}, 368, 200},
    {"outline moves off a crossing line", {384, 192, 256, 128}, {624, 250, 16}, ViewMode::Bpp4,
     true, 8, [](ViewSettings& s) { s.moveStep = 8; s.selection.x -= 8; }, {376, 192, 256, 128}, 624, 250},
    {"Shift alone redraws in place", {100, 100, 64, 64}, {512, 100, 256}, ViewMode::Bpp8, true, 1,
     [](ViewSettings& s) { s.moveStep = 8; }, {100, 100, 64, 64}, 512, 100},
};

TEST(DrawOverview, SingleKeyChangeLeavesNoTraceOfThePreviousMarks) {
    OverviewRig rig;
    // One rig serves all the rows; what a row depends on is set again at the top of the loop,
    // before its first drawing.
    setUpRig(rig, 33);
    for (const KeyChange& c : kKeyChanges) {
        SCOPED_TRACE(c.name);
        // Start from a clean overview, draw the state before the key, then the key's change.
        SDL_BlitSurface(rig.vramSurface.get(), nullptr, rig.overview.get(), nullptr);
        ViewerState& s = rig.state;
        s.view.selection = c.selection;
        s.view.clutMarker = c.marker;
        s.view.viewMode = c.mode;
        s.view.useClut = c.useClut;
        s.view.moveStep = c.moveStep;
        // This drawing puts down the marks that the next one has to erase, and it sets clutStep,
        // which some of the changes read.
        drawOverview(s.screens, s.view);
        // The first drawing clamps as well. If it moved the selection or the marker, the row would
        // test another change than the one it describes, so the row stops here.
        ASSERT_TRUE(sameRect(s.view.selection, c.selection)) << "the state before must be a legal one";
        ASSERT_EQ(s.view.clutMarker.x, c.marker.x) << "the state before must be a legal one";
        ASSERT_TRUE(overviewMatches(rig)) << "before the key";

        c.apply(s.view);
        // No fresh copy of the image is made between the two drawings, so the old marks disappear
        // only if this call repaints them.
        drawOverview(s.screens, s.view);
        EXPECT_TRUE(sameRect(s.view.selection, c.selectionAfter))
            << rectText(s.view.selection) << ", expected " << rectText(c.selectionAfter);
        EXPECT_EQ(s.view.clutMarker.x, c.markerX);
        EXPECT_EQ(s.view.clutMarker.y, c.markerY);
        // The whole overview is compared, so this catches old marks that remain, new marks that
        // the repaint covered, and image pixels restored from the wrong place.
        EXPECT_TRUE(overviewMatches(rig)) << "after the key";
    }
}

TEST(DrawOverview, NeverWritesOutsideASmallerOverview) {
    std::vector<Uint8> vram = makeNoiseVram(35);
    const std::vector<Uint32> image = overviewImageOf(vram);
    SurfacePtr vramSurface = makeVramSurface(vram);
    ASSERT_TRUE(vramSurface);
    // The surface is smaller than the VRAM image in both directions, and the 20 extra bytes leave
    // a strip of guard after every row.
    const int width = 700, height = 300, pitch = width * 4 + 20;
    GuardedSurface g = makeGuardedSurface(SDL_PIXELFORMAT_RGB888, width, height, pitch);
    ASSERT_TRUE(g.surface);
    // SDL clips the copy to the surface, so the overview starts out with the top-left 700 x 300
    // pixels of the image and the guards untouched.
    SDL_BlitSurface(vramSurface.get(), nullptr, g.surface.get(), nullptr);

    ViewerState s;
    s.screens.vramBuffer = vram.data();
    s.screens.vramSurface = vramSurface.get();
    s.screens.overviewSurface = g.surface.get();
    s.view.viewMode = ViewMode::Bpp8;
    s.view.useClut = true;
    s.view.moveStep = 8;
    // Legal within VRAM but too large for this surface: the frame reaches x 855 and y 377, past
    // the right and bottom edges at 699 and 299. Both marking and erasing therefore have to clip.
    s.view.selection = {600, 250, 256, 128};
    s.view.clutMarker = {600, 290, 256};
    drawOverview(s.screens, s.view);
    // The second drawing must erase the old marks as well as draw the new ones. The line moves
    // from row 290 to 298, still inside the 300 rows, so its new place can be checked.
    s.view.selection.x += 8;
    s.view.clutMarker.y += 8;
    drawOverview(s.screens, s.view);

    // Expected: guards everywhere, the image clipped to the surface, the marks over it.
    std::vector<Uint8> expected(g.memory.size(), kGuard);
    // The marks are read back from the state and not from the values set above, because the
    // drawing may have aligned the marker.
    const std::vector<Uint8> map = markMap(width, height, s.view.selection, s.view.clutMarker, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Uint8 mark = map[static_cast<size_t>(y) * width + x];
            // The mark map is packed at the surface's width of 700, but the image keeps rows of
            // 1024, so the two need different row lengths. Mixing them up would shear the expected
            // picture.
            Uint32 pixel = mark == kCyan ? 0x0000FFFFu
                         : mark == kMagenta ? 0x00FF00FFu
                                            : image[static_cast<size_t>(y) * 1024 + x];
            // The destination uses the pitch in bytes, which leaves the guard strip between the
            // rows at its first value.
            std::memcpy(expected.data() + g.offset + static_cast<size_t>(y) * pitch + x * 4, &pixel, 4);
        }
    }
    // One comparison covers the picture and the guards, so a repaint that runs past a row's end
    // fails even if every visible pixel is right.
    const size_t at = firstDifferentByte(g.memory, expected);
    EXPECT_EQ(at, g.memory.size()) << "first wrong byte at " << static_cast<long>(at) -
                                          static_cast<long>(g.offset);
}

}  // namespace

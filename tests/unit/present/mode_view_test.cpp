// The Mode viewer's size in each view and the indexed surfaces made for it.
#include "present/mode_view.h"

#include <gtest/gtest.h>

namespace {

// Sizes worked out by hand from a selection in 16-bit words: a word holds four 4-bit or two 8-bit
// pixels, so 256 words give 1024 or 512 columns and 384 words give 1536 or 768. The height is the
// selection's row count. The last two rows show the whole image instead; at 24 BPP its 1024 words
// hold 682 whole pixels (1024 * 2 / 3, rounded down).
TEST(ModeViewSize, EachView) {
    struct Case {
        const char* name;
        ViewMode mode;
        WordRect selection;
        int w, h;
    };
    const Case cases[] = {
        {"4 BPP, initial selection", ViewMode::Bpp4, {384, 192, 256, 128}, 1024, 128},
        {"8 BPP, initial selection", ViewMode::Bpp8, {384, 192, 256, 128}, 512, 128},
        {"4 BPP, widest selection", ViewMode::Bpp4, {640, 0, 384, 64}, 1536, 64},
        {"8 BPP, widest selection", ViewMode::Bpp8, {640, 0, 384, 64}, 768, 64},
        {"4 BPP, tallest at step 8", ViewMode::Bpp4, {0, 8, 64, 504}, 256, 504},
        {"15 BPP, whatever the selection", ViewMode::Bpp15, {0, 8, 64, 504}, 1024, 512},
        {"24 BPP, whatever the selection", ViewMode::Bpp24, {0, 8, 64, 504}, 682, 512},
    };
    for (const Case& c : cases) {
        SDL_Point size = modeViewSize(c.mode, c.selection);
        EXPECT_EQ(size.x, c.w) << c.name;
        EXPECT_EQ(size.y, c.h) << c.name;
    }
}

// One Screens serves both modes, so after the loop both surfaces exist and the last checks can
// tell a replaced surface from an untouched one.
TEST(RecreateIndexSurface, NewSurfaceFitsTheSelectionWithRowsBackToBack) {
    Screens screens;
    WordRect selection = {640, 8, 384, 504};
    struct Case {
        ViewMode mode;
        int w;
    };
    const Case cases[] = {{ViewMode::Bpp4, 1536}, {ViewMode::Bpp8, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ASSERT_TRUE(recreateIndexSurface(screens, c.mode, selection));
        // Reads the member itself, so that the comparison below tests the lookup of
        // indexSurfaceFor.
        SDL_Surface* surface =
            c.mode == ViewMode::Bpp4 ? screens.index4Surface.get() : screens.index8Surface.get();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface, indexSurfaceFor(screens, c.mode));
        EXPECT_EQ(surface->w, c.w);
        EXPECT_EQ(surface->h, 504);
        // At one byte a pixel, a pitch equal to the width means no padding between rows.
        EXPECT_EQ(surface->pitch, c.w);
        EXPECT_EQ(surface->format->BitsPerPixel, 8);
        ASSERT_NE(surface->format->palette, nullptr);
        EXPECT_EQ(surface->format->palette->ncolors, 256);
    }
    // A second call replaces the surface at the new size.
    selection = {384, 192, 256, 128};
    ASSERT_TRUE(recreateIndexSurface(screens, ViewMode::Bpp4, selection));
    EXPECT_EQ(screens.index4Surface->w, 1024);
    EXPECT_EQ(screens.index4Surface->h, 128);
    EXPECT_EQ(screens.index8Surface->w, 768) << "the other view's surface is left alone";
    EXPECT_EQ(indexSurfaceFor(screens, ViewMode::Bpp15), nullptr);
    EXPECT_EQ(indexSurfaceFor(screens, ViewMode::Bpp24), nullptr);
}

}  // namespace

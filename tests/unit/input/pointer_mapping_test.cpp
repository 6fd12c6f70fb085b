// The VRAM word under a pixel of the Mode viewer in each view.
#include "input/mouse_input.h"

#include <gtest/gtest.h>

namespace {

// Checks how a viewer pixel becomes a VRAM word. The indexed views divide px by 4 or 2 and add the
// selection's origin, while the 15 and 24 BPP views start at word 0 and ignore the selection.
TEST(PointerToVram, EachView) {
    // The origin is not zero, so a view that wrongly adds or omits it fails: at 4 BPP pixel (7, 3)
    // gives 384 + 7 / 4 = 385 and 192 + 3 = 195.
    const WordRect initial = {384, 192, 256, 128};
    struct Case {
        const char* name;
        ViewMode mode;
        WordRect selection;
        Uint32 px, py;
        // Signed, unlike px and py, so a wrapped sum can come out negative: at 8 BPP 0xFFFFFFFE /
        // 2 + 384 is 0x8000017F, which reads as -2147483265.
        int x, y;
    };
    const Case cases[] = {
        {"4 BPP: a pixel is a quarter word", ViewMode::Bpp4, initial, 7, 3, 385, 195},
        {"4 BPP: title example", ViewMode::Bpp4, initial, 40, 10, 394, 202},
        {"4 BPP: last pixel of the widest view", ViewMode::Bpp4, {640, 8, 384, 504}, 1535, 503, 1023, 511},
        {"8 BPP: a pixel is half a word", ViewMode::Bpp8, initial, 7, 3, 387, 195},
        {"8 BPP: origin is the selection", ViewMode::Bpp8, initial, 0, 0, 384, 192},
        {"15 BPP: the pixel itself", ViewMode::Bpp15, initial, 5, 7, 5, 7},
        {"15 BPP: last word", ViewMode::Bpp15, initial, 1023, 511, 1023, 511},
        {"24 BPP: a pixel is 1.5 words", ViewMode::Bpp24, initial, 681, 0, 1021, 0},
        {"24 BPP: odd pixel rounds down", ViewMode::Bpp24, initial, 1, 9, 1, 9},
        {"24 BPP: even pixel", ViewMode::Bpp24, initial, 2, 511, 3, 511},
        // Positions off the window are unsigned before they are divided, and wrap at 32 bits.
        {"15 BPP: -1 stays -1 bit for bit", ViewMode::Bpp15, initial, 0xFFFFFFFFu, 0xFFFFFFFEu, -1, -2},
        {"4 BPP: -4 divided as unsigned", ViewMode::Bpp4, initial, 0xFFFFFFFCu, 0xFFFFFFFFu, 1073742207, 191},
        {"8 BPP: -2 divided as unsigned", ViewMode::Bpp8, initial, 0xFFFFFFFEu, 0, -2147483265, 192},
        {"24 BPP: 3x wraps before the halving", ViewMode::Bpp24, initial, 0xFFFFFFFFu, 0, 2147483646, 0},
        {"24 BPP: wrapped 3x, then halved", ViewMode::Bpp24, initial, 0x80000001u, 0, 1073741825, 0},
    };
    for (const Case& c : cases) {
        const WordPoint vram = pointerToVram(c.mode, c.selection, c.px, c.py);
        EXPECT_EQ(vram.x, c.x) << c.name;
        EXPECT_EQ(vram.y, c.y) << c.name;
    }
}

}  // namespace

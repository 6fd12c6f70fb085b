// A model of the rules for the settings that inputs change, written from the keys' documentation
// rather than from the code, for the storm and for the settings' own tests. It needs no SDL.
#pragma once

#include "settings/view_settings.h"

#include <algorithm>

// The model: the viewer's rules for the state that events change, as the keys are documented
// (the selection 64 to 384 words wide and 64 to 504 rows tall at step 8, inside VRAM; the CLUT
// marker snapped to 16 words, 256 in the 8 BPP view, its palette's run of words inside its row),
// in a form of its own: each limit is a range a value is brought into, and the snap is a floor
// division, so a misreading shared with the code's clamps would show.

struct Model {
    WordRect sel = {384, 192, 256, 128};
    int markerX = 384, markerY = 192, count = 0;
    ViewMode mode = ViewMode::Bpp15;
    bool useClut = false;
    bool grayReversed = false;
    int moveStep = 0;
    int clutStep = 16;
    bool running = true;
};

inline bool indexed(ViewMode mode) { return mode == ViewMode::Bpp4 || mode == ViewMode::Bpp8; }
// A view's palette size, and the width of one CLUT, which the marker snaps to.
inline int entriesOf(ViewMode mode) { return mode == ViewMode::Bpp8 ? 256 : 16; }
inline int clutWidthOf(ViewMode mode) { return mode == ViewMode::Bpp8 ? 256 : 16; }

// The value of [low, high] nearest to v; low never exceeds high here.
inline int into(int v, int low, int high) { return std::max(low, std::min(v, high)); }

// The largest multiple of `width` not above x, for a negative x too.
inline int snapDown(int x, int width) {
    int quotient = x / width;  // rounds towards zero
    if (quotient * width > x) --quotient;
    return quotient * width;
}

// Where the marker lies for a view: snapped to its CLUT width, then moved back so that a
// palette of `entries` words read there stays in the row, and on one of the 512 rows.
inline void placeMarker(Model& m, int width, int entries) {
    m.markerX = into(snapDown(m.markerX, width), 0, 1024 - entries);
    m.markerY = into(m.markerY, 0, 511);
}

// The limits after a change: the selection at least 8 steps (none before any key) and at most
// 384 words wide, at least 8 steps and at most 512 - step rows tall (504 at step 8), inside
// VRAM; the marker for the view shown and the palette built last.
inline void modelDrawOverview(Model& m) {
    const int step = m.moveStep;
    m.sel.w = into(m.sel.w, 8 * step, 384);
    m.sel.h = into(m.sel.h, 8 * step, 512 - step);
    m.sel.x = into(m.sel.x, 0, 1024 - m.sel.w);
    m.sel.y = into(m.sel.y, 0, 512 - m.sel.h);
    m.clutStep = clutWidthOf(m.mode);
    placeMarker(m, m.clutStep, m.count);
}

// The keys as the model knows them, by the letter or arrow on them.
enum class ModelKey { Other, Escape, A, D, W, S, Up, Down, Left, Right, Backquote };

// The press's own change, then the common tail. Returns true when it refreshed the titles
// (Backquote does, before its tail).
inline bool modelPress(Model& m, ModelKey key, bool shift, bool ctrl, Model& titled) {
    const int step = ctrl && !shift ? 1 : 8;
    m.moveStep = step;
    bool titles = false;
    switch (key) {
        case ModelKey::Escape: m.running = false; break;
        case ModelKey::A: shift ? m.sel.w -= 8 : m.sel.x -= step; break;
        case ModelKey::D: shift ? m.sel.w += 8 : m.sel.x += step; break;
        case ModelKey::W: shift ? m.sel.h -= 8 : m.sel.y -= step; break;
        case ModelKey::S: shift ? m.sel.h += 8 : m.sel.y += step; break;
        case ModelKey::Up: m.markerY -= step; break;
        case ModelKey::Down: m.markerY += step; break;
        case ModelKey::Left: m.markerX -= m.clutStep; break;
        case ModelKey::Right: m.markerX += m.clutStep; break;
        case ModelKey::Backquote:
            if (indexed(m.mode)) m.grayReversed = !m.grayReversed;
            titled = m;
            titles = true;
            break;
        case ModelKey::Other: break;
    }
    modelDrawOverview(m);
    if (indexed(m.mode)) m.count = entriesOf(m.mode);
    return titles;
}

// The release of any key but Enter (which asks for a reload and does nothing else): digit is the
// digit on the key, -1 for a key without one. Every such release ends by refreshing the titles.
inline void modelRelease(Model& m, int digit, bool shift, Model& titled) {
    ViewMode target = m.mode;
    switch (digit) {
        case 0:
        case 9: {
            target = digit == 0 ? ViewMode::Bpp24 : ViewMode::Bpp15;
            m.useClut = false;
            if (m.mode != target) {
                const bool leaving = indexed(m.mode);
                m.mode = target;
                // Leaving an indexed view redraws the overlay, so the CLUT line goes with it.
                if (leaving) modelDrawOverview(m);
            }
            break;
        }
        case 1:
        case 2:
            m.mode = digit == 1 ? ViewMode::Bpp4 : ViewMode::Bpp8;
            m.useClut = shift;
            // The palette is read for the new view, so the marker must fit that view's.
            placeMarker(m, clutWidthOf(m.mode), entriesOf(m.mode));
            m.count = entriesOf(m.mode);
            modelDrawOverview(m);
            break;
        default: break;
    }
    titled = m;
}

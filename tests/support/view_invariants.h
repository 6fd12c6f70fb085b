// What must hold of a running viewer between any two events, written from the viewer's rules
// rather than from its code, for the harnesses that drive it with random input.
#pragma once

#include "app/viewer_state.h"

#include <cstdio>
#include <string>

// What a view needs from the Mode viewer and from its indexed surface.
struct ViewNeeds {
    bool indexed;
    int windowW, windowH;    // the Mode viewer's client size
    int surfaceW, surfaceH;  // the indexed surface (indexed views only)
    int clutStep;            // the marker's alignment
    int entries;             // palette entries (indexed views only)
};

inline ViewNeeds viewNeeds(ViewMode mode, const WordRect& sel) {
    switch (mode) {
        case ViewMode::Bpp4: return {true, 4 * sel.w, sel.h, 4 * sel.w, sel.h, 16, 16};
        case ViewMode::Bpp8: return {true, 2 * sel.w, sel.h, 2 * sel.w, sel.h, 256, 256};
        case ViewMode::Bpp15: return {false, 1024, 512, 0, 0, 16, 0};
        case ViewMode::Bpp24: break;
    }
    return {false, 682, 512, 0, 0, 16, 0};
}

// Records the first broken rule in `why`; the text is built only on failure, so the check costs
// next to nothing on the path that holds.
inline bool failCheck(std::string& why, const char* format, int a = 0, int b = 0, int c = 0,
                      int d = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    why = text;
    return false;
}

// The selection: sizes change only by 8 on Shift presses, whose step is always 8, so whatever the
// step of later presses (the 1-word step allows 8..511 rows) they stay multiples of 8 within
// 64..384 and 64..504, and the whole selection lies inside VRAM.
inline bool checkSelection(const WordRect& sel, std::string& why) {
    if (sel.w % 8 != 0 || sel.w < 64 || sel.w > 384) {
        return failCheck(why, "selection width %d is not a multiple of 8 in 64..384", sel.w);
    }
    if (sel.h % 8 != 0 || sel.h < 64 || sel.h > 504) {
        return failCheck(why, "selection height %d is not a multiple of 8 in 64..504", sel.h);
    }
    if (sel.x < 0 || sel.x > 1024 - sel.w) {
        return failCheck(why, "selection x %d outside 0..%d (w %d)", sel.x, 1024 - sel.w, sel.w);
    }
    if (sel.y < 0 || sel.y > 512 - sel.h) {
        return failCheck(why, "selection y %d outside 0..%d (h %d)", sel.y, 512 - sel.h, sel.h);
    }
    return true;
}

// The CLUT marker: its run of `count` words lies in its row, its x is a multiple of 16 (every
// limit it can be clamped to is one), and in an indexed view it is aligned for that view's palette.
inline bool checkClutMarker(const ViewerState& s, std::string& why) {
    const ClutMarker& m = s.view.clutMarker;
    const ViewNeeds needs = viewNeeds(s.view.viewMode, s.view.selection);
    if (m.count != 0 && m.count != 16 && m.count != 256) {
        return failCheck(why, "marker count %d is none of 0, 16, 256", m.count);
    }
    if (m.y < 0 || m.y > 511) return failCheck(why, "marker y %d outside 0..511", m.y);
    if (m.x < 0 || m.x > 1024 - m.count) {
        return failCheck(why, "marker x %d outside 0..%d", m.x, 1024 - m.count);
    }
    if (m.x % 16 != 0) return failCheck(why, "marker x %d is not a multiple of 16", m.x);
    if (clutStepOf(s.view) != needs.clutStep)
        return failCheck(why, "clutStep %d where the view needs %d", clutStepOf(s.view),
                         needs.clutStep);
    if (needs.indexed) {
        if (m.count != needs.entries)
            return failCheck(why, "marker count %d in a view of %d entries", m.count,
                             needs.entries);
        if (m.x % needs.clutStep != 0) {
            return failCheck(why, "marker x %d is not a multiple of %d", m.x, needs.clutStep);
        }
    }
    return true;
}

// The shown indexed surface and the Mode viewer have the sizes the view needs.
inline bool checkShownSizes(const ViewerState& s, std::string& why) {
    const ViewNeeds needs = viewNeeds(s.view.viewMode, s.view.selection);
    if (needs.indexed) {
        const SDL_Surface* surface =
            s.view.viewMode == ViewMode::Bpp4 ? s.screens.index4Surface.get() : s.screens.index8Surface.get();
        if (!surface) return failCheck(why, "the shown view has no indexed surface");
        if (surface->w != needs.surfaceW || surface->h != needs.surfaceH)
            return failCheck(why, "indexed surface %d x %d where the view needs %d x %d",
                             surface->w, surface->h, needs.surfaceW, needs.surfaceH);
        if (surface->pitch != surface->w)
            return failCheck(why, "indexed surface pitch %d for width %d", surface->pitch,
                             surface->w);
    }
    int w = 0, h = 0;
    if (s.screens.joined.on) {
        w = s.screens.joined.modeSize.x;
        h = s.screens.joined.modeSize.y;
    } else {
        SDL_GetWindowSize(s.screens.modeWindow.get(), &w, &h);
    }
    if (w != needs.windowW || h != needs.windowH)
        return failCheck(why, "Mode viewer %d x %d where the view needs %d x %d", w, h,
                         needs.windowW, needs.windowH);
    return true;
}

inline bool checkViewerInvariants(const ViewerState& s, std::string& why) {
    if (!s.failure.empty()) {
        why = "the run failed: " + s.failure;
        return false;
    }
    return checkSelection(s.view.selection, why) && checkClutMarker(s, why) &&
           checkShownSizes(s, why);
}

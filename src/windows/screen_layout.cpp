// The layout rule in two steps: a few candidate places, then the choice among them, in order
// and scored by how much of the Mode viewer the usable area shows.
#include "windows/screen_layout.h"

#include "pixels/vram_layout.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A window's frame: its outer rectangle, and where the client lies inside it.
struct Frame {
    SDL_Rect outer;
    FrameBorders borders;
    SDL_Point client() const { return {outer.x + borders.left, outer.y + borders.top}; }
    int right() const { return outer.x + outer.w; }
    int bottom() const { return outer.y + outer.h; }
};

Frame frameAt(int x, int y, SDL_Point clientSize, const FrameBorders& borders) {
    return {{x, y, clientSize.x + borders.left + borders.right,
             clientSize.y + borders.top + borders.bottom},
            borders};
}

// The start of a span of length size placed as near wanted as fits in [low, high); the low
// end when it is too long for the range.
int clampSpan(int wanted, int size, int low, int high) {
    return std::max(low, std::min(wanted, high - size));
}

bool inside(const SDL_Rect& r, const SDL_Rect& area) {
    return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
           r.y + r.h <= area.y + area.h;
}

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

long long visibleArea(SDL_Point at, SDL_Point size, const SDL_Rect& area) {
    const long long w = std::min(at.x + size.x, area.x + area.w) - std::max(at.x, area.x);
    const long long h = std::min(at.y + size.y, area.y + area.h) - std::max(at.y, area.y);
    return w > 0 && h > 0 ? w * h : 0;
}

struct Candidate {
    Frame overview;
    Frame mode;
    LayoutRule rule;
};

// The places worth trying, in the order of their rules; the first three rules hold only with
// both frames wholly inside the area, the last are scored by how much of the Mode viewer shows.
struct Candidates {
    Candidate places[7];
    int count = 0;
    int firstLargestPart = 0;
};

Candidates candidatesFor(const SDL_Rect& usable, SDL_Point overviewAt,
                         const FrameBorders& overviewBorders, SDL_Point overviewSize,
                         const FrameBorders& modeBorders, SDL_Point modeSize) {
    const int left = usable.x, top = usable.y;
    const int right = usable.x + usable.w, bottom = usable.y + usable.h;
    const Frame kept = frameAt(overviewAt.x - overviewBorders.left,
                               overviewAt.y - overviewBorders.top, overviewSize, overviewBorders);
    const int ow = kept.outer.w, oh = kept.outer.h;
    const Frame modeShape = frameAt(0, 0, modeSize, modeBorders);
    const int mw = modeShape.outer.w, mh = modeShape.outer.h;
    // Side by side the frames stand as far apart as the Mode viewer's title bar puts them in
    // the stack, so a compositor's shadow around the overview falls between them, not on VRAM.
    const int gap = modeBorders.top;
    const int sw = mw + gap;  // the Mode viewer's frame with the gap beside it

    // The Mode viewer's client directly below the overview's frame, at the overview's client x.
    auto below = [&](const Frame& overview) {
        const SDL_Point at =
            modeViewerPosition(overview.client(), overviewSize, overviewBorders, modeBorders);
        return frameAt(at.x - modeBorders.left, at.y - modeBorders.top, modeSize, modeBorders);
    };
    auto overviewFrame = [&](int x, int y) { return frameAt(x, y, overviewSize, overviewBorders); };

    Candidates out;
    Candidate* places = out.places;
    int& count = out.count;
    // 1. As the overview is, with the Mode viewer below it.
    places[count++] = {kept, below(kept), LayoutRule::Kept};
    // 2. The same stack with the overview's frame at the top, moved sideways only to fit.
    {
        const int stackLeft = std::min(kept.outer.x, below(kept).outer.x);
        const int stackWidth = std::max(kept.right(), below(kept).right()) - stackLeft;
        const int shift = clampSpan(stackLeft, stackWidth, left, right) - stackLeft;
        const Frame overview = overviewFrame(kept.outer.x + shift, top);
        places[count++] = {overview, below(overview), LayoutRule::StackAtTop};
    }
    // 3. Side by side, the tops of the frames level: at the overview's height when both fit
    // there, else at the top; on the side where the overview moves less, the right on a tie.
    {
        int y = kept.outer.y;
        if (y < top || y + std::max(oh, mh) > bottom) y = top;
        const int rx = clampSpan(kept.outer.x, ow + sw, left, right);
        const Frame onRight = overviewFrame(rx, y);
        const Candidate rightSide = {
            onRight, frameAt(onRight.right() + gap, y, modeSize, modeBorders), LayoutRule::Beside};
        const int lx = clampSpan(kept.outer.x - sw, ow + sw, left, right) + sw;
        const Frame onLeft = overviewFrame(lx, y);
        const Candidate leftSide = {onLeft, frameAt(lx - sw, y, modeSize, modeBorders),
                                    LayoutRule::Beside};
        const bool leftFirst = std::abs(lx - kept.outer.x) < std::abs(rx - kept.outer.x);
        places[count++] = leftFirst ? leftSide : rightSide;
        places[count++] = leftFirst ? rightSide : leftSide;
    }
    out.firstLargestPart = count;
    // 4. The overview at the top of the area (its top left corner when even it does not fit)
    // and the Mode viewer beside an edge of it, as far inside as it goes: below, right, left.
    // Never above: the Mode viewer's title bar would leave the area, out of the user's reach.
    // The first of these, below, is always a layout: it cannot overlap the overview, and its
    // frame is inside the area's columns or, wider than they are, starts at their left edge.
    {
        const int x = clampSpan(kept.outer.x, ow, left, right);
        const Frame atTop = overviewFrame(x, top);
        Frame under = below(atTop);
        under.outer.x = clampSpan(under.outer.x, mw, left, right);
        places[count++] = {atTop, under, LayoutRule::LargestPart};

        const Frame atLeft = overviewFrame(left, top);
        places[count++] = {atLeft, frameAt(atLeft.right() + gap, top, modeSize, modeBorders),
                           LayoutRule::LargestPart};
        const Frame atRight = overviewFrame(std::max(left, right - ow), top);
        places[count++] = {atRight, frameAt(atRight.outer.x - sw, top, modeSize, modeBorders),
                           LayoutRule::LargestPart};
    }
    return out;
}

// A window belongs to the display its middle is on: the Mode viewer's stays above the area's
// columns, so it never moves to a monitor beside the overview's. One wider than the area cannot;
// from the area's left edge it covers every column there is.
bool onTheDisplay(const Frame& mode, const SDL_Rect& usable) {
    const int middle = mode.outer.x + mode.outer.w / 2;
    if (middle >= usable.x && middle < usable.x + usable.w) return true;
    return mode.outer.w > usable.w && mode.outer.x == usable.x;
}

// The first of the rules that hold, else the place that shows the most of the Mode viewer.
const Candidate& chooseCandidate(const Candidates& candidates, const SDL_Rect& usable,
                                 SDL_Point modeSize, long long& modeVisible) {
    const Frame& overviewShape = candidates.places[0].overview;
    const bool overviewFits =
        overviewShape.outer.w <= usable.w && overviewShape.outer.h <= usable.h;
    const Candidate* best = &candidates.places[candidates.firstLargestPart];
    long long bestVisible = -1;
    for (int i = 0; i < candidates.count; ++i) {
        const Candidate& c = candidates.places[i];
        if (overlap(c.overview.outer, c.mode.outer) || !onTheDisplay(c.mode, usable)) continue;
        if (overviewFits && !inside(c.overview.outer, usable)) continue;
        const long long visible = visibleArea(c.mode.client(), modeSize, usable);
        if (i < candidates.firstLargestPart) {
            if (inside(c.overview.outer, usable) && inside(c.mode.outer, usable)) {
                modeVisible = visible;
                return c;
            }
            continue;
        }
        if (visible > bestVisible) {  // ties keep the earlier place
            best = &c;
            bestVisible = visible;
        }
    }
    modeVisible = visibleArea(best->mode.client(), modeSize, usable);
    return *best;
}

}  // namespace

SDL_Point modeViewerPosition(SDL_Point overview, SDL_Point overviewSize,
                             const FrameBorders& overviewBorders, const FrameBorders& modeBorders) {
    return {overview.x, overview.y + overviewSize.y + overviewBorders.bottom + modeBorders.top};
}

ScreenLayout layOutWindows(const SDL_Rect& usable, SDL_Point overviewAt,
                           const FrameBorders& overviewBorders, SDL_Point overviewSize,
                           const FrameBorders& modeBorders, SDL_Point modeSize) {
    const Candidates candidates = candidatesFor(usable, overviewAt, overviewBorders, overviewSize,
                                                modeBorders, modeSize);
    long long modeVisible = 0;
    const Candidate& chosen = chooseCandidate(candidates, usable, modeSize, modeVisible);
    return {chosen.overview.client(), chosen.mode.client(), modeVisible, chosen.rule};
}

long long modeViewerShownAt(const SDL_Rect& usable, SDL_Point overviewAt,
                            const FrameBorders& overviewBorders, SDL_Point overviewSize,
                            SDL_Point modeAt, SDL_Point modeSize) {
    const Frame overview = frameAt(overviewAt.x - overviewBorders.left,
                                   overviewAt.y - overviewBorders.top, overviewSize,
                                   overviewBorders);
    // What lies under the overview's frame, counted only where the area shows it anyway.
    SDL_Rect underFrame = overview.outer, underShown;
    const SDL_Rect mode = {modeAt.x, modeAt.y, modeSize.x, modeSize.y};
    long long covered = 0;
    if (SDL_IntersectRect(&underFrame, &mode, &underShown) &&
        SDL_IntersectRect(&underShown, &usable, &underFrame)) {
        covered = 1LL * underFrame.w * underFrame.h;
    }
    return visibleArea(modeAt, modeSize, usable) - covered;
}

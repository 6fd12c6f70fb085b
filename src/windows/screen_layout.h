// Where the two windows go on the screen: a pure function of the usable area, the frames and
// the client sizes, so every screen, panel and frame can be tried without a display.
#pragma once

#include "platform/window_records.h"

#include <SDL_rect.h>

// Which rule placed the windows, in the order they are tried.
enum class LayoutRule {
    Kept,         // the overview where it is, the Mode viewer directly below its frame
    StackAtTop,   // the same stack, the overview's frame at the top of the usable area
    Beside,       // the Mode viewer right or left of the overview, side by side
    LargestPart,  // nothing holds both: the overview inside, the most of the Mode viewer shown
};

struct ScreenLayout {
    SDL_Point overview;  // client positions, as SDL_SetWindowPosition takes them
    SDL_Point mode;
    long long modeVisible;  // client pixels of the Mode viewer inside the usable area
    LayoutRule rule;
};

// The Mode viewer's client position below an overview whose client area of overviewSize is at
// overview: the overview's rows, its bottom border and the Mode viewer's own top border, at the
// same x.
SDL_Point modeViewerPosition(SDL_Point overview, SDL_Point overviewSize,
                             const FrameBorders& overviewBorders, const FrameBorders& modeBorders);

// The windows' client positions for a Mode viewer of modeSize, on any usable area, any frames
// and sizes: there is always an answer. overviewAt is the overview's client position now: the
// first rule keeps it. The frames never overlap (side by side they stand a Mode viewer's title
// bar apart). The overview's frame lies inside the usable area whenever the area can hold it;
// where it cannot, the frame starts at the area's top left corner, so the overview shows as much
// of itself as the area holds. The Mode viewer's middle stays above the area's columns (one wider
// than the area starts at their left edge), so both windows stay on the area's display.
ScreenLayout layOutWindows(const SDL_Rect& usable, SDL_Point overviewAt,
                           const FrameBorders& overviewBorders, SDL_Point overviewSize,
                           const FrameBorders& modeBorders, SDL_Point modeSize);

// Client pixels of the Mode viewer that the usable area shows with the windows where they are, the
// overview above it: those inside the area and not under the overview's frame. A manager that
// keeps windows on the screen may put them elsewhere than the layout asked.
long long modeViewerShownAt(const SDL_Rect& usable, SDL_Point overviewAt,
                            const FrameBorders& overviewBorders, SDL_Point overviewSize,
                            SDL_Point modeAt, SDL_Point modeSize);

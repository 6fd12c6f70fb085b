// The joined frame: the layout rule with no frames, read as places inside one window.
#include "windows/joined_frame.h"

#include "pixels/vram_layout.h"
#include "windows/screen_layout.h"

#include <algorithm>

JoinedFrame joinPictures(const SDL_Rect& usable, SDL_Point modeSize) {
    const FrameBorders none = {0, 0, 0, 0};
    const ScreenLayout layout = layOutWindows(usable, {usable.x, usable.y}, none,
                                              {kVramWidth, kVramHeight}, none, modeSize);
    SDL_Point at = {layout.mode.x - layout.overview.x, layout.mode.y - layout.overview.y};
    // Beside means to the right here; below, at the overview's left edge: the overview's picture
    // stays where its own window would show it.
    if (at.x >= kVramWidth && at.y == 0) {
        at = {kVramWidth, 0};
    } else {
        at = {0, kVramHeight};
    }
    return {{std::max(kVramWidth, at.x + modeSize.x), std::max(kVramHeight, at.y + modeSize.y)},
            at};
}

static bool inside(int x, int y, SDL_Point origin, SDL_Point size) {
    return x >= origin.x && y >= origin.y && x < origin.x + size.x && y < origin.y + size.y;
}

FramePart framePartAt(const JoinedFrame& frame, SDL_Point modeSize, int x, int y, SDL_Point& at) {
    if (inside(x, y, {0, 0}, {kVramWidth, kVramHeight})) {
        at = {x, y};
        return FramePart::Overview;
    }
    if (inside(x, y, frame.modeAt, modeSize)) {
        at = {x - frame.modeAt.x, y - frame.modeAt.y};
        return FramePart::Mode;
    }
    return FramePart::None;
}

// The docks' struts turned into the part of a display they leave free.
#include "windows/work_area.h"

#include <algorithm>

SDL_Rect areaLeftByDocks(const SDL_Rect& display, SDL_Point screen,
                         const std::vector<DockStrut>& struts) {
    int left = display.x, top = display.y;
    int right = display.x + display.w, bottom = display.y + display.h;
    // Whether the inclusive span [start, end] crosses [low, low + size).
    auto crosses = [](int start, int end, int low, int size) {
        return start <= end && start < low + size && end >= low;
    };
    for (const DockStrut& s : struts) {
        if (s.top > 0 && crosses(s.topStartX, s.topEndX, display.x, display.w))
            top = std::max(top, s.top);
        if (s.bottom > 0 && crosses(s.bottomStartX, s.bottomEndX, display.x, display.w))
            bottom = std::min(bottom, screen.y - s.bottom);
        if (s.left > 0 && crosses(s.leftStartY, s.leftEndY, display.y, display.h))
            left = std::max(left, s.left);
        if (s.right > 0 && crosses(s.rightStartY, s.rightEndY, display.y, display.h))
            right = std::min(right, screen.x - s.right);
    }
    if (right <= left || bottom <= top) return display;
    return {left, top, right - left, bottom - top};
}

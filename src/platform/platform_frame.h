// Inside the platform files only: what SDL's video driver knows of a window's frame.
#pragma once

#include "platform/platform.h"

// Windows computes the frame at once; X11 learns it from an event, so it may still be zero.
inline FrameBorders driverFrameBorders(SDL_Window* window) {
    FrameBorders borders = {0, 0, 0, 0};
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0) {
        return {0, 0, 0, 0};  // no frame the driver knows of (offscreen, no window manager)
    }
    return borders;
}

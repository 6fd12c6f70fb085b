// Inside the platform files only: what SDL's video driver knows of a window's frame, and SDL's own
// wait for an event.
#pragma once

#include "platform/files.h"
#include "platform/video_driver.h"
#include "platform/window_system.h"

// Windows computes the frame at once; X11 learns it from an event, so it may still be zero.
inline FrameBorders driverFrameBorders(SDL_Window* window) {
    FrameBorders borders = {0, 0, 0, 0};
    if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0) {
        return {0, 0, 0, 0};  // no frame the driver knows of (offscreen, no window manager)
    }
    return borders;
}

// True, with SDL's error saying so, when the window's display connection has ended: on Wayland,
// once the compositor has closed it. Never elsewhere, where the driver or the system ends the run
// itself (Xlib ends the process when the X connection breaks).
bool displayConnectionEnded(SDL_Window* window);

// SDL's own wait for the next event. On Wayland SDL 2.26 goes on polling a connection the
// compositor has closed and the wait never ends: there it waits a quarter of a second at a
// time and asks in between whether the connection is still there. False (SDL's error set) when
// the wait fails or the connection has ended.
inline bool waitForDriverEvent(SDL_Window* window, SDL_Event& event) {
    if (!runsOnWayland()) return SDL_WaitEvent(&event) == 1;
    for (;;) {
        if (displayConnectionEnded(window)) return false;
        if (SDL_WaitEventTimeout(&event, 250) == 1) return true;
    }
}

// Both pictures in one window, where the viewer cannot place two (a Wayland client, or an X11
// manager that refuses the places asked): the overview at the window's top left, as in its own
// window, and the Mode viewer's picture where the layout rule puts the Mode viewer for the
// display, the rule applied to two pictures with no frames between them. Pure, so every screen
// and view can be tried without a display.
#pragma once

#include <SDL_rect.h>

struct JoinedFrame {
    SDL_Point size;    // the one window's client size: both pictures, black elsewhere
    SDL_Point modeAt;  // the Mode viewer's picture's top left corner in the window
};

// The frame for a Mode viewer's picture of modeSize on a display whose usable area is usable:
// below the overview where the layout stacks the windows or shows most of the Mode viewer
// below, beside it (to the right) where the layout puts the windows side by side or shows most
// of the Mode viewer there. Never left of or above the overview, which keeps its top left.
JoinedFrame joinPictures(const SDL_Rect& usable, SDL_Point modeSize);

// Which picture of the frame a window pixel (x, y) is over, and where in that picture (in its
// own pixels, as its own window's would be); None over the black between them.
enum class FramePart { None, Overview, Mode };
FramePart framePartAt(const JoinedFrame& frame, SDL_Point modeSize, int x, int y, SDL_Point& at);

// The viewer's policy for SDL's video drivers: whether a display is named at all, which driver
// to ask for, how window surfaces are presented, and what a driver needs of a window.
#pragma once

#include <SDL.h>

// True where SDL reaches displays through X11 or Wayland and the environment names neither
// (DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET unset or empty) nor a driver (SDL_VIDEODRIVER): SDL
// could only fall back to a driver that shows nothing, and its probes of the others print lines
// of their own first. Always false on Windows.
bool noDisplayNamed();

// The video driver to ask SDL for before SDL_Init, or null to leave the choice to SDL: "x11"
// where the user named no driver (SDL_VIDEODRIVER unset or empty) and an X display exists
// (DISPLAY), since only there can the viewer place its windows; a Wayland client cannot, and
// SDL builds that prefer Wayland would otherwise take it. Always null on Windows.
const char* preferredVideoDriver();

// True when SDL runs its Wayland driver: windows cannot be placed, SDL has no software
// framebuffer there, and outputs may be scaled.
bool runsOnWayland();

// Asks SDL to present window surfaces, after SDL_Init and before the first window surface, in
// the way the running driver does best: through the window system's own images where the driver
// has them (on X11 its shared-memory framebuffer) rather than an OpenGL texture, and through
// SDL's accelerated framebuffer where that is the only one (Wayland). The user's
// SDL_FRAMEBUFFER_ACCELERATION still wins. On Windows SDL's own choice stays.
void preferSoftwareFramebuffer();

// Keeps, after SDL_Init, the decorations SDL's Wayland driver chose at its start: libdecor's
// where the compositor has no decoration protocol (mutter, weston), the compositor's own where
// it has one. A compositor that has the protocol but asks for client-side decorations anyway
// (cage) would make SDL 2.26 switch a window to libdecor, unmapping it to map it again; on the
// window's first show SDL never maps it again, and nothing of it reaches the screen. There the
// windows have no decorations instead. The user's SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR still wins.
// Nothing elsewhere.
void keepDecorationsAsStarted();

// SDL_CreateWindow flags the running driver needs: on Wayland, a window as large as its picture
// in pixels on a scaled output, so that SDL enlarges it by whole pixels itself (nearest) and the
// compositor never filters it.
Uint32 driverWindowFlags();

// Gives the window the size of its picture and tells the window system that it keeps it: on
// Wayland as its minimum and maximum sizes, so that a tiling compositor (sway) floats it rather
// than tiles it. Called once the window exists, before its first frame, and after every change
// of its size; nothing elsewhere, where SDL's non-resizable windows already say so.
void holdWindowSize(SDL_Window* window, SDL_Point size);

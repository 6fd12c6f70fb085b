// The few calls whose form differs between systems: path test, dump open, event wait, the
// size of a window's frame, and how SDL is asked to present window surfaces.
#pragma once

#include <SDL.h>

#include <cstdio>

// True when something exists at the UTF-8 path (any kind of file, a directory included).
bool pathExists(const char* path);

// Opens the UTF-8 path for binary reading; on failure returns null and leaves errno set.
// A FIFO without a writer is opened without waiting, so a stray named pipe never blocks the viewer.
std::FILE* openDumpFile(const char* path);

// Blocks until the next event and takes it, as SDL_WaitEvent does; false (SDL's error set) when
// the wait fails. window is any window of the viewer's, for its X11 connection.
bool waitForEvent(SDL_Window* window, SDL_Event& event);

// Rows and columns the window system's frame adds on each side of a window's client area.
struct FrameBorders {
    int top;
    int left;
    int bottom;
    int right;
};

// The window's frame as the window system draws it now; all zero with no frame or no manager.
FrameBorders frameBordersOf(SDL_Window* window);

// Puts the window above the viewer's other window without moving the input focus. Only X11
// needs it: there a compositor's shadow of the upper window falls on the one below.
void raiseWithoutFocus(SDL_Window* window);

// True where SDL reaches displays through X11 or Wayland and the environment names neither
// (DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET unset or empty) nor a driver (SDL_VIDEODRIVER): SDL
// could only fall back to a driver that shows nothing, and its probes of the others print lines
// of their own first. Always false on Windows.
bool noDisplayNamed();

// Asks SDL to present window surfaces through the window system's own images (on X11 its
// shared-memory framebuffer) rather than an OpenGL texture, before SDL_Init; the user's
// SDL_FRAMEBUFFER_ACCELERATION still wins. On Windows SDL's own choice stays.
void preferSoftwareFramebuffer();

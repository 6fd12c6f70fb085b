// The few calls whose form differs between systems: path test, dump open, event wait, the
// size of a window's frame, the docks' reserved edges, and how SDL is asked to present window
// surfaces.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <vector>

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

// What a dock (a panel, a taskbar) reserves along each edge of the X screen, in rows or columns
// from that edge, and the span of the other axis each edge's reservation covers (inclusive), as
// _NET_WM_STRUT_PARTIAL gives them; _NET_WM_STRUT's reservations span the whole edge.
struct DockStrut {
    int left, right, top, bottom;
    int leftStartY, leftEndY, rightStartY, rightEndY;
    int topStartX, topEndX, bottomStartX, bottomEndX;
};

// Where the window system announces no usable area (an X11 manager without _NET_WORKAREA, i3
// among them, or no manager at all): the struts of the docks shown on the window's X screen, and
// that screen's size. False where an area is announced or SDL draws through another driver,
// whose usable bounds then hold.
bool readDockStruts(SDL_Window* window, std::vector<DockStrut>& struts, SDL_Point& screenSize);

// Where the window system has the window's client area now (its top left corner on the
// screen), read from the system itself: after a move the system did not grant, SDL reports the
// place it asked for. False where the system is not asked (any driver but X11).
bool readClientPlace(SDL_Window* window, SDL_Point& at);

// Puts the window above the viewer's other window without moving the input focus. Only X11
// needs it: there a compositor's shadow of the upper window falls on the one below.
void raiseWithoutFocus(SDL_Window* window);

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

// SDL_CreateWindow flags the running driver needs: on Wayland, a window as large as its picture
// in pixels on a scaled output, so that SDL enlarges it by whole pixels itself (nearest) and the
// compositor never filters it.
Uint32 driverWindowFlags();

// Gives the window the size of its picture and tells the window system that it keeps it: on
// Wayland as its minimum and maximum sizes, so that a tiling compositor (sway) floats it rather
// than tiles it. Called once the window exists, before its first frame, and after every change
// of its size; nothing elsewhere, where SDL's non-resizable windows already say so.
void holdWindowSize(SDL_Window* window, SDL_Point size);

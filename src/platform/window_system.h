// The window-system calls whose form differs between systems and drivers: the event wait, a
// window's frame and place, the docks' reserved edges, the raise without focus.
#pragma once

#include "platform/window_records.h"

#include <SDL.h>

#include <vector>

// Blocks until the next event and takes it, as SDL_WaitEvent does; false (SDL's error set) when
// the wait fails. window is any window of the viewer's, for its X11 connection.
bool waitForEvent(SDL_Window* window, SDL_Event& event);

// The window's frame as the window system draws it now; all zero with no frame or no manager.
FrameBorders frameBordersOf(SDL_Window* window);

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

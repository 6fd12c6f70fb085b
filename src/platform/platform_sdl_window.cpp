// The window calls where SDL's own are enough: on Windows, and on POSIX systems whose SDL has
// no X11 driver.
#include "platform/platform_frame.h"

bool waitForEvent(SDL_Window* window, SDL_Event& event) {
    return waitForDriverEvent(window, event);
}

FrameBorders frameBordersOf(SDL_Window* window) {
    return driverFrameBorders(window);
}

void raiseWithoutFocus(SDL_Window*) {}

// Places asked for are granted there, or (Wayland) never asked for.
bool readClientPlace(SDL_Window*, SDL_Point&) { return false; }

// SDL's usable bounds come from the system itself there.
bool readDockStruts(SDL_Window*, std::vector<DockStrut>&, SDL_Point&) { return false; }

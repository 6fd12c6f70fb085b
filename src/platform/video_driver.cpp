// The policy for SDL's video drivers, on every system: on Windows SDL's own choices stay.
#include "platform/video_driver.h"

#include <cstdlib>

#if defined(_WIN32)

// SDL already draws window surfaces with GDI here, and places windows itself.
void preferSoftwareFramebuffer() {}
const char* preferredVideoDriver() { return nullptr; }
bool runsOnWayland() { return false; }
void keepDecorationsAsStarted() {}
Uint32 driverWindowFlags() { return 0; }
void holdWindowSize(SDL_Window*, SDL_Point) {}

// Windows has its display whatever the environment says.
bool noDisplayNamed() { return false; }

#else

static bool environmentNames(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool noDisplayNamed() {
#if defined(__APPLE__)
    return false;  // Cocoa needs no variable
#else
    return !environmentNames("DISPLAY") && !environmentNames("WAYLAND_DISPLAY") &&
           !environmentNames("WAYLAND_SOCKET") && !environmentNames("SDL_VIDEODRIVER");
#endif
}

const char* preferredVideoDriver() {
#if defined(__APPLE__)
    return nullptr;
#else
    if (environmentNames("SDL_VIDEODRIVER") || !environmentNames("DISPLAY")) return nullptr;
    return "x11";
#endif
}

bool runsOnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "wayland") == 0;
}

void preferSoftwareFramebuffer() {
    // The viewer draws exact pixels by software: a GL texture in between only adds latency,
    // memory, start-up time and the GL driver's threads. SDL's Wayland driver has no other
    // framebuffer, so there the texture is the only way to a window surface. Normal priority,
    // so the environment variable of the same name overrides either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, runsOnWayland() ? "1" : "0");
    // The texture is drawn over the whole window: on a scaled output, by whole pixels.
    if (runsOnWayland()) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

void keepDecorationsAsStarted() {
    // SDL reads the hint at its start and again when a compositor asks for client-side
    // decorations: set now, it forbids only the switch.
    if (runsOnWayland()) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
}

Uint32 driverWindowFlags() {
    return runsOnWayland() ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
}

void holdWindowSize(SDL_Window* window, SDL_Point size) {
    if (!runsOnWayland()) return;
    // A tiling compositor may have configured another size already, which SDL took.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != size.x || h != size.y) SDL_SetWindowSize(window, size.x, size.y);
    // Setting a minimum makes SDL send a fixed-size window's own size as both its minimum and
    // its maximum; 1 x 1 limits none of SDL's own later sizes.
    SDL_SetWindowMinimumSize(window, 1, 1);
}

#endif

// Files, the framebuffer choice and the Wayland connection's end on POSIX systems, whatever
// draws their windows.
#include "platform/platform_frame.h"

#include <SDL_loadso.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool pathExists(const char* path) {
    return access(path, F_OK) == 0;
}

std::FILE* openDumpFile(const char* path) {
    // O_NONBLOCK only for the open itself: it keeps a FIFO with no writer from blocking here.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    // The dump is read in one or two large reads straight into the VRAM buffer; a stdio buffer
    // would only be one more allocation on every reload.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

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

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
// wl_display_get_error from the libwayland-client SDL itself loads at run time, looked up once
// and kept for the process, as the X11 calls are.
struct WaylandErrorCall {
    void* library = SDL_LoadObject("libwayland-client.so.0");
    int (*call)(struct wl_display*) = nullptr;
    WaylandErrorCall() {
        if (library) {
            call = reinterpret_cast<int (*)(struct wl_display*)>(
                SDL_LoadFunction(library, "wl_display_get_error"));
        }
    }
    ~WaylandErrorCall() {
        if (library) SDL_UnloadObject(library);
    }
    WaylandErrorCall(const WaylandErrorCall&) = delete;
    WaylandErrorCall& operator=(const WaylandErrorCall&) = delete;
};

bool displayConnectionEnded(SDL_Window* window) {
    if (!runsOnWayland()) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    static const WaylandErrorCall getError;
    if (!getError.call) return false;
    const int error = getError.call(info.info.wl.display);
    if (error == 0) return false;
    const char* name = SDL_getenv("WAYLAND_DISPLAY");
    SDL_SetError("the connection to the Wayland display %s ended (%s)",
                 name && *name ? name : "wayland-0", std::strerror(error));
    return true;
}
#else
bool displayConnectionEnded(SDL_Window*) { return false; }
#endif

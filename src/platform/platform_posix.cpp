// Files and the Wayland connection's end on POSIX systems, whatever draws their windows.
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

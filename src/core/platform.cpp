// Platform layer: the only place that knows whether it runs on POSIX or Windows, and on X11.
#include "core/platform.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <io.h>

#include <string>
#include <vector>

// Windows' narrow file calls take the ANSI code page, so the UTF-8 path goes through UTF-16.
static std::wstring widenUtf8(const char* path) {
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    return std::wstring(wide.data());
}

bool pathExists(const char* path) {
    std::wstring wide = widenUtf8(path);
    return !wide.empty() && _waccess(wide.c_str(), 0) == 0;
}

std::FILE* openDumpFile(const char* path) {
    std::wstring wide = widenUtf8(path);
    if (wide.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* file = _wfopen(wide.c_str(), L"rb");
    // As on POSIX: no stdio buffer for one or two large reads.
    if (file) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

bool waitForEvent(SDL_Window*, SDL_Event& event) {
    return SDL_WaitEvent(&event) == 1;
}

#else
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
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

#ifdef SDL_VIDEO_DRIVER_X11
// The X connection of the viewer's windows, or null when SDL does not draw them through X11.
static Display* x11DisplayOf(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}
#endif

bool waitForEvent(SDL_Window* window, SDL_Event& event) {
#ifdef SDL_VIDEO_DRIVER_X11
    // When an event arrives while SDL_WaitEvent blocks on X11 (SDL 2.26), SDL sends a wake-up
    // message to its newest window on a second X connection of its own. Nothing orders that
    // connection against this one: when the event ends the run (Escape, a close), the server
    // may destroy the window first, the message fails with BadWindow, and Xlib's default
    // handler ends the process as SDL_Quit closes that connection. A poll never sends one,
    // so the viewer polls and blocks on the connection itself.
    if (Display* display = x11DisplayOf(window)) {
        for (;;) {
            if (SDL_PollEvent(&event)) return true;
            // The poll flushed the requests and read all that had come; Xlib may still have
            // queued events since (SDL's focus handling makes a round trip after reading).
            if (QLength(display) > 0) continue;
            pollfd connection = {ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, -1) < 0 && errno != EINTR) {
                SDL_SetError("waiting on the X connection: %s", std::strerror(errno));
                return false;
            }
        }
    }
#else
    (void)window;
#endif
    return SDL_WaitEvent(&event) == 1;
}
#endif

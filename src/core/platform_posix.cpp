// Files and the framebuffer choice on POSIX systems, whatever draws their windows.
#include "core/platform.h"

#include <cerrno>
#include <cstdlib>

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

void preferSoftwareFramebuffer() {
    // The viewer draws exact pixels by software: a GL texture in between only adds latency,
    // memory, start-up time and the GL driver's threads. Normal priority, so the environment
    // variable of the same name overrides it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

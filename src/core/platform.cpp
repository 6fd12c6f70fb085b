// Platform layer: the only place that knows whether it runs on POSIX or Windows.
#include "core/platform.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <io.h>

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

#else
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
#endif

std::string describeErrno(int error) {
    return std::strerror(error);
}

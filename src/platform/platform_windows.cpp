// Files on Windows.
#include "platform/platform_frame.h"

#include <windows.h>
#include <io.h>

#include <cerrno>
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

// No Wayland here: the connection to the display ends with the process.
bool displayConnectionEnded(SDL_Window*) { return false; }

// Asks the layout where it puts the windows, for the end-to-end table (screens.py): what it
// promises of the Mode viewer is then compared with what the screen shows.
//
//   screen_layout_probe --usable X,Y,W,H --overview-borders T,L,B,R --mode-borders T,L,B,R
//                       --mode-size W,H [--overview-at X,Y [--mode-at X,Y]]
//
// Prints "rule=N overview=X,Y mode=X,Y visible=V hidden=H". Without --overview-at the overview
// is where SDL puts it at start-up: centred across the area, y 32. With --mode-at it lays out
// nothing and prints "hidden=H": what the area hides of the Mode viewer with both windows at the
// places given (where a manager that keeps windows on the screen put them).
#include "windows/screen_layout.h"
#include "pixels/vram_layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool readInts(const char* text, int* values, int count) {
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || (i + 1 < count ? *end != ',' : *end != '\0')) return false;
        values[i] = static_cast<int>(value);
        text = end + 1;
    }
    return true;
}

int main(int argc, char** argv) {
    int usable[4] = {0, 0, 0, 0}, ob[4] = {0, 0, 0, 0}, mb[4] = {0, 0, 0, 0};
    int size[2] = {0, 0}, at[2] = {0, 0}, modeAt[2] = {0, 0};
    bool haveUsable = false, haveSize = false, haveAt = false, haveModeAt = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        bool ok = false;
        if (!std::strcmp(name, "--usable")) ok = haveUsable = readInts(value, usable, 4);
        else if (!std::strcmp(name, "--overview-borders")) ok = readInts(value, ob, 4);
        else if (!std::strcmp(name, "--mode-borders")) ok = readInts(value, mb, 4);
        else if (!std::strcmp(name, "--mode-size")) ok = haveSize = readInts(value, size, 2);
        else if (!std::strcmp(name, "--overview-at")) ok = haveAt = readInts(value, at, 2);
        else if (!std::strcmp(name, "--mode-at")) ok = haveModeAt = readInts(value, modeAt, 2);
        if (!ok) {
            std::fprintf(stderr, "screen_layout_probe: bad argument %s %s\n", name, value);
            return 2;
        }
    }
    if (!haveUsable || !haveSize || argc % 2 != 1 || (haveModeAt && !haveAt)) {
        std::fprintf(stderr, "usage: screen_layout_probe --usable X,Y,W,H --overview-borders "
                             "T,L,B,R --mode-borders T,L,B,R --mode-size W,H "
                             "[--overview-at X,Y [--mode-at X,Y]]\n");
        return 2;
    }
    const SDL_Rect area = {usable[0], usable[1], usable[2], usable[3]};
    const long long total = static_cast<long long>(size[0]) * size[1];
    if (haveModeAt) {
        std::printf("hidden=%lld\n",
                    total - modeViewerShownAt(area, {at[0], at[1]}, {ob[0], ob[1], ob[2], ob[3]},
                                              {kVramWidth, kVramHeight}, {modeAt[0], modeAt[1]},
                                              {size[0], size[1]}));
        return 0;
    }
    if (!haveAt) {
        at[0] = area.x + (area.w - kVramWidth) / 2 + ob[1];
        at[1] = 32 + ob[0];
    }
    const ScreenLayout layout =
        layOutWindows(area, {at[0], at[1]}, {ob[0], ob[1], ob[2], ob[3]},
                      {kVramWidth, kVramHeight}, {mb[0], mb[1], mb[2], mb[3]}, {size[0], size[1]});
    std::printf("rule=%d overview=%d,%d mode=%d,%d visible=%lld hidden=%lld\n",
                static_cast<int>(layout.rule) + 1, layout.overview.x, layout.overview.y,
                layout.mode.x, layout.mode.y, layout.modeVisible, total - layout.modeVisible);
    return 0;
}

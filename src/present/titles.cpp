// Window titles: formatting the overview's position text and the Mode viewer's view name.
#include "present/titles.h"

#include "pixels/vram_layout.h"

#include <cstdio>
#include <cstring>

Uint32 vramByteOffset(int x, int y) {
    // The casts come before the arithmetic, so an oversized or negative coordinate wraps as
    // unsigned instead of overflowing a signed int. The last word (1023, 511) gives (511 * 1024 +
    // 1023) * 2 = 0xFFFFE, so five hex digits hold every offset inside VRAM.
    return (static_cast<Uint32>(y) * kVramWidth + static_cast<Uint32>(x)) * kVramWordBytes;
}

static const char* modeName(ViewMode mode) {
    switch (mode) {
        case ViewMode::Bpp4: return "4 BPP mode ";
        case ViewMode::Bpp8: return "8 BPP mode ";
        case ViewMode::Bpp15: return "15 BPP mode ";
        case ViewMode::Bpp24: break;
    }
    return "24 BPP (MDEC) mode ";
}

TitleTexts formatTitles(const WordRect& selection, const ClutMarker& marker, ViewMode mode,
                        bool useClut, bool grayReversed) {
    TitleTexts titles;
    std::memset(&titles, 0, sizeof titles);
    // Stays empty unless an indexed view uses its CLUT; the overview text then ends in the space
    // before its last %s, which joinTitles checks for.
    char clutText[128] = {};

    // Has to run before the strcat calls below, which append at its terminator and check no
    // bounds; the longest result, "4 BPP mode grayscale reversed ", is 30 characters.
    std::snprintf(titles.mode, sizeof titles.mode, "%s", modeName(mode));
    if (isIndexedView(mode)) {
        if (useClut) {
            std::strcat(titles.mode, "CLUT ");
            std::snprintf(clutText, sizeof clutText, "CLUT(X:%03d, Y:%03d, Offset:0x%05X)",
                          marker.x, marker.y, vramByteOffset(marker.x, marker.y));
        } else {
            std::strcat(titles.mode, "grayscale ");
            if (grayReversed) std::strcat(titles.mode, "reversed ");
        }
    }
    std::snprintf(titles.overview, sizeof titles.overview,
                  "(X:%03d, Y:%03d, Offset:0x%05X) [W:%03d, H:%03d] %s", selection.x, selection.y,
                  vramByteOffset(selection.x, selection.y), selection.w, selection.h, clutText);
    return titles;
}

void formatPointerReadout(char* text, int x, int y) {
    // Clears the full capacity however short the readout is, so a smaller buffer would be overrun.
    std::memset(text, 0, kTitleCapacity);
    std::snprintf(text, kTitleCapacity, "X:%03d, Y:%03d, Offset:0x%05X", x, y,
                  vramByteOffset(x, y));
}

void joinTitles(char* text, const char* overview, const char* mode) {
    const size_t length = std::strlen(overview);
    // The length test comes first because length - 1 would wrap for an empty overview and index
    // far outside the string.
    const bool spaced = length > 0 && overview[length - 1] == ' ';
    std::snprintf(text, kJoinedTitleCapacity, "%s%s| %s", overview, spaced ? "" : " ", mode);
}

// SDL copies every title it is given and sends it to the window system; a title that is
// already shown needs neither.
static void setTitleIfChanged(SDL_Window* window, const char* title) {
    if (std::strcmp(SDL_GetWindowTitle(window), title) != 0) SDL_SetWindowTitle(window, title);
}

static TitleTexts titlesOf(const ViewSettings& view) {
    return formatTitles(view.selection, view.clutMarker, view.viewMode, view.useClut,
                        view.grayReversed);
}

// Both texts in their windows, or joined in the overview's where there is no Mode viewer's.
static void showTitles(SDL_Window* overviewWindow, SDL_Window* modeWindow, const char* overview,
                       const char* mode) {
    if (modeWindow) {
        setTitleIfChanged(overviewWindow, overview);
        setTitleIfChanged(modeWindow, mode);
        return;
    }
    char joined[kJoinedTitleCapacity];
    joinTitles(joined, overview, mode);
    setTitleIfChanged(overviewWindow, joined);
}

void updateTitles(SDL_Window* overviewWindow, SDL_Window* modeWindow, const ViewSettings& view) {
    const TitleTexts titles = titlesOf(view);
    showTitles(overviewWindow, modeWindow, titles.overview, titles.mode);
}

void showPointerPosition(SDL_Window* overviewWindow, SDL_Window* modeWindow,
                         const ViewSettings& view, int x, int y) {
    char text[kTitleCapacity];
    formatPointerReadout(text, x, y);
    if (modeWindow) {
        // The readout replaces the view's name here until the next updateTitles puts it back.
        SDL_SetWindowTitle(modeWindow, text);
        return;
    }
    // The null window selects the joined form, with the readout in the place of the view's name.
    // The temporary from titlesOf lives until the end of this full expression, so its overview
    // array stays valid throughout the call.
    showTitles(overviewWindow, nullptr, titlesOf(view).overview, text);
}

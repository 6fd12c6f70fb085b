// Window titles: the viewer's only status display.
#pragma once

#include "settings/view_settings.h"

#include <SDL.h>

#include <cstddef>

// Room for the longest title: every "%03d" field takes at most 11 characters and every "%05X"
// field at most 8, so no title reaches 140 characters.
constexpr size_t kTitleCapacity = 256;

struct TitleTexts {
    char overview[kTitleCapacity];
    char mode[kTitleCapacity];
};

// Byte offset of VRAM word (x, y), (y * 1024 + x) * 2 in 32-bit arithmetic that wraps.
Uint32 vramByteOffset(int x, int y);

// Both titles for a state, e.g. "(X:384, Y:192, Offset:0x60300) [W:256, H:128] " and
// "4 BPP mode grayscale reversed ".
TitleTexts formatTitles(const WordRect& selection, const ClutMarker& marker, ViewMode mode,
                        bool useClut, bool grayReversed);

// The pointer readout "X:%03d, Y:%03d, Offset:0x%05X" into a buffer of kTitleCapacity bytes.
void formatPointerReadout(char* text, int x, int y);

// Room for both titles in one: where both pictures share one window, its title carries both.
constexpr size_t kJoinedTitleCapacity = 2 * kTitleCapacity + 4;

// The one window's title where both pictures share it: the overview's title, then "| " and the
// Mode viewer's (its view or the pointer's readout), a space between them where the overview's
// does not end in one, e.g. "(X:384, Y:192, Offset:0x60300) [W:256, H:128] | 4 BPP mode CLUT ".
// Nothing of either is cut: text holds kJoinedTitleCapacity bytes.
void joinTitles(char* text, const char* overview, const char* mode);

// Rewrites both titles from the view settings; with no Mode viewer's window (both pictures in
// one), both joined in the overview's.
void updateTitles(SDL_Window* overviewWindow, SDL_Window* modeWindow, const ViewSettings& view);

// Shows VRAM position (x, y) and its byte offset in the Mode viewer's title; with no Mode
// viewer's window, after the overview's title (from view) in the one window's.
void showPointerPosition(SDL_Window* overviewWindow, SDL_Window* modeWindow,
                         const ViewSettings& view, int x, int y);

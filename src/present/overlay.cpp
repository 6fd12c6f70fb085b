// Overview overlay: margin repaints from the VRAM image, and the two marks.
#include "present/overlay.h"

#include "pixels/pixel_loops.h"

#include <cstring>

// Writes one mark colour over the part of a horizontal run that lies on the surface.
static void fillRun(SDL_Surface* surface, int x, int y, int length, Uint32 pixel) {
    if (y < 0 || y >= surface->h) return;
    int first = x < 0 ? 0 : x;
    int end = x + length > surface->w ? surface->w : x + length;
    if (first >= end) return;
    Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    int bytesPerPixel = surface->format->BytesPerPixel;
    for (int i = first; i < end; ++i) {
        Uint8* at = row + i * bytesPerPixel;
        switch (bytesPerPixel) {
            case 1: *at = static_cast<Uint8>(pixel); break;
            case 2: {
                Uint16 value = static_cast<Uint16>(pixel);
                std::memcpy(at, &value, 2);
                break;
            }
            case 3:
                // Byte order of a packed 24-bit pixel follows the host's order of the mapped value.
                if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
                    at[0] = static_cast<Uint8>(pixel);
                    at[1] = static_cast<Uint8>(pixel >> 8);
                    at[2] = static_cast<Uint8>(pixel >> 16);
                } else {
                    at[0] = static_cast<Uint8>(pixel >> 16);
                    at[1] = static_cast<Uint8>(pixel >> 8);
                    at[2] = static_cast<Uint8>(pixel);
                }
                break;
            default: std::memcpy(at, &pixel, 4); break;
        }
    }
}

static void fillColumn(SDL_Surface* surface, int x, int y, int length, Uint32 pixel) {
    for (int row = y; row < y + length; ++row) fillRun(surface, x, row, 1, pixel);
}

void drawOverlayMarks(SDL_Surface* overview, const WordRect& selection, const ClutMarker& marker,
                      bool drawClutLine) {
    if (!overview || !overview->pixels) return;
    Uint32 cyan = SDL_MapRGB(overview->format, 0, 255, 255);
    Uint32 magenta = SDL_MapRGB(overview->format, 255, 0, 255);
    int x = selection.x, y = selection.y, w = selection.w, h = selection.h;

    bool locked = SDL_MUSTLOCK(overview) && SDL_LockSurface(overview) == 0;
    fillRun(overview, x, y, w - 1, cyan);
    fillRun(overview, x, y + h - 1, w - 1, cyan);
    fillColumn(overview, x, y, h, cyan);
    fillColumn(overview, x + w - 1, y, h, cyan);
    // After the outline, so the line wins where the two cross.
    if (drawClutLine) fillRun(overview, marker.x, marker.y, marker.count, magenta);
    if (locked) SDL_UnlockSurface(overview);
}

// Copies one rectangle of the VRAM image back over the overview; SDL clips it to both surfaces.
static void repaintFromVram(const Screens& screens, SDL_Rect area) {
    SDL_Rect target = area;
    copySurface(screens.overviewCopies, screens.vramSurface.get(), &area, screens.overviewSurface,
                &target);
}

void eraseOverlayMarks(const Screens& screens, const WordRect& sel, const ClutMarker& marker) {
    repaintFromVram(screens, {sel.x, sel.y, sel.w, 1});
    repaintFromVram(screens, {sel.x, sel.y + sel.h - 1, sel.w, 1});
    repaintFromVram(screens, {sel.x, sel.y, 1, sel.h});
    repaintFromVram(screens, {sel.x + sel.w - 1, sel.y, 1, sel.h});
    repaintFromVram(screens, {marker.x, marker.y, marker.count, 1});
}

void drawOverview(const Screens& screens, const ViewSettings& view) {
    const int step = view.moveStep;
    const WordRect& sel = view.selection;
    repaintFromVram(screens, {sel.x - step, sel.y - step, sel.w + 2 * step, sel.h + 2 * step});

    const int clutStep = clutStepOf(view);
    const ClutMarker& marker = view.clutMarker;
    // Wide enough for the longest line (256) plus a step on either side, so a line left by the
    // previous call is erased even after a move by clutStep.
    repaintFromVram(screens, {marker.x - clutStep, marker.y - step, 2 * clutStep + 257,
                              2 * step + 1});

    drawOverlayMarks(screens.overviewSurface, sel, marker, view.useClut);
}

void paintOverviewImage(const Screens& screens) {
    copySurface(screens.overviewCopies, screens.vramSurface.get(), nullptr, screens.overviewSurface,
                nullptr);
}

// Placement of both windows on the overview's display.
#include "windows/window_placement.h"

#include "pixels/vram_layout.h"
#include "platform/video_driver.h"
#include "windows/screen_layout.h"
#include "windows/work_area.h"

#include <algorithm>
#include <cstdlib>

static SDL_Point positionOf(SDL_Window* window) {
    SDL_Point position = {0, 0};
    SDL_GetWindowPosition(window, &position.x, &position.y);
    return position;
}

static bool samePoint(SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; }

SDL_Rect usableAreaFor(SDL_Window* overview) {
    int display = SDL_GetWindowDisplayIndex(overview);
    if (display < 0) display = 0;
    SDL_Rect bounds = {0, 0, 0, 0};
    SDL_GetDisplayBounds(display, &bounds);
    std::vector<DockStrut> struts;
    SDL_Point screen = {0, 0};
    if (readDockStruts(overview, struts, screen)) return areaLeftByDocks(bounds, screen, struts);
    SDL_Rect area = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
        return bounds;
    }
    return area;
}

static ScreenLayout layoutFor(SDL_Window* overview, const SDL_Rect& area,
                              const FrameBorders& overviewBorders, const FrameBorders& modeBorders,
                              SDL_Point modeSize) {
    return layOutWindows(area, positionOf(overview), overviewBorders, {kVramWidth, kVramHeight},
                         modeBorders, modeSize);
}

// SDL 2.26's X11 move waits this long for the window to move before it gives up.
static const Uint32 kSdlMoveWaitMilliseconds = 100;
// Unanswered moves with no answered one between them that show the window system refuses
// places: one alone may be a manager slowed down on a loaded machine, which answers later.
static const int kUnansweredMovesToRefuse = 2;

bool moveUnanswered(Uint32 waitedMilliseconds, SDL_Point asked, SDL_Point now) {
    return waitedMilliseconds >= kSdlMoveWaitMilliseconds && !samePoint(now, asked);
}

// How far from the place asked a manager may put a window beyond its frame's borders and still
// have granted it: a title bar's worth, for managers that announce no frame.
static const int kGrantedSlack = 64;

static bool nearPlace(SDL_Point now, SDL_Point asked, const FrameBorders& borders) {
    return std::abs(now.x - asked.x) <= borders.left + borders.right + kGrantedSlack &&
           std::abs(now.y - asked.y) <= borders.top + borders.bottom + kGrantedSlack;
}

bool placeRefused(const SDL_Rect& usable, const SDL_Rect& asked, const FrameBorders& borders,
                  SDL_Point now) {
    const bool inUsable = asked.x >= usable.x && asked.y >= usable.y &&
                          asked.x + asked.w <= usable.x + usable.w &&
                          asked.y + asked.h <= usable.y + usable.h;
    return inUsable && !nearPlace(now, {asked.x, asked.y}, borders);
}

// How long after SDL's wait a manager still has to put the window at the place before it counts
// as refused: a manager slowed down on a loaded machine answers late, but answers.
static const Uint32 kRefusalSettleMilliseconds = 400;

// After a move that left the window elsewhere: reads the window's place from the system (into
// now) until it is at the place after all (then false) or the settle time is over (true:
// refused).
static bool refusalConfirmed(SDL_Window* window, const SDL_Rect& usable, const SDL_Rect& asked,
                             const FrameBorders& borders, SDL_Point& now) {
    const Uint32 until = SDL_GetTicks() + kRefusalSettleMilliseconds;
    for (;;) {
        if (!readClientPlace(window, now) || !placeRefused(usable, asked, borders, now)) {
            return false;
        }
        if (SDL_TICKS_PASSED(SDL_GetTicks(), until)) return true;
        SDL_Delay(10);
    }
}

// Whether the window is away from the place the layout gave it (at) and stays away through the
// settle time, the place lying in the usable area: a refusal, whether the manager left the window
// where it was (sway, weston) or put it where it chose (phoc, or sway centring the windows only
// after the first placement found them where they were made, on a loaded machine).
static bool placeStaysRefused(SDL_Window* window, const SDL_Rect& usable, SDL_Point at) {
    SDL_Point now = {0, 0};
    if (at.x == SDL_WINDOWPOS_UNDEFINED || !readClientPlace(window, now)) return false;
    SDL_Point size = {0, 0};
    SDL_GetWindowSize(window, &size.x, &size.y);
    const SDL_Rect place = {at.x, at.y, size.x, size.y};
    const FrameBorders borders = frameBordersOf(window);
    return placeRefused(usable, place, borders, now) &&
           refusalConfirmed(window, usable, place, borders, now);
}

// SDL's X11 move waits up to 100 ms for the window system to answer: only a window that is
// elsewhere is moved, not again to a place the system has already refused it (a manager that
// keeps windows on the screen), and no more at all once the system refuses every place, so a
// burst of resizes stays quick.
static void moveIfElsewhere(SDL_Window* window, SDL_Point at, const SDL_Rect& usable,
                            AskedPlace& asked, WindowPlaces& places) {
    SDL_Point now = {0, 0};
    // A window found at the place after all was answered late: the count starts again.
    if (asked.unanswered && readClientPlace(window, now) && samePoint(now, asked.at)) {
        places.unansweredMoves = 0;
        asked.unanswered = false;
    }
    if (places.refused) return;
    const bool askedBefore = samePoint(asked.at, at);
    asked.at = at;
    if (askedBefore || samePoint(positionOf(window), at)) return;
    const Uint32 start = SDL_GetTicks();
    SDL_SetWindowPosition(window, at.x, at.y);
    const Uint32 waited = SDL_GetTicks() - start;
    if (placeStaysRefused(window, usable, at)) {
        places.placeRefused = places.refused = true;
        return;
    }
    asked.unanswered = readClientPlace(window, now) && moveUnanswered(waited, at, now);
    if (!asked.unanswered) {
        places.unansweredMoves = 0;
    } else if (++places.unansweredMoves >= kUnansweredMovesToRefuse) {
        places.refused = true;
    }
}

// How long after a placement the window system may still move the windows in answer to it (a
// manager that keeps windows on the screen): such moves are not the user's.
static const Uint32 kSettleMilliseconds = 1000;

static void rememberPlaces(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places,
                           Uint32 settlingUntil) {
    places.overview = positionOf(overview);
    places.mode = positionOf(mode);
    places.settlingUntil = settlingUntil;
}

SDL_Window* createModeViewer(SDL_Window* overview) {
    // Where windows cannot be placed (Wayland) there is no layout to follow: the compositor puts
    // it.
    if (runsOnWayland()) {
        return SDL_CreateWindow("Mode viewer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                kVramWidth, kVramHeight, SDL_WINDOW_SHOWN | driverWindowFlags());
    }
    // The Mode viewer does not exist yet: its frame will be of the overview's kind. It starts
    // in the 15 BPP view, as large as the overview. The overview is moved only once the Mode
    // viewer is framed: until then SDL may not know the overview's own frame, and would move
    // it by that much too far.
    const FrameBorders borders = frameBordersOf(overview);
    const SDL_Rect area = usableAreaFor(overview);
    const ScreenLayout layout =
        layoutFor(overview, area, borders, borders, {kVramWidth, kVramHeight});
    SDL_Point at = layout.mode;
    if (layout.modeVisible == 0) {
        // On a screen too small for any of it (640x480): a window nothing of which is on the
        // screen is never exposed, and its first exposure is what places both windows. It
        // starts with its top left pixel on the screen, and the placement takes it away.
        at.x = std::max(area.x, std::min(at.x, area.x + area.w - 1));
        at.y = std::max(area.y, std::min(at.y, area.y + area.h - 1));
    }
    return SDL_CreateWindow("Mode viewer", at.x, at.y, kVramWidth, kVramHeight, SDL_WINDOW_SHOWN);
}

void placeWindows(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places) {
    const SDL_Point size = modeViewerSize(mode);
    const SDL_Rect area = usableAreaFor(overview);
    const ScreenLayout layout =
        layoutFor(overview, area, frameBordersOf(overview), frameBordersOf(mode), size);
    moveIfElsewhere(overview, layout.overview, area, places.overviewAsked, places);
    // A place a manager pulled the window away from at one size may be granted at another.
    if (!samePoint(size, places.modeAskedSize)) {
        places.modeAsked.at = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED};
        places.modeAskedSize = size;
    }
    moveIfElsewhere(mode, layout.mode, area, places.modeAsked, places);
    raiseWithoutFocus(overview);
    rememberPlaces(overview, mode, places, SDL_GetTicks() + kSettleMilliseconds);
}

void noteWindowExposed(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places,
                       Uint32 windowID) {
    if (places.placed || windowID != SDL_GetWindowID(mode)) return;
    places.placed = true;
    placeWindows(overview, mode, places);
}

void noteWindowMoved(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places) {
    if (!places.placed || SDL_TICKS_PASSED(SDL_GetTicks(), places.settlingUntil)) return;
    if (!places.refused) {
        const SDL_Rect area = usableAreaFor(overview);
        if (placeStaysRefused(overview, area, places.overviewAsked.at) ||
            placeStaysRefused(mode, area, places.modeAsked.at)) {
            places.placeRefused = places.refused = true;
            return;
        }
    }
    rememberPlaces(overview, mode, places, places.settlingUntil);
    // A manager that moved the Mode viewer into the overview may have raised it too.
    raiseWithoutFocus(overview);
}

SDL_Point modeViewerSize(SDL_Window* mode) {
    SDL_Point size = {0, 0};
    SDL_GetWindowSize(mode, &size.x, &size.y);
    return size;
}

void followModeViewerSize(SDL_Window* overview, SDL_Window* mode, WindowPlaces& places,
                          SDL_Point sizeBefore) {
    if (samePoint(modeViewerSize(mode), sizeBefore)) return;
    const bool userMoved = !samePoint(positionOf(overview), places.overview) ||
                           !samePoint(positionOf(mode), places.mode);
    // Before the first placement for the real frames, that placement is still to come.
    if (places.placed && !userMoved) {
        placeWindows(overview, mode, places);
        return;
    }
    raiseWithoutFocus(overview);
}

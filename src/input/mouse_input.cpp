// Mouse bindings. Over the overview a press starts a drag and every motion until the release
// moves what it drags to the pointer, through the same clamps, redraw and titles as the keys;
// over the Mode viewer, Ctrl shows the word under the pointer in its title.
#include "input/mouse_input.h"

#include "input/key_input.h"
#include "present/mode_view.h"
#include "present/overlay.h"
#include "present/titles.h"

SDL_Point pointerToVram(ViewMode mode, const SDL_Rect& selection, Uint32 px, Uint32 py) {
    Uint32 x = px, y = py;
    switch (mode) {
        case ViewMode::Bpp4:  // a pixel is a quarter of a word
            x = static_cast<Uint32>(selection.x) + px / 4;
            y = static_cast<Uint32>(selection.y) + py;
            break;
        case ViewMode::Bpp8:  // a pixel is half a word
            x = static_cast<Uint32>(selection.x) + px / 2;
            y = static_cast<Uint32>(selection.y) + py;
            break;
        case ViewMode::Bpp24: x = (3 * px) / 2; break;  // a pixel is 3 bytes, 1.5 words
        case ViewMode::Bpp15: break;
    }
    return {static_cast<int>(x), static_cast<int>(y)};
}

void handleMouseMotion(const Screens& screens, const ViewSettings& view,
                       const SDL_MouseMotionEvent& motion) {
    if (motion.windowID != SDL_GetWindowID(screens.modeWindow)) return;
    if ((SDL_GetModState() & KMOD_CTRL) == 0) return;
    // SDL goes on reporting motion outside the window while a button is held; such a
    // position has no VRAM word under it.
    int width = 0, height = 0;
    SDL_GetWindowSize(screens.modeWindow, &width, &height);
    if (motion.x < 0 || motion.y < 0 || motion.x >= width || motion.y >= height) return;
    SDL_Point vram = pointerToVram(view.viewMode, view.selection, static_cast<Uint32>(motion.x),
                                   static_cast<Uint32>(motion.y));
    showPointerPosition(screens.modeWindow, vram.x, vram.y);
}

SDL_Point overviewWordAt(int x, int y) {
    return {x < 0 ? 0 : x >= kVramWidth ? kVramWidth - 1 : x,
            y < 0 ? 0 : y >= kVramHeight ? kVramHeight - 1 : y};
}

// The size keys change a size by the step of a press with Shift held, so every size they reach
// from the first one (256 x 128) is a multiple of it; rounding to the nearest keeps the mouse in
// that set. Ties round up.
static int nearestMultipleOf(int value, int step) {
    return (value + step / 2) & -step;
}

SDL_Rect selectionWithCornerAt(SDL_Point anchor, SDL_Point corner) {
    const int step = moveStepFor(KMOD_SHIFT);
    SDL_Rect selection = {anchor.x, anchor.y, nearestMultipleOf(corner.x - anchor.x + 1, step),
                          nearestMultipleOf(corner.y - anchor.y + 1, step)};
    // The clamp of a size key's press: at that step a size key never leaves 64..384 x 64..504.
    clampSelection(selection, step);
    return selection;
}

static bool sameSelection(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Moves what the drag holds to the word and redraws as the equivalent key press would: the
// overlay, and in the indexed views the palette and the Mode viewer, whose surface is remade
// only when the size changed. Nothing is drawn when the clamps leave everything where it was.
static InputResult dragTo(const DragState& drag, Screens& screens, ViewSettings& view,
                          SDL_Point word) {
    SDL_Rect selection = view.selection;
    ClutMarker marker = view.clutMarker;
    switch (drag.what) {
        case PointerDrag::Selection:
            selection.x = word.x;
            selection.y = word.y;
            clampSelection(selection, view.moveStep);
            break;
        case PointerDrag::SelectionCorner:
            selection = selectionWithCornerAt(drag.anchor, word);
            break;
        case PointerDrag::ClutMarker:
            marker.x = word.x;
            marker.y = word.y;
            alignClutMarker(marker, clutWidthFor(view.viewMode), marker.count);
            break;
        case PointerDrag::None: return kInputHandled;
    }
    if (sameSelection(selection, view.selection) && marker.x == view.clutMarker.x &&
        marker.y == view.clutMarker.y) {
        return kInputHandled;
    }
    const bool resized = selection.w != view.selection.w || selection.h != view.selection.h;
    // The marks may jump any distance, past the margins drawOverview repaints.
    eraseOverlayMarks(screens, view);
    view.selection = selection;
    view.clutMarker = marker;
    return afterRedraw(redrawAfterChange(screens, view, resized));
}

static void endDrag(DragState& drag, const Screens& screens, const ViewSettings& view) {
    drag = DragState();
    updateTitles(screens.overviewWindow, screens.modeWindow, view);
}

InputResult handleMouseButtonDown(DragState& drag, Screens& screens, ViewSettings& view,
                                  const SDL_MouseButtonEvent& button) {
    if (drag.what != PointerDrag::None) return kInputHandled;
    if (button.windowID != SDL_GetWindowID(screens.overviewWindow)) return kInputHandled;
    PointerDrag what = PointerDrag::None;
    if (button.button == SDL_BUTTON_LEFT) {
        // Button events carry no modifiers; SDL's keyboard state holds them.
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        what = shift ? PointerDrag::SelectionCorner : PointerDrag::Selection;
    } else if (button.button == SDL_BUTTON_RIGHT) {
        what = PointerDrag::ClutMarker;
    } else {
        return kInputHandled;
    }
    drag = {what, button.button, {view.selection.x, view.selection.y}};
    return dragTo(drag, screens, view, overviewWordAt(button.x, button.y));
}

void handleMouseButtonUp(DragState& drag, const Screens& screens, const ViewSettings& view,
                         const SDL_MouseButtonEvent& button) {
    if (drag.what == PointerDrag::None || button.button != drag.button) return;
    endDrag(drag, screens, view);
}

// The pointer's place over the overview from a motion SDL reports over either window. SDL
// captures the pointer for the window with the keyboard focus, so a drag that began on the
// overview while the Mode viewer had the focus is reported in the Mode viewer's pixels.
static bool pointerOverOverview(const Screens& screens, Uint32 windowID, int x, int y,
                                SDL_Point& place) {
    if (windowID == SDL_GetWindowID(screens.overviewWindow)) {
        place = {x, y};
        return true;
    }
    if (windowID != SDL_GetWindowID(screens.modeWindow)) return false;
    int overviewX = 0, overviewY = 0, modeX = 0, modeY = 0;
    SDL_GetWindowPosition(screens.overviewWindow, &overviewX, &overviewY);
    SDL_GetWindowPosition(screens.modeWindow, &modeX, &modeY);
    place = {x + modeX - overviewX, y + modeY - overviewY};
    return true;
}

SDL_MouseMotionEvent latestQueuedMotion(const DragState& drag,
                                        const SDL_MouseMotionEvent& motion) {
    SDL_MouseMotionEvent latest = motion;
    if (drag.what == PointerDrag::None) return latest;
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION &&
           SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
        latest = next.motion;
    }
    return latest;
}

InputResult handlePointerDrag(DragState& drag, Screens& screens, ViewSettings& view,
                              const SDL_MouseMotionEvent& motion) {
    if (drag.what == PointerDrag::None) return kInputHandled;
    // Motion with the button up moves nothing: its release went elsewhere.
    if ((motion.state & SDL_BUTTON(drag.button)) == 0) {
        endDrag(drag, screens, view);
        return kInputHandled;
    }
    SDL_Point place;
    if (!pointerOverOverview(screens, motion.windowID, motion.x, motion.y, place)) {
        return kInputHandled;
    }
    return dragTo(drag, screens, view, overviewWordAt(place.x, place.y));
}

// Mouse bindings over the overview. A press starts a drag and every motion until the release
// moves what it drags to the pointer, through the same clamps, redraws and titles as the keys.
#include "input/mouse_input.h"

#include "input/key_input.h"
#include "present/overlay.h"
#include "present/titles.h"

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
static InputResult dragTo(ViewerState& state, SDL_Point word) {
    SDL_Rect selection = state.view.selection;
    ClutMarker marker = state.view.clutMarker;
    switch (state.pointerDrag) {
        case PointerDrag::Selection:
            selection.x = word.x;
            selection.y = word.y;
            clampSelection(selection, state.view.moveStep);
            break;
        case PointerDrag::SelectionCorner:
            selection = selectionWithCornerAt(state.dragAnchor, word);
            break;
        case PointerDrag::ClutMarker:
            marker.x = word.x;
            marker.y = word.y;
            alignClutMarker(marker, clutWidthFor(state.view.viewMode), marker.count);
            break;
        case PointerDrag::None: return kInputHandled;
    }
    if (sameSelection(selection, state.view.selection) && marker.x == state.view.clutMarker.x &&
        marker.y == state.view.clutMarker.y) {
        return kInputHandled;
    }
    const bool resized =
        selection.w != state.view.selection.w || selection.h != state.view.selection.h;
    // The marks may jump any distance, past the margins drawOverview repaints.
    eraseOverlayMarks(state.screens, state.view);
    state.view.selection = selection;
    state.view.clutMarker = marker;
    return redrawAfterChange(state, resized);
}

static void endDrag(ViewerState& state) {
    state.pointerDrag = PointerDrag::None;
    state.dragButton = 0;
    updateTitles(state.screens.overviewWindow, state.screens.modeWindow, state.view);
}

InputResult handleMouseButtonDown(ViewerState& state, const SDL_MouseButtonEvent& button) {
    if (state.pointerDrag != PointerDrag::None) return kInputHandled;
    if (button.windowID != SDL_GetWindowID(state.screens.overviewWindow)) return kInputHandled;
    PointerDrag drag = PointerDrag::None;
    if (button.button == SDL_BUTTON_LEFT) {
        // Button events carry no modifiers; SDL's keyboard state holds them.
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        drag = shift ? PointerDrag::SelectionCorner : PointerDrag::Selection;
    } else if (button.button == SDL_BUTTON_RIGHT) {
        drag = PointerDrag::ClutMarker;
    } else {
        return kInputHandled;
    }
    state.pointerDrag = drag;
    state.dragButton = button.button;
    state.dragAnchor = {state.view.selection.x, state.view.selection.y};
    return dragTo(state, overviewWordAt(button.x, button.y));
}

void handleMouseButtonUp(ViewerState& state, const SDL_MouseButtonEvent& button) {
    if (state.pointerDrag == PointerDrag::None || button.button != state.dragButton) return;
    endDrag(state);
}

// The pointer's place over the overview from a motion SDL reports over either window. SDL
// captures the pointer for the window with the keyboard focus, so a drag that began on the
// overview while the Mode viewer had the focus is reported in the Mode viewer's pixels.
static bool pointerOverOverview(const ViewerState& state, Uint32 windowID, int x, int y,
                                SDL_Point& place) {
    if (windowID == SDL_GetWindowID(state.screens.overviewWindow)) {
        place = {x, y};
        return true;
    }
    if (windowID != SDL_GetWindowID(state.screens.modeWindow)) return false;
    int overviewX = 0, overviewY = 0, modeX = 0, modeY = 0;
    SDL_GetWindowPosition(state.screens.overviewWindow, &overviewX, &overviewY);
    SDL_GetWindowPosition(state.screens.modeWindow, &modeX, &modeY);
    place = {x + modeX - overviewX, y + modeY - overviewY};
    return true;
}

SDL_MouseMotionEvent latestQueuedMotion(const ViewerState& state,
                                        const SDL_MouseMotionEvent& motion) {
    SDL_MouseMotionEvent latest = motion;
    if (state.pointerDrag == PointerDrag::None) return latest;
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION &&
           SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
        latest = next.motion;
    }
    return latest;
}

InputResult handlePointerDrag(ViewerState& state, const SDL_MouseMotionEvent& motion) {
    if (state.pointerDrag == PointerDrag::None) return kInputHandled;
    // Motion with the button up moves nothing: its release went elsewhere.
    if ((motion.state & SDL_BUTTON(state.dragButton)) == 0) {
        endDrag(state);
        return kInputHandled;
    }
    SDL_Point place;
    if (!pointerOverOverview(state, motion.windowID, motion.x, motion.y, place)) {
        return kInputHandled;
    }
    return dragTo(state, overviewWordAt(place.x, place.y));
}

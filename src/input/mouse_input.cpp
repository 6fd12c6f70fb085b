// Mouse events as intents. Over the overview a press starts a drag and every motion until the
// release moves what it drags to the pointer, through the same rules as the keys; over the Mode
// viewer, Ctrl shows the word under the pointer in its title.
#include "input/mouse_input.h"

#include "pixels/vram_layout.h"

WordPoint pointerToVram(ViewMode mode, const WordRect& selection, Uint32 px, Uint32 py) {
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

Intent pointerReadoutOf(SDL_Window* modeWindow, const ViewSettings& view,
                        const SDL_MouseMotionEvent& motion) {
    Intent intent;
    if (motion.windowID != SDL_GetWindowID(modeWindow)) return intent;
    // SDL goes on reporting motion outside the window while a button is held; such a
    // position has no VRAM word under it.
    int width = 0, height = 0;
    SDL_GetWindowSize(modeWindow, &width, &height);
    if (motion.x < 0 || motion.y < 0 || motion.x >= width || motion.y >= height) return intent;
    return pointerReadoutAt(view, {motion.x, motion.y});
}

Intent pointerReadoutAt(const ViewSettings& view, SDL_Point at) {
    Intent intent;
    if ((SDL_GetModState() & KMOD_CTRL) == 0) return intent;
    intent.kind = IntentKind::PointAt;
    intent.word = pointerToVram(view.viewMode, view.selection, static_cast<Uint32>(at.x),
                                static_cast<Uint32>(at.y));
    return intent;
}

WordPoint overviewWordAt(int x, int y) {
    return {x < 0 ? 0 : x >= kVramWidth ? kVramWidth - 1 : x,
            y < 0 ? 0 : y >= kVramHeight ? kVramHeight - 1 : y};
}

static Intent dragTo(const DragState& drag, WordPoint word) {
    Intent intent;
    intent.kind = IntentKind::DragTo;
    intent.drag = drag.what;
    intent.word = word;
    intent.anchor = drag.anchor;
    return intent;
}

static Intent endDrag(DragState& drag) {
    drag = DragState();
    Intent intent;
    intent.kind = IntentKind::EndDrag;
    return intent;
}

Intent intentOfButtonDown(DragState& drag, SDL_Window* overviewWindow, const ViewSettings& view,
                          const SDL_MouseButtonEvent& button) {
    if (drag.what != DragTarget::None) return Intent();
    if (button.windowID != SDL_GetWindowID(overviewWindow)) return Intent();
    DragTarget what = DragTarget::None;
    if (button.button == SDL_BUTTON_LEFT) {
        // Button events carry no modifiers; SDL's keyboard state holds them.
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        what = shift ? DragTarget::SelectionCorner : DragTarget::Selection;
    } else if (button.button == SDL_BUTTON_RIGHT) {
        what = DragTarget::Marker;
    } else {
        return Intent();
    }
    drag = {what, button.button, {view.selection.x, view.selection.y}};
    return dragTo(drag, overviewWordAt(button.x, button.y));
}

Intent intentOfButtonUp(DragState& drag, const SDL_MouseButtonEvent& button) {
    if (drag.what == DragTarget::None || button.button != drag.button) return Intent();
    return endDrag(drag);
}

// The pointer's place over the overview from a motion SDL reports over either window. SDL
// captures the pointer for the window with the keyboard focus, so a drag that began on the
// overview while the Mode viewer had the focus is reported in the Mode viewer's pixels.
static bool pointerOverOverview(SDL_Window* overviewWindow, SDL_Window* modeWindow,
                                Uint32 windowID, int x, int y, SDL_Point& place) {
    if (windowID == SDL_GetWindowID(overviewWindow)) {
        place = {x, y};
        return true;
    }
    // Where both pictures share one window there is no other window to be reported over.
    if (!modeWindow || windowID != SDL_GetWindowID(modeWindow)) return false;
    int overviewX = 0, overviewY = 0, modeX = 0, modeY = 0;
    SDL_GetWindowPosition(overviewWindow, &overviewX, &overviewY);
    SDL_GetWindowPosition(modeWindow, &modeX, &modeY);
    place = {x + modeX - overviewX, y + modeY - overviewY};
    return true;
}

SDL_MouseMotionEvent latestQueuedMotion(const DragState& drag,
                                        const SDL_MouseMotionEvent& motion) {
    SDL_MouseMotionEvent latest = motion;
    if (drag.what == DragTarget::None) return latest;
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION &&
           SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
        latest = next.motion;
    }
    return latest;
}

Intent intentOfDragMotion(DragState& drag, SDL_Window* overviewWindow, SDL_Window* modeWindow,
                          const SDL_MouseMotionEvent& motion) {
    if (drag.what == DragTarget::None) return Intent();
    // Motion with the button up moves nothing: its release went elsewhere.
    if ((motion.state & SDL_BUTTON(drag.button)) == 0) return endDrag(drag);
    SDL_Point place;
    if (!pointerOverOverview(overviewWindow, modeWindow, motion.windowID, motion.x, motion.y,
                             place)) {
        return Intent();
    }
    return dragTo(drag, overviewWordAt(place.x, place.y));
}

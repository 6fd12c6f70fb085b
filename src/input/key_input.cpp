// Key bindings: presses change the view settings and redraw at once; releases switch views.
#include "input/key_input.h"

#include "present/mode_view.h"
#include "present/overlay.h"
#include "present/titles.h"

static bool shiftHeld(Uint16 modifiers) { return (modifiers & KMOD_SHIFT) != 0; }
static bool ctrlHeld(Uint16 modifiers) { return (modifiers & KMOD_CTRL) != 0; }

int moveStepFor(Uint16 modifiers) {
    return ctrlHeld(modifiers) && !shiftHeld(modifiers) ? 1 : 8;
}

InputResult handleKeyDown(Screens& screens, ViewSettings& view, KeyBinding binding,
                          Uint16 modifiers) {
    const bool shift = shiftHeld(modifiers);
    const int step = moveStepFor(modifiers);
    view.moveStep = step;
    SDL_Rect& sel = view.selection;
    ClutMarker& marker = view.clutMarker;

    // Unbounded here: drawOverview below clamps every change in this same event.
    switch (binding) {
        case KeyBinding::Escape: return {false, true, nullptr};
        // Shift resizes instead of moving; with Shift held the step is always 8.
        case KeyBinding::A: (shift ? sel.w : sel.x) -= step; break;
        case KeyBinding::D: (shift ? sel.w : sel.x) += step; break;
        case KeyBinding::W: (shift ? sel.h : sel.y) -= step; break;
        case KeyBinding::S: (shift ? sel.h : sel.y) += step; break;
        case KeyBinding::Up: marker.y -= step; break;
        case KeyBinding::Down: marker.y += step; break;
        // clutStep is the one the last drawOverview left, so it belongs to the view shown then.
        case KeyBinding::Left: marker.x -= view.clutStep; break;
        case KeyBinding::Right: marker.x += view.clutStep; break;
        case KeyBinding::Backquote:
            if (isIndexedView(view.viewMode)) view.grayReversed = !view.grayReversed;
            updateTitles(screens.overviewWindow, screens.modeWindow, view);
            break;
        default: break;
    }

    // Only Shift can change the size, so only then is the surface remade.
    return afterRedraw(redrawAfterChange(screens, view, shift));
}

// A switch of view: to a whole-image view (never with a CLUT; nothing to do when it is shown
// already), or to an indexed one with the CLUT palette or the grayscale ramp.
static InputResult switchView(Screens& screens, ViewSettings& view, ViewMode target,
                              bool clutPalette) {
    const bool indexed = isIndexedView(target);
    view.useClut = indexed && clutPalette;
    if (!indexed && view.viewMode == target) return kInputHandled;
    const bool leavingIndexedView = isIndexedView(view.viewMode);
    view.viewMode = target;
    if (indexed) {
        // The palette is read at the marker, so it has to fit the new view's CLUT first.
        const int clutWidth = clutWidthFor(target);
        alignClutMarker(view.clutMarker, clutWidth, clutWidth);
        if (!recreateIndexSurface(screens, target, view.selection)) {
            return afterRedraw(kNoIndexSurface);
        }
    }
    // The selection is already clamped (every change that moves it draws the overview), so the
    // Mode viewer comes first: an indexed view's palette sets the marker's count, the length of
    // the line the overlay draws.
    if (!redrawModeViewer(screens, view)) return afterRedraw(kNoWindowSurface);
    // Leaving an indexed view erases the CLUT's line and lets clutStep follow the new view.
    if (indexed || leavingIndexedView) drawOverview(screens, view);
    return kInputHandled;
}

// The view a digit's release switches to; false for every other binding.
static bool viewOfDigit(KeyBinding binding, ViewMode& view) {
    switch (binding) {
        case KeyBinding::Digit0: view = ViewMode::Bpp24; return true;
        case KeyBinding::Digit9: view = ViewMode::Bpp15; return true;
        case KeyBinding::Digit1: view = ViewMode::Bpp4; return true;
        case KeyBinding::Digit2: view = ViewMode::Bpp8; return true;
        default: return false;
    }
}

InputResult handleKeyUp(Screens& screens, ViewSettings& view, KeyBinding binding,
                        Uint16 modifiers) {
    if (binding == KeyBinding::Enter) return {true, false, nullptr};
    ViewMode target = ViewMode::Bpp15;
    if (viewOfDigit(binding, target)) {
        const InputResult result = switchView(screens, view, target, shiftHeld(modifiers));
        if (result.failedStep) return result;
    }
    updateTitles(screens.overviewWindow, screens.modeWindow, view);
    return kInputHandled;
}

// Input bindings: presses change the state and redraw at once; releases switch views.
#include "core/input.h"

#include "core/key_bindings.h"
#include "core/load_cycle.h"
#include "present/mode_view.h"
#include "present/overlay.h"
#include "present/titles.h"

static bool shiftHeld(Uint16 modifiers) { return (modifiers & KMOD_SHIFT) != 0; }
static bool ctrlHeld(Uint16 modifiers) { return (modifiers & KMOD_CTRL) != 0; }

int moveStepFor(Uint16 modifiers) {
    return ctrlHeld(modifiers) && !shiftHeld(modifiers) ? 1 : 8;
}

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

static const char kNoIndexSurface[] = "cannot create the indexed surface";

void redrawAfterChange(ViewerState& state, bool resized) {
    drawOverview(state.screens, state.view);
    if (!isIndexedView(state.view.viewMode)) return;
    if (resized &&
        !recreateIndexSurface(state.screens, state.view.viewMode, state.view.selection)) {
        failRun(state, sdlReason(kNoIndexSurface));
        return;
    }
    showCurrentView(state);
}

void handleKeyDown(ViewerState& state, const SDL_KeyboardEvent& key) {
    const Uint16 modifiers = key.keysym.mod;
    const bool shift = shiftHeld(modifiers);
    const int step = moveStepFor(modifiers);
    state.view.moveStep = step;
    SDL_Rect& sel = state.view.selection;
    ClutMarker& marker = state.view.clutMarker;

    // Unbounded here: drawOverview below clamps every change in this same event.
    switch (keyBindingFor(key.keysym.sym, key.keysym.scancode, state.layoutCharacters)) {
        case KeyBinding::Escape: state.running = false; break;
        // Shift resizes instead of moving; with Shift held the step is always 8.
        case KeyBinding::A: (shift ? sel.w : sel.x) -= step; break;
        case KeyBinding::D: (shift ? sel.w : sel.x) += step; break;
        case KeyBinding::W: (shift ? sel.h : sel.y) -= step; break;
        case KeyBinding::S: (shift ? sel.h : sel.y) += step; break;
        case KeyBinding::Up: marker.y -= step; break;
        case KeyBinding::Down: marker.y += step; break;
        // clutStep is the one the last drawOverview left, so it belongs to the view shown then.
        case KeyBinding::Left: marker.x -= state.view.clutStep; break;
        case KeyBinding::Right: marker.x += state.view.clutStep; break;
        case KeyBinding::Backquote:
            if (isIndexedView(state.view.viewMode)) {
                state.view.grayReversed = !state.view.grayReversed;
            }
            updateTitles(state.screens.overviewWindow, state.screens.modeWindow, state.view);
            break;
        default: break;
    }

    // Only Shift can change the size, so only then is the surface remade.
    redrawAfterChange(state, shift);
}

static void switchToWholeImageView(ViewerState& state, ViewMode target) {
    state.view.useClut = false;
    if (state.view.viewMode == target) return;
    const bool leavingIndexedView = isIndexedView(state.view.viewMode);
    state.view.viewMode = target;
    if (!showCurrentView(state)) return;
    // No CLUT is in use any more: erase its line and let clutStep follow the new view.
    if (leavingIndexedView) drawOverview(state.screens, state.view);
}

static void switchToIndexedView(ViewerState& state, ViewMode target, bool clutPalette) {
    state.view.viewMode = target;
    state.view.useClut = clutPalette;
    if (!recreateIndexSurface(state.screens, target, state.view.selection)) {
        failRun(state, sdlReason(kNoIndexSurface));
        return;
    }
    // The palette is read at the marker, so it has to fit the new view's CLUT first. The
    // selection is already clamped (every change that moves it draws the overview), so the
    // Mode viewer comes first: its palette sets the marker's count, the length of the line.
    const int clutWidth = clutWidthFor(target);
    alignClutMarker(state.view.clutMarker, clutWidth, clutWidth);
    if (!showCurrentView(state)) return;
    drawOverview(state.screens, state.view);
}

bool handleKeyUp(ViewerState& state, const SDL_KeyboardEvent& key) {
    const bool shift = shiftHeld(key.keysym.mod);
    switch (keyBindingFor(key.keysym.sym, key.keysym.scancode, state.layoutCharacters)) {
        case KeyBinding::Enter: return true;
        case KeyBinding::Digit0: switchToWholeImageView(state, ViewMode::Bpp24); break;
        case KeyBinding::Digit9: switchToWholeImageView(state, ViewMode::Bpp15); break;
        case KeyBinding::Digit1: switchToIndexedView(state, ViewMode::Bpp4, shift); break;
        case KeyBinding::Digit2: switchToIndexedView(state, ViewMode::Bpp8, shift); break;
        default: break;
    }
    updateTitles(state.screens.overviewWindow, state.screens.modeWindow, state.view);
    return false;
}

void handleMouseMotion(ViewerState& state, const SDL_MouseMotionEvent& motion) {
    if (motion.windowID != SDL_GetWindowID(state.screens.modeWindow)) return;
    if (!ctrlHeld(static_cast<Uint16>(SDL_GetModState()))) return;
    // SDL goes on reporting motion outside the window while a button is held; such a
    // position has no VRAM word under it.
    int width = 0, height = 0;
    SDL_GetWindowSize(state.screens.modeWindow, &width, &height);
    if (motion.x < 0 || motion.y < 0 || motion.x >= width || motion.y >= height) return;
    SDL_Point vram = pointerToVram(state.view.viewMode, state.view.selection,
                                   static_cast<Uint32>(motion.x), static_cast<Uint32>(motion.y));
    showPointerPosition(state.screens.modeWindow, vram.x, vram.y);
}

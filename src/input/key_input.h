// Input bindings: key presses move and resize, key releases switch views and reload.
#pragma once

#include "input/key_bindings.h"
#include "app/viewer_state.h"

// Step of a press: 1 with Ctrl alone, 8 otherwise (no modifier, Shift, Ctrl with Shift).
int moveStepFor(Uint16 modifiers);

// VRAM word under Mode viewer pixel (px, py) in a view. Wraps at 32 bits like the hardware
// coordinates it mirrors: 4 BPP x/4, 8 BPP x/2 from the selection; 24 BPP 3x/2.
SDL_Point pointerToVram(ViewMode mode, const SDL_Rect& selection, Uint32 px, Uint32 py);

// What an input event leaves to the run: a reload (Enter's release), or its end because a
// surface could not be had. failedStep says what could not be done, in the run's failure
// ("cannot ..."), and SDL's error says why; null when everything worked.
struct InputResult {
    bool reload;
    const char* failedStep;
};

// An event handled with nothing more asked of the run.
constexpr InputResult kInputHandled = {false, nullptr};

// After a press or a drag changed the selection or the marker: the overlay, and in an indexed
// view the Mode viewer, its indexed surface made anew first when the selection may have changed
// size.
InputResult redrawAfterChange(ViewerState& state, bool resized);

// A press of a binding: sets moveStep, applies the binding, redraws the overlay and an indexed
// view.
InputResult handleKeyDown(ViewerState& state, KeyBinding binding, Uint16 modifiers);

// A release: switches views on 1, 2, 9 and 0 and refreshes the titles; Enter asks for a reload
// and does nothing else.
InputResult handleKeyUp(ViewerState& state, KeyBinding binding, Uint16 modifiers);

// Ctrl held over the Mode viewer: the VRAM position under the pointer goes into its title.
void handleMouseMotion(ViewerState& state, const SDL_MouseMotionEvent& motion);

// Input bindings: key presses move and resize, key releases switch views and reload.
#pragma once

#include "core/viewer_state.h"

// Step of a press: 1 with Ctrl alone, 8 otherwise (no modifier, Shift, Ctrl with Shift).
int moveStepFor(Uint16 modifiers);

// VRAM word under Mode viewer pixel (px, py) in a view. Wraps at 32 bits like the hardware
// coordinates it mirrors: 4 BPP x/4, 8 BPP x/2 from the selection; 24 BPP 3x/2.
SDL_Point pointerToVram(ViewMode mode, const SDL_Rect& selection, Uint32 px, Uint32 py);

// After a press or a drag changed the selection or the marker: the overlay, and in an indexed
// view the Mode viewer, its indexed surface made anew first when the selection may have changed
// size. A surface that cannot be made or fetched ends the run.
void redrawAfterChange(ViewerState& state, bool resized);

// A press: sets moveStep, applies the key's binding, redraws the overlay and an indexed view.
void handleKeyDown(ViewerState& state, const SDL_KeyboardEvent& key);

// A release: switches views on 1, 2, 9 and 0 and refreshes the titles. True for Enter, which
// asks for a reload and does nothing else.
bool handleKeyUp(ViewerState& state, const SDL_KeyboardEvent& key);

// Ctrl held over the Mode viewer: the VRAM position under the pointer goes into its title.
void handleMouseMotion(ViewerState& state, const SDL_MouseMotionEvent& motion);

// The rules every change of the settings keeps to: the clamps of the selection and the CLUT
// marker, the step of a key press, the view of a digit and the selection a corner drag gives.
#pragma once

#include "settings/view_settings.h"

// The modifiers a key press or a button press comes with, as far as the rules read them.
struct Modifiers {
    bool shift;
    bool ctrl;
};

// Step of a press: 1 with Ctrl alone, 8 otherwise (no modifier, Shift, Ctrl with Shift).
int moveStepFor(Modifiers modifiers);

// Keeps the selection inside VRAM: width 8*step..384, height 8*step..512-step, then the position.
// Each clamp tests its upper limit first.
void clampSelection(WordRect& selection, int moveStep);

// Rounds marker.x down to a multiple of step (towards minus infinity) and keeps a run of
// `entries` words inside the row: 0 <= x <= 1024 - entries, 0 <= y <= 511.
void alignClutMarker(ClutMarker& marker, int step, int entries);

// The view the release of digit 1, 2, 9 or 0 switches to; false for every other number.
bool viewOfDigit(int digit, ViewMode& view);

// The selection a corner drag gives: top-left at anchor, bottom-right corner at the word
// `corner`, the size rounded to the nearest multiple of 8 and bounded as the size keys bound it
// (64..384 wide, 64..504 tall; a selection pushed past the right or bottom edge moves back in).
WordRect selectionWithCornerAt(WordPoint anchor, WordPoint corner);

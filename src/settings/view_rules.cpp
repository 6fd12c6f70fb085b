// The clamps, the steps and the corner drag's rounding.
#include "settings/view_rules.h"

#include "pixels/vram_layout.h"

int moveStepFor(Modifiers modifiers) {
    return modifiers.ctrl && !modifiers.shift ? 1 : 8;
}

void clampSelection(WordRect& selection, int moveStep) {
    if (selection.w > 384) selection.w = 384;
    else if (selection.w < 8 * moveStep) selection.w = 8 * moveStep;

    // The height stops one step short of 512: 504 rows at step 8, 511 at step 1.
    if (selection.h > kVramHeight - moveStep) selection.h = kVramHeight - moveStep;
    else if (selection.h < 8 * moveStep) selection.h = 8 * moveStep;

    if (selection.x > kVramWidth - selection.w) selection.x = kVramWidth - selection.w;
    else if (selection.x < 0) selection.x = 0;

    if (selection.y > kVramHeight - selection.h) selection.y = kVramHeight - selection.h;
    else if (selection.y < 0) selection.y = 0;
}

void alignClutMarker(ClutMarker& marker, int step, int entries) {
    marker.x &= -step;  // a negative x rounds towards minus infinity and stays negative
    if (marker.x > kVramWidth - entries) marker.x = kVramWidth - entries;
    else if (marker.x < 0) marker.x = 0;

    if (marker.y > kVramHeight - 1) marker.y = kVramHeight - 1;
    else if (marker.y < 0) marker.y = 0;
}

bool viewOfDigit(int digit, ViewMode& view) {
    switch (digit) {
        case 0: view = ViewMode::Bpp24; return true;
        case 9: view = ViewMode::Bpp15; return true;
        case 1: view = ViewMode::Bpp4; return true;
        case 2: view = ViewMode::Bpp8; return true;
        default: return false;
    }
}

// The size keys change a size by the step of a press with Shift held, so every size they reach
// from the first one (256 x 128) is a multiple of it; rounding to the nearest keeps the mouse in
// that set. Ties round up.
static int nearestMultipleOf(int value, int step) {
    return (value + step / 2) & -step;
}

WordRect selectionWithCornerAt(WordPoint anchor, WordPoint corner) {
    const int step = moveStepFor({true, false});
    WordRect selection = {anchor.x, anchor.y, nearestMultipleOf(corner.x - anchor.x + 1, step),
                          nearestMultipleOf(corner.y - anchor.y + 1, step)};
    // The clamp of a size key's press: at that step a size key never leaves 64..384 x 64..504.
    clampSelection(selection, step);
    return selection;
}

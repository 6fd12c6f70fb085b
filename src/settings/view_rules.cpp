// The rules, and the one place that changes the settings through them: a press, a release, a
// drag and its end, the pointer.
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

static SettingsChange changesBetween(const ViewSettings& before, const ViewSettings& after) {
    SettingsChange change;
    const WordRect& a = before.selection;
    const WordRect& b = after.selection;
    change.selection = !sameWordRect(a, b);
    change.resized = a.w != b.w || a.h != b.h;
    change.marker = before.clutMarker.x != after.clutMarker.x ||
                    before.clutMarker.y != after.clutMarker.y;
    change.palette = before.grayReversed != after.grayReversed;
    return change;
}

static SettingsChange applyPress(ViewSettings& view, const Intent& intent) {
    const ViewSettings before = view;
    const bool shift = intent.modifiers.shift;
    const int step = moveStepFor(intent.modifiers);
    view.moveStep = step;
    WordRect& sel = view.selection;
    ClutMarker& marker = view.clutMarker;
    bool titles = false;
    // Unbounded here: the clamps below bound every change.
    switch (intent.action) {
        // Shift resizes instead of moving; with Shift held the step is always 8.
        case KeyAction::SelectionLeft: (shift ? sel.w : sel.x) -= step; break;
        case KeyAction::SelectionRight: (shift ? sel.w : sel.x) += step; break;
        case KeyAction::SelectionUp: (shift ? sel.h : sel.y) -= step; break;
        case KeyAction::SelectionDown: (shift ? sel.h : sel.y) += step; break;
        case KeyAction::MarkerUp: marker.y -= step; break;
        case KeyAction::MarkerDown: marker.y += step; break;
        case KeyAction::MarkerLeft: marker.x -= clutStepOf(view); break;
        case KeyAction::MarkerRight: marker.x += clutStepOf(view); break;
        case KeyAction::ReverseGray:
            if (isIndexedView(view.viewMode)) view.grayReversed = !view.grayReversed;
            titles = true;
            break;
        case KeyAction::None: break;
    }
    clampSelection(sel, step);
    alignClutMarker(marker, clutStepOf(view), marker.count);
    SettingsChange change = changesBetween(before, view);
    change.titles = titles;
    change.pressed = true;
    change.sizePress = shift;
    return change;
}

// A switch of view: to a whole-image view (never with a CLUT; nothing to do when it is shown
// already), or to an indexed one with the CLUT palette or the grayscale ramp.
static SettingsChange applyRelease(ViewSettings& view, const Intent& intent) {
    SettingsChange change;
    change.titles = true;
    ViewMode target = ViewMode::Bpp15;
    if (!viewOfDigit(intent.digit, target)) return change;
    const bool indexed = isIndexedView(target);
    view.useClut = indexed && intent.modifiers.shift;
    if (!indexed && view.viewMode == target) return change;
    const bool leavingIndexedView = isIndexedView(view.viewMode);
    view.viewMode = target;
    if (indexed) {
        // The palette is read at the marker, so it has to fit the new view's CLUT first.
        const int clutWidth = clutWidthFor(target);
        alignClutMarker(view.clutMarker, clutWidth, clutWidth);
        view.clutMarker.count = clutWidth;
    }
    change.view = true;
    change.palette = indexed;
    // The CLUT's line follows the view: drawn in an indexed one, erased on leaving one.
    change.marker = indexed || leavingIndexedView;
    return change;
}

static SettingsChange applyDrag(ViewSettings& view, const Intent& intent) {
    WordRect selection = view.selection;
    ClutMarker marker = view.clutMarker;
    switch (intent.drag) {
        case DragTarget::Selection:
            selection.x = intent.word.x;
            selection.y = intent.word.y;
            clampSelection(selection, view.moveStep);
            break;
        case DragTarget::SelectionCorner:
            selection = selectionWithCornerAt(intent.anchor, intent.word);
            break;
        case DragTarget::Marker:
            marker.x = intent.word.x;
            marker.y = intent.word.y;
            alignClutMarker(marker, clutStepOf(view), marker.count);
            break;
        case DragTarget::None: return SettingsChange();
    }
    const ViewSettings before = view;
    view.selection = selection;
    view.clutMarker = marker;
    SettingsChange change = changesBetween(before, view);
    if (!change.selection && !change.marker) return change;
    // The pointer may take the marks any distance, past the margins a redraw repaints.
    change.jumped = true;
    change.selectionBefore = before.selection;
    change.markerBefore = before.clutMarker;
    return change;
}

SettingsChange applyIntent(ViewSettings& view, const Intent& intent) {
    SettingsChange change;
    switch (intent.kind) {
        case IntentKind::Press: return applyPress(view, intent);
        case IntentKind::Release: return applyRelease(view, intent);
        case IntentKind::DragTo: return applyDrag(view, intent);
        case IntentKind::EndDrag: change.titles = true; break;
        case IntentKind::PointAt:
            change.pointer = true;
            change.pointerWord = intent.word;
            break;
        case IntentKind::None: break;
    }
    return change;
}

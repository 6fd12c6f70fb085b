// The one place that changes the settings: a press, a release, a drag and its end, the pointer.
#include "settings/intent.h"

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

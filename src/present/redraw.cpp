// The redraw: the overview's marks, the Mode viewer's view and the titles, each drawn when what
// it shows changed.
#include "present/redraw.h"

#include "present/mode_view.h"
#include "present/overlay.h"
#include "present/titles.h"

const char* redrawWindows(Screens& screens, const ViewSettings& view, const Redraw& redraw) {
    const SettingsChange& change = redraw.change;
    // A surface SDL threw away is fetched afresh and painted whole, image and marks.
    if (redraw.overviewLost) {
        if (!fetchOverviewSurface(screens)) return kNoOverviewSurface;
        clearOutsidePicture(screens.overviewSurface, {kVramWidth, kVramHeight});
    }
    if (redraw.image || redraw.overviewLost) paintOverviewImage(screens);
    if (redraw.overviewLost) {
        drawOverlayMarks(screens.overviewSurface, view.selection, view.clutMarker, view.useClut);
    }
    // The marks may have jumped past the margins drawOverview repaints.
    if (change.jumped) eraseOverlayMarks(screens, change.selectionBefore, change.markerBefore);
    if (redraw.image || change.selection || change.marker || change.pressed) {
        drawOverview(screens, view);
    }

    const bool indexed = isIndexedView(view.viewMode);
    if (indexed && (change.view || change.resized || change.sizePress) &&
        !recreateIndexSurface(screens, view.viewMode, view.selection)) {
        return kNoIndexSurface;
    }
    const bool viewChanged = change.selection || change.marker || change.palette || change.pressed;
    if ((redraw.image || redraw.modeLost || change.view || (indexed && viewChanged)) &&
        !redrawModeViewer(screens, view)) {
        return kNoWindowSurface;
    }

    if (change.titles) updateTitles(screens.overviewWindow.get(), screens.modeWindow.get(), view);
    if (change.pointer) {
        showPointerPosition(screens.modeWindow.get(), change.pointerWord.x, change.pointerWord.y);
    }
    return nullptr;
}

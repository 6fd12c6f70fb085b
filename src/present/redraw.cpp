// The redraw: the overview's marks, the Mode viewer's view and the titles, each drawn when what
// it shows changed.
#include "present/redraw.h"

#include "present/mode_view.h"
#include "present/overlay.h"
#include "present/titles.h"

// In one window both pictures are parts of its one surface: when the Mode viewer's picture
// changes size, or the surface was thrown away, the frame is laid anew (black) before either
// picture is drawn, and both are then painted whole. True when it was.
static bool layFrameIfNeeded(Screens& screens, const ViewSettings& view, const Redraw& redraw,
                             bool& failed) {
    failed = false;
    if (!screens.joined.on) return false;
    const SDL_Point size = modeViewSize(view.viewMode, view.selection);
    const SDL_Point laid = screens.joined.modeSize;
    if (!redraw.overviewLost && !redraw.modeLost && size.x == laid.x && size.y == laid.y) {
        return false;
    }
    failed = !layJoinedParts(screens, size);
    return true;
}

const char* redrawWindows(Screens& screens, const ViewSettings& view, const Redraw& redraw) {
    const SettingsChange& change = redraw.change;
    bool failed = false;
    const bool frameLaid = layFrameIfNeeded(screens, view, redraw, failed);
    if (failed) return kNoWindowSurface;
    // A surface SDL threw away is fetched afresh and painted whole, image and marks.
    if (redraw.overviewLost && !frameLaid) {
        if (!fetchOverviewSurface(screens)) return kNoOverviewSurface;
        clearOutsidePicture(screens.overviewSurface, {kVramWidth, kVramHeight});
    }
    const bool overviewWhole = redraw.overviewLost || frameLaid;
    if (redraw.image || overviewWhole) paintOverviewImage(screens);
    if (overviewWhole) {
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
    if ((redraw.image || redraw.modeLost || frameLaid || change.view || (indexed && viewChanged)) &&
        !redrawModeViewer(screens, view)) {
        return kNoWindowSurface;
    }

    // In one window there is no Mode viewer's window: both texts go to the one title.
    SDL_Window* modeWindow = screens.joined.on ? nullptr : screens.modeWindow.get();
    if (change.titles) updateTitles(screens.overviewWindow.get(), modeWindow, view);
    if (change.pointer) {
        showPointerPosition(screens.overviewWindow.get(), modeWindow, view, change.pointerWord.x,
                            change.pointerWord.y);
    }
    return nullptr;
}

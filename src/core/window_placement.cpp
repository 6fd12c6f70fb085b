// Placement of the Mode viewer below the overview's frame.
#include "core/window_placement.h"

// Works in client-area positions, so the borders lying between the two windows are added
// explicitly. createModeViewer starts from an estimated frame, placeModeViewer corrects the
// position from both real frames, and keepOverviewAbove compares against a size taken earlier with
// modeViewerSize.
SDL_Point modeViewerPosition(SDL_Point overview, const FrameBorders& overviewBorders,
                             const FrameBorders& modeBorders) {
    // With the overview at y = 100, a bottom border of 8 and a top border of 31, this gives 100 +
    // 512 + 8 + 31 = 651.
    return {overview.x, overview.y + kVramHeight + overviewBorders.bottom + modeBorders.top};
}

static SDL_Point overviewPosition(const ViewerState& state) {
    SDL_Point position = {0, 0};
    SDL_GetWindowPosition(state.overviewWindow, &position.x, &position.y);
    return position;
}

SDL_Window* createModeViewer(ViewerState& state) {
    // The Mode viewer does not exist yet: its frame will be of the overview's kind.
    const FrameBorders borders = frameBordersOf(state.overviewWindow);
    const SDL_Point at = modeViewerPosition(overviewPosition(state), borders, borders);
    // Null when SDL fails; the window is not stored in state here, and placeModeViewer reads it
    // from state.modeWindow.
    return SDL_CreateWindow("Mode viewer", at.x, at.y, kVramWidth, kVramHeight,
                            SDL_WINDOW_SHOWN);
}

void placeModeViewer(ViewerState& state) {
    const SDL_Point at = modeViewerPosition(overviewPosition(state),
                                            frameBordersOf(state.overviewWindow),
                                            frameBordersOf(state.modeWindow));
    SDL_Point now = {0, 0};
    SDL_GetWindowPosition(state.modeWindow, &now.x, &now.y);
    if (now.x != at.x || now.y != at.y) SDL_SetWindowPosition(state.modeWindow, at.x, at.y);
    // Runs even when no move was needed.
    raiseWithoutFocus(state.overviewWindow);
}

SDL_Point modeViewerSize(const ViewerState& state) {
    SDL_Point size = {0, 0};
    SDL_GetWindowSize(state.modeWindow, &size.x, &size.y);
    return size;
}

void keepOverviewAbove(ViewerState& state, SDL_Point sizeBefore) {
    const SDL_Point size = modeViewerSize(state);
    // An unchanged size leaves the stacking alone.
    if (size.x != sizeBefore.x || size.y != sizeBefore.y) raiseWithoutFocus(state.overviewWindow);
}

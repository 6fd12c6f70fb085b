// Mouse events as intents: over the overview the left button places the selection (with Shift,
// its bottom-right corner), the right button the CLUT marker, and a drag follows the pointer;
// over the Mode viewer, Ctrl shows the VRAM word under the pointer.
#pragma once

#include "settings/view_rules.h"
#include "settings/view_settings.h"

#include <SDL.h>

// The drag under way: what it drags, the button that drags, and where the selection's top-left
// corner was when a corner drag began (its size is measured from there).
struct DragState {
    DragTarget what = DragTarget::None;
    Uint8 button = 0;
    WordPoint anchor = {0, 0};
};

// VRAM word under Mode viewer pixel (px, py) in a view. Wraps at 32 bits like the hardware
// coordinates it mirrors: 4 BPP x/4, 8 BPP x/2 from the selection; 24 BPP 3x/2.
WordPoint pointerToVram(ViewMode mode, const WordRect& selection, Uint32 px, Uint32 py);

// Ctrl held over the Mode viewer: the VRAM position under the pointer, for its title; no
// intent elsewhere.
Intent pointerReadoutOf(SDL_Window* modeWindow, const ViewSettings& view,
                        const SDL_MouseMotionEvent& motion);

// Ctrl held over pixel at of the Mode viewer's picture, wherever that picture is drawn: the
// VRAM position under it; no intent without Ctrl.
Intent pointerReadoutAt(const ViewSettings& view, SDL_Point at);

// The VRAM word under overview pixel (x, y), a position past an edge taken as the edge's word:
// 0..1023 across, 0..511 down.
WordPoint overviewWordAt(int x, int y);

// A press over the overview starts a drag and moves what it drags to the pointer at once; every
// other press (another window, another button, a second button while one drags) asks nothing.
Intent intentOfButtonDown(DragState& drag, SDL_Window* overviewWindow, const ViewSettings& view,
                          const SDL_MouseButtonEvent& button);

// The release of the dragging button ends the drag (the titles are rewritten); others ask
// nothing.
Intent intentOfButtonUp(DragState& drag, const SDL_MouseButtonEvent& button);

// While a button drags, the motion the queue holds right behind this one, taken out of the
// queue: a drag's place depends on the latest position alone, and a mouse can report far more
// often than the windows can be presented. Outside a drag, the motion itself.
SDL_MouseMotionEvent latestQueuedMotion(const DragState& drag,
                                        const SDL_MouseMotionEvent& motion);

// Motion while a button drags moves what it drags to the pointer; a drag whose button SDL no
// longer reports held (its release went elsewhere) ends as a release would.
Intent intentOfDragMotion(DragState& drag, SDL_Window* overviewWindow, SDL_Window* modeWindow,
                          const SDL_MouseMotionEvent& motion);

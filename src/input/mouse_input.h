// Mouse bindings: over the overview the left button places the selection (with Shift, its
// bottom-right corner), the right button the CLUT marker, and a drag follows the pointer; over
// the Mode viewer, Ctrl shows the VRAM word under the pointer.
#pragma once

#include "input/key_input.h"
#include "present/screens.h"
#include "present/view_settings.h"

// What a button pressed over the overview drags until its release: the selection's top-left
// corner (left), its bottom-right corner (Shift with left) or the CLUT marker (right).
enum class PointerDrag { None, Selection, SelectionCorner, ClutMarker };

// The drag under way: what it drags, the button that drags, and where the selection's top-left
// corner was when a corner drag began (its size is measured from there).
struct DragState {
    PointerDrag what = PointerDrag::None;
    Uint8 button = 0;
    SDL_Point anchor = {0, 0};
};

// VRAM word under Mode viewer pixel (px, py) in a view. Wraps at 32 bits like the hardware
// coordinates it mirrors: 4 BPP x/4, 8 BPP x/2 from the selection; 24 BPP 3x/2.
SDL_Point pointerToVram(ViewMode mode, const SDL_Rect& selection, Uint32 px, Uint32 py);

// Ctrl held over the Mode viewer: the VRAM position under the pointer goes into its title.
void handleMouseMotion(const Screens& screens, const ViewSettings& view,
                       const SDL_MouseMotionEvent& motion);

// The VRAM word under overview pixel (x, y), a position past an edge taken as the edge's word:
// 0..1023 across, 0..511 down.
SDL_Point overviewWordAt(int x, int y);

// The selection a corner drag gives: top-left at anchor, bottom-right corner at the word
// `corner`, the size rounded to the nearest multiple of 8 and bounded as the size keys bound it
// (64..384 wide, 64..504 tall; a selection pushed past the right or bottom edge moves back in).
SDL_Rect selectionWithCornerAt(SDL_Point anchor, SDL_Point corner);

// A press over the overview starts a drag and applies it at once; every other press (another
// window, another button, a second button while one drags) changes nothing. The result says
// whether a surface the drag's redraw needed could not be had.
InputResult handleMouseButtonDown(DragState& drag, Screens& screens, ViewSettings& view,
                                  const SDL_MouseButtonEvent& button);

// The release of the dragging button ends the drag and rewrites the titles; others do nothing.
void handleMouseButtonUp(DragState& drag, const Screens& screens, const ViewSettings& view,
                         const SDL_MouseButtonEvent& button);

// While a button drags, the motion the queue holds right behind this one, taken out of the
// queue: a drag's place depends on the latest position alone, and a mouse can report far more
// often than the windows can be presented. Outside a drag, the motion itself.
SDL_MouseMotionEvent latestQueuedMotion(const DragState& drag,
                                        const SDL_MouseMotionEvent& motion);

// Motion while a button drags moves what it drags to the pointer; a drag whose button SDL no
// longer reports held (its release went elsewhere) ends as a release would. The result as for a
// press.
InputResult handlePointerDrag(DragState& drag, Screens& screens, ViewSettings& view,
                              const SDL_MouseMotionEvent& motion);

// Mouse bindings over the overview: the left button places the selection (with Shift, its
// bottom-right corner), the right button the CLUT marker; a drag follows the pointer.
#pragma once

#include "input/key_input.h"
#include "app/viewer_state.h"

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
InputResult handleMouseButtonDown(ViewerState& state, const SDL_MouseButtonEvent& button);

// The release of the dragging button ends the drag and rewrites the titles; others do nothing.
void handleMouseButtonUp(ViewerState& state, const SDL_MouseButtonEvent& button);

// While a button drags, the motion the queue holds right behind this one, taken out of the
// queue: a drag's place depends on the latest position alone, and a mouse can report far more
// often than the windows can be presented. Outside a drag, the motion itself.
SDL_MouseMotionEvent latestQueuedMotion(const ViewerState& state,
                                        const SDL_MouseMotionEvent& motion);

// Motion while a button drags moves what it drags to the pointer; a drag whose button SDL no
// longer reports held (its release went elsewhere) ends as a release would. The result as for a
// press.
InputResult handlePointerDrag(ViewerState& state, const SDL_MouseMotionEvent& motion);

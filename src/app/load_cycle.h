// The load cycle: the dump read into vramBuffer with the surface laid over it, the overlay, the
// 24-bit view converted with its own surface, and the current view shown in the Mode viewer,
// the step every change of the view ends with too.
#pragma once

#include "app/viewer_state.h"

#include <cstdio>

// Reads the open dump (and closes it), then redraws the overlay, the 24-bit view and the shown
// view. False (state.failure set) when the file cannot be read or a surface cannot be made.
bool runLoadCycle(ViewerState& state, std::FILE* file);

// Reads the dump into vramBuffer, closes the file, lays vramSurface over the buffer and copies it
// whole into the overview; sets state.loadNotice to the short-image notice (empty for a whole
// image). False (with state.failure set) when the file cannot be read or the surface cannot be
// made.
bool loadVramDump(ViewerState& state, std::FILE* file);

// Rebuilds rgb24Buffer from vramBuffer (PixelLoops::convertRgb24Pixels) and lays a new
// rgb24Surface over it; false (state.failure set) when the surface cannot be made.
bool convertRgb24(ViewerState& state);

// The Mode viewer redrawn for the current view (redrawModeViewer); a window without a surface
// ends the run (false then).
bool showCurrentView(ViewerState& state);

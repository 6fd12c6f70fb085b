// The load cycle: the dump read into vramBuffer with the surface laid over it, the 24-bit view
// converted with its own surface, and both windows drawn anew by the one redraw.
#pragma once

#include "app/viewer_state.h"

#include <cstdio>

// Reads the open dump (and closes it), converts the 24-bit view and redraws both windows. False
// (state.failure set) when the file cannot be read or a surface cannot be made.
bool runLoadCycle(ViewerState& state, std::FILE* file);

// Reads the dump into vramBuffer, closes the file and lays vramSurface over the buffer; sets
// state.loadNotice to the short-image notice (empty for a whole
// image). False (with state.failure set) when the file cannot be read or the surface cannot be
// made.
bool loadVramDump(ViewerState& state, std::FILE* file);

// Rebuilds rgb24Buffer from vramBuffer (PixelLoops::convertRgb24Pixels) and lays a new
// rgb24Surface over it; false (state.failure set) when the surface cannot be made.
bool convertRgb24(ViewerState& state);

// The load's image steps on the state: the dump read into vramBuffer with the surface laid over
// it, and the 24-bit view converted from it with its own surface.
#pragma once

#include "core/viewer_state.h"

#include <cstdio>

// Reads the dump into vramBuffer, closes the file, lays vramSurface over the buffer and copies it
// whole into the overview; sets state.loadNotice to the short-image notice (empty for a whole
// image). False (with state.failure set) when the file cannot be read or the surface cannot be
// made.
bool loadVramDump(ViewerState& state, std::FILE* file);

// Rebuilds rgb24Buffer from vramBuffer (PixelLoops::convertRgb24Pixels) and lays a new
// rgb24Surface over it; false (state.failure set) when the surface cannot be made.
bool convertRgb24(ViewerState& state);

// The 24 BPP (MDEC) view: VRAM rows read as packed 3-byte RGB pixels.
#pragma once

#include "core/viewer_state.h"

// Rebuilds rgb24Buffer from vramBuffer (PixelLoops::convertRgb24Pixels) and lays a new
// rgb24Surface over it; false (state.failure set) when the surface cannot be made.
bool convertRgb24(ViewerState& state);

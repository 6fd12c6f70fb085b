// The 24 BPP (MDEC) view: VRAM rows read as packed 3-byte RGB pixels.
#pragma once

#include "core/viewer_state.h"
#include "present/surface_copy.h"

// Fills all kRgb24Bytes of rgb24 from the VRAM image: pixel i of row r is the row's bytes 3i,
// 3i+1, 3i+2 as red, green, blue in bits 0-23; bits 24-31 hold the byte after them.
void convertRgb24Pixels(const Uint8* vram, Uint8* rgb24);

// convertRgb24Pixels with the kernel level given (at most availablePixelKernels()).
void convertRgb24PixelsWith(PixelKernels kernels, const Uint8* vram, Uint8* rgb24);

// Rebuilds rgb24Buffer and lays a new rgb24Surface over it; false (state.failure set) when the
// surface cannot be made.
bool convertRgb24(ViewerState& state);

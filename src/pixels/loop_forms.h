// Inside the pixel layer only: which vector forms this build has, and the calls with which each
// file of loops puts its forms into the table of a level, for choosePixelLoops.
#pragma once

#include "pixels/pixel_loops.h"

// The build switch. The vector forms are built with GCC's or Clang's per-function target
// attributes on x86, and chosen at run time; any other build has the portable loops only.
// MinGW GCC does not align the stack for spilled 32- and 64-byte vectors; the Windows build
// has the assembler make every vector move unaligned (CMakeLists.txt), so it has them all too.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VRAMVIEW_X86_KERNELS 1
#define VRAMVIEW_WIDE_KERNELS 1
#else
#define VRAMVIEW_X86_KERNELS 0
#define VRAMVIEW_WIDE_KERNELS 0
#endif

// Each sets, for every window format, the loops of its file at the given level.
void chooseRowCopies(KernelLevel level, PixelLoops& loops);       // row_copy.cpp
void chooseIndexLoops(KernelLevel level, PixelLoops& loops);      // index_unpack.cpp
void chooseRgb24Conversion(KernelLevel level, PixelLoops& loops);  // rgb24_convert.cpp

// Inside the pixel layer only: which vector forms this build has, and every form of every loop,
// which the table of loops in pixel_loops.cpp chooses among.
#pragma once

#include "pixels/pixel_loops.h"
#include "pixels/window_formats.h"

// The loops read and write multi-byte pixels and words in the host's order, which must be
// little-endian like the VRAM image itself.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the pixel loops need a little-endian host");

// The build switch. The vector forms are built with GCC's or Clang's per-function target
// attributes on x86, and chosen at run time; any other build, and one configured with
// VRAMVIEW_PORTABLE_LOOPS, has the portable loops only.
// MinGW GCC does not align the stack for spilled 32- and 64-byte vectors; the Windows build
// has the assembler make every vector move unaligned (CMakeLists.txt), so it has them all too.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && \
    !VRAMVIEW_PORTABLE_LOOPS
#define VRAMVIEW_X86_KERNELS 1
#define VRAMVIEW_WIDE_KERNELS 1
#else
#define VRAMVIEW_X86_KERNELS 0
#define VRAMVIEW_WIDE_KERNELS 0
#endif

// row_copy.cpp
template <typename Format>
void copyVram15RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                            int width, int rows);
template <typename Format>
void copyRgb24RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                           int width, int rows);
#if VRAMVIEW_WIDE_KERNELS
template <typename Format>
__attribute__((target("avx2"))) void copyVram15RowsAvx2(const Uint8* source, int sourcePitch,
                                                        Uint8* target, int targetPitch,
                                                        int width, int rows);
template <typename Format>
__attribute__((target("avx2"))) void copyRgb24RowsAvx2(const Uint8* source, int sourcePitch,
                                                       Uint8* target, int targetPitch, int width,
                                                       int rows);
#endif

// index_unpack.cpp
template <typename Format>
void fillIndexTable(const SDL_Palette* palette, IndexTable& table);
template <typename Format>
void lookUpIndexRows(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                     int width, int rows, const IndexTable& table);
template <typename Format>
void unpackNibbleRowsPortable(const IndexRows& rows, const IndexTable& table);
template <typename Format>
void unpackByteRowsPortable(const IndexRows& rows, const IndexTable& table);
#if VRAMVIEW_X86_KERNELS
// Into XRGB only.
__attribute__((target("ssse3"))) void unpackNibbleRowsSsse3(const IndexRows& rows,
                                                            const IndexTable& table);
#endif
#if VRAMVIEW_WIDE_KERNELS
template <typename Format>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void unpackByteRowsAvx512Vbmi(
    const IndexRows& rows, const IndexTable& table);
#endif

// rgb24_convert.cpp
void convertRgb24PixelsPortable(const Uint8* vram, Uint8* rgb24);
#if VRAMVIEW_X86_KERNELS
__attribute__((target("ssse3"))) void convertRgb24PixelsSsse3(const Uint8* vram, Uint8* rgb24);
#endif

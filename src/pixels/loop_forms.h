// Inside the pixel layer only: which vector forms this build has, and every form of every loop,
// for choosePixelLoops to put into its tables.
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

// Row copies (row_copy.cpp), as PixelLoops::copyVram15Rows and copyRgb24Rows.
void copyVram15RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                            int width, int rows);
void copyRgb24RowsPortable(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                           int width, int rows);
#if VRAMVIEW_WIDE_KERNELS
void copyVram15RowsAvx2(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                        int width, int rows);
void copyRgb24RowsAvx2(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                       int width, int rows);
#endif
// The same into RGB565.
void copyVram15RowsTo565Portable(const Uint8* source, int sourcePitch, Uint8* target,
                                 int targetPitch, int width, int rows);
void copyRgb24RowsTo565Portable(const Uint8* source, int sourcePitch, Uint8* target,
                                int targetPitch, int width, int rows);
#if VRAMVIEW_WIDE_KERNELS
void copyVram15RowsTo565Avx2(const Uint8* source, int sourcePitch, Uint8* target,
                             int targetPitch, int width, int rows);
void copyRgb24RowsTo565Avx2(const Uint8* source, int sourcePitch, Uint8* target,
                            int targetPitch, int width, int rows);
#endif

// Index unpacking (index_unpack.cpp), as PixelLoops::unpackNibbleRows and unpackByteRows.
void unpackNibbleRowsPortable(const IndexRows& rows, const Uint32* table);
void unpackByteRowsPortable(const IndexRows& rows, const Uint32* table);
void unpackNibbleRowsTo565Portable(const IndexRows& rows, const Uint16* table);
void unpackByteRowsTo565Portable(const IndexRows& rows, const Uint16* table);
#if VRAMVIEW_X86_KERNELS
void unpackNibbleRowsSsse3(const IndexRows& rows, const Uint32* table);
#endif
#if VRAMVIEW_WIDE_KERNELS
void unpackByteRowsAvx512Vbmi(const IndexRows& rows, const Uint32* table);
void unpackByteRowsTo565Avx512Vbmi(const IndexRows& rows, const Uint16* table);
#endif

// 8-bit indices already unpacked, each looked up in the 256-entry table: one form for every
// level (a table lookup a pixel is what each of them would do).
void lookUpIndexRows(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                     int width, int rows, const Uint32* table);
void lookUpIndexRowsTo565(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                          int width, int rows, const Uint16* table);

// The 24-bit view's conversion (rgb24_convert.cpp), as PixelLoops::convertRgb24Pixels.
void convertRgb24PixelsPortable(const Uint8* vram, Uint8* rgb24);
#if VRAMVIEW_X86_KERNELS
void convertRgb24PixelsSsse3(const Uint8* vram, Uint8* rgb24);
#endif

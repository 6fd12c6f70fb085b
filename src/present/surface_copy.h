// Surface copies into a 32-bit XRGB window surface without SDL's general blitter.
// copySurface clips and writes exactly what SDL_BlitSurface would, and takes a direct loop for
// the viewer's three sources: the 15-bit VRAM image (SDL converts it pixel by pixel through its
// generic path), the 8-bit indexed views (SDL rebuilds its lookup table, with allocations,
// after every palette refill) and the packed 24-bit view. Every other case goes to
// SDL_BlitSurface. unpackIndexedAndCopy does an indexed view's decoding and its copy in one
// pass. The loops use the widest instruction set the CPU has (availablePixelKernels).
#pragma once

#include <SDL.h>

// The vector loops are built with GCC's or Clang's per-function target attributes on x86, and
// chosen at run time; any other build has the portable loops only. GCC does not align the
// stack for spilled 32-byte vectors on Windows, so there the loops stop at 16-byte vectors.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VRAMVIEW_X86_KERNELS 1
#if defined(_WIN32)
#define VRAMVIEW_WIDE_KERNELS 0
#else
#define VRAMVIEW_WIDE_KERNELS 1
#endif
#else
#define VRAMVIEW_X86_KERNELS 0
#define VRAMVIEW_WIDE_KERNELS 0
#endif

// The instruction sets that the pixel loops can use; each includes the ones before it.
enum class PixelKernels { Portable, Ssse3, Avx2, Avx512Vbmi };

// The highest level that this CPU and this build can run.
PixelKernels availablePixelKernels();

// A 5-bit component widened to 8 bits as SDL widens it: v * 255 / 31, rounded down.
Uint16 widenComponent5(Uint16 v);

// SDL_BlitSurface's contract: the same clipping, the same pixels, the clipped target rectangle
// written back into targetRect, 0 on success.
int copySurface(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* target,
                SDL_Rect* targetRect);

// copySurface with the kernel level given (at most availablePixelKernels()) rather than the
// CPU's best.
int copySurfaceWith(PixelKernels kernels, SDL_Surface* source, const SDL_Rect* sourceRect,
                    SDL_Surface* target, SDL_Rect* targetRect);

// How rows of VRAM bytes hold palette indices: two a byte, the low nibble first (the 4 BPP
// view), or one a byte (the 8 BPP view).
enum class IndexPacking { Nibbles, Bytes };

// Unpacks rows of packed indices (sourceBytes bytes each, sourcePitch apart) into the indexed
// surface, and in the same pass writes into target what copySurface(indexed, nullptr, target,
// nullptr) would write after that. Returns false, with nothing written, unless that copy takes
// the direct path with the indexed surface whole at the target's origin and the unpacked rows
// are exactly the indexed surface's size.
bool unpackIndexedAndCopy(PixelKernels kernels, IndexPacking packing, const Uint8* source,
                          int sourcePitch, int sourceBytes, int rows, SDL_Surface* indexed,
                          SDL_Surface* target);

// The pixel loops: every loop over a whole image or a selection, with the CPU level they use
// chosen once (choosePixelLoops), and the copies into a window surface, whose loops are chosen
// once for its format (planSurfaceCopies) and handed to copySurface and unpackIndexedAndCopy.
#pragma once

#include "pixels/vram_layout.h"

#include <SDL.h>

// The instruction sets that the loops can use; each includes the ones before it.
enum class KernelLevel { Portable, Ssse3, Avx2, Avx512Vbmi };

// The highest level that this CPU and this build can run.
KernelLevel availableKernelLevel();

// The level the viewer runs: Portable when the environment variable VRAMVIEW_PORTABLE_LOOPS is
// set to anything but "" or "0", else availableKernelLevel().
KernelLevel kernelLevelToRun();

// The level's name, one word in lower case: "portable", "ssse3", "avx2", "avx512vbmi".
const char* kernelLevelName(KernelLevel level);

// Rows of packed palette indices in, rows of the indexed surface and of its pixels (in the
// window's format) out, all from their top-left corners.
struct IndexRows {
    const Uint8* source;
    int sourcePitch;
    int sourceBytes;
    int rows;
    Uint8* indices;
    int indexPitch;
    Uint8* pixels;
    int pixelPitch;
};

// The two image formats the loops read besides 8-bit indices, as SDL surfaces describe them:
// the VRAM image's 15-bit words (red in the low bits; bit 15, the mask bit, under no mask) and
// the packed 24-bit view's pixels (red in the low byte, the top byte under no mask).
struct SourceFormat {
    int bytesPerPixel;
    Uint32 rmask, gmask, bmask;
};
constexpr SourceFormat kVram15Source = {2, 0x001F, 0x03E0, 0x7C00};
constexpr SourceFormat kRgb24Source = {4, 0x000000FF, 0x0000FF00, 0x00FF0000};

// The window surface formats the loops write: 32-bit XRGB (X11 at depth 24, Windows, the
// offscreen driver) and 16-bit RGB565 (X11 at depth 16).
enum class WindowFormat { Xrgb8888, Rgb565 };
constexpr int kWindowFormats = 2;

// The 256 pixels of a palette in one window format, in that format's member.
union IndexTable {
    Uint32 xrgb8888[256];
    Uint16 rgb565[256];
};

// The loops into one window format.
struct WindowLoops {
    // 15-bit words (red in bits 0-4, bit 15 ignored) to pixels, `width` in each of `rows`; each
    // component widened to 8 bits as SDL widens it, then cut to the format's bits as SDL cuts it.
    void (*copyVram15Rows)(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                           int width, int rows);
    // Packed 24-bit pixels (red in the low byte) to pixels; an XRGB target keeps its top byte.
    void (*copyRgb24Rows)(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                          int width, int rows);
    // Two indices a byte, the low nibble first, and their pixels through the table.
    void (*unpackNibbleRows)(const IndexRows& rows, const IndexTable& table);
    // One index a byte, and its pixel through the table.
    void (*unpackByteRows)(const IndexRows& rows, const IndexTable& table);
    // 8-bit indices already unpacked, each looked up in the table.
    void (*lookUpIndexRows)(const Uint8* source, int sourcePitch, Uint8* target, int targetPitch,
                            int width, int rows, const IndexTable& table);
    // The table of a palette: its colours as SDL maps them; indices past its colours give 0.
    void (*fillIndexTable)(const SDL_Palette* palette, IndexTable& table);
};

// The loops of one level. Every level writes exactly what the portable loops write.
struct PixelLoops {
    KernelLevel level;
    // All kRgb24Bytes of rgb24 from the VRAM image: pixel i of row r is the row's bytes 3i to
    // 3i + 3 (red, green, blue in bits 0-23, the byte after them in bits 24-31).
    void (*convertRgb24Pixels)(const Uint8* vram, Uint8* rgb24);
    // Indexed by WindowFormat.
    WindowLoops into[kWindowFormats];
};

// The loops of a level, which must be at most availableKernelLevel(): for each loop the best
// form the level runs, from one table of every form (pixel_loops.cpp).
PixelLoops choosePixelLoops(KernelLevel level);

// A 5-bit component widened to 8 bits as SDL widens it: v * 255 / 31, rounded down.
Uint16 widenComponent5(Uint16 v);

// An 8-bit-a-component colour as an RGB565 pixel, as SDL packs it: the low bits dropped.
Uint16 packRgb565(Uint8 r, Uint8 g, Uint8 b);

// The copies into one window surface, chosen once when the surface is fetched, as SDL chooses
// its blitter once for a pair of surface formats: the loops of the surface's window format, or
// none when SDL must copy. A plan holds for every surface of the format it was chosen for;
// copies into a surface of any other format go to SDL.
struct SurfaceCopyPlan {
    bool direct = false;                           // the loops write the target's format
    Uint32 targetFormat = SDL_PIXELFORMAT_UNKNOWN;  // the SDL_PIXELFORMAT_ value planned for
    WindowLoops loops = {};
};

// The plan for copies into target (none for a null target).
SurfaceCopyPlan planSurfaceCopies(const PixelLoops& loops, const SDL_Surface* target);

// SDL_BlitSurface's contract: the same clipping, the same pixels, the clipped target rectangle
// written back into targetRect, 0 on success. The 15-bit VRAM image, the 8-bit indexed views and
// the packed 24-bit view going into a target the plan fits take the loops; every other case
// goes to SDL.
int copySurface(const SurfaceCopyPlan& plan, SDL_Surface* source, const SDL_Rect* sourceRect,
                SDL_Surface* target, SDL_Rect* targetRect);

// How rows of VRAM bytes hold palette indices: two a byte, the low nibble first (the 4 BPP
// view), or one a byte (the 8 BPP view).
enum class IndexPacking { Nibbles, Bytes };

// Unpacks rows of packed indices (sourceBytes bytes each, sourcePitch apart) into the indexed
// surface, and in the same pass writes into target what copySurface(plan, indexed, nullptr,
// target, nullptr) would write after that. Returns false, with nothing written, unless that
// copy takes the direct path with the indexed surface whole at the target's origin and the
// unpacked rows are exactly the indexed surface's size.
bool unpackIndexedAndCopy(const SurfaceCopyPlan& plan, IndexPacking packing, const Uint8* source,
                          int sourcePitch, int sourceBytes, int rows, SDL_Surface* indexed,
                          SDL_Surface* target);

// The indices alone, for the copies that unpackIndexedAndCopy declines. 4 BPP: each word gives
// four pixels, b0 & 0x0F, b0 >> 4, b1 & 0x0F, b1 >> 4 (lowest bits leftmost). Writes
// (4 * selection.w) bytes into each of selection.h rows, pitch bytes apart.
void decodeIndexed4(const Uint8* vram, const SDL_Rect& selection, Uint8* pixels, int pitch);

// 8 BPP: each word gives two pixels, its low byte then its high byte.
// Writes (2 * selection.w) bytes into each of selection.h rows, pitch bytes apart.
void decodeIndexed8(const Uint8* vram, const SDL_Rect& selection, Uint8* pixels, int pitch);

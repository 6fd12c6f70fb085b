// The CPU's level, the levels' names, and the one table of every form of every loop with the
// least level that runs it, searched once for a level as SDL searches its blitters.
#include "pixels/loop_forms.h"

#include <cstdlib>
#include <cstring>

KernelLevel availableKernelLevel() {
#if VRAMVIEW_X86_KERNELS
    // Safe to call more than once; needed when this runs before the runtime's own set-up (from a
    // static initialiser).
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("ssse3")) return KernelLevel::Portable;
#if VRAMVIEW_WIDE_KERNELS
    if (!__builtin_cpu_supports("avx2")) return KernelLevel::Ssse3;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
        return KernelLevel::Avx512Vbmi;
    }
    return KernelLevel::Avx2;
#endif
    return KernelLevel::Ssse3;
#else
    return KernelLevel::Portable;
#endif
}

KernelLevel kernelLevelToRun() {
    const char* portable = std::getenv("VRAMVIEW_PORTABLE_LOOPS");
    if (portable && *portable && std::strcmp(portable, "0") != 0) return KernelLevel::Portable;
    return availableKernelLevel();
}

const char* kernelLevelName(KernelLevel level) {
    switch (level) {
        case KernelLevel::Portable: return "portable";
        case KernelLevel::Ssse3: return "ssse3";
        case KernelLevel::Avx2: return "avx2";
        case KernelLevel::Avx512Vbmi: break;
    }
    return "avx512vbmi";
}

namespace {

using RowsLoop = void (*)(const Uint8*, int, Uint8*, int, int, int);
using IndexRowsLoop = void (*)(const IndexRows&, const IndexTable&);
using LookUpLoop = void (*)(const Uint8*, int, Uint8*, int, int, int, const IndexTable&);
using TableFill = void (*)(const SDL_Palette*, IndexTable&);
using Conversion = void (*)(const Uint8*, Uint8*);

// What each loop does; a PixelLoops member, or in each format's WindowLoops.
enum class LoopKind { Vram15Rows, Rgb24Rows, NibbleRows, ByteRows, LookUpRows, TableFill, Rgb24 };

// One form of a loop, of the type its kind has.
union LoopForm {
    constexpr LoopForm(RowsLoop f) : rows(f) {}
    constexpr LoopForm(IndexRowsLoop f) : indexRows(f) {}
    constexpr LoopForm(LookUpLoop f) : lookUp(f) {}
    constexpr LoopForm(TableFill f) : fill(f) {}
    constexpr LoopForm(Conversion f) : convert(f) {}
    RowsLoop rows;
    IndexRowsLoop indexRows;
    LookUpLoop lookUp;
    TableFill fill;
    Conversion convert;
};

struct LoopRow {
    KernelLevel level;     // the least level that runs the form
    LoopKind kind;
    WindowFormat format;  // the format written; any for the 24-bit view's conversion
    LoopForm form;
};

constexpr WindowFormat kXrgb = WindowFormat::Xrgb8888;
constexpr WindowFormat kRgb565 = WindowFormat::Rgb565;

// For each kind and format, the highest level first: a level takes the first row it can run,
// and every kind and format ends with its portable form.
const LoopRow kLoopTable[] = {
#if VRAMVIEW_WIDE_KERNELS
    {KernelLevel::Avx2, LoopKind::Vram15Rows, kXrgb, copyVram15RowsAvx2<Xrgb8888>},
    {KernelLevel::Avx2, LoopKind::Vram15Rows, kRgb565, copyVram15RowsAvx2<Rgb565>},
    {KernelLevel::Avx2, LoopKind::Rgb24Rows, kXrgb, copyRgb24RowsAvx2<Xrgb8888>},
    {KernelLevel::Avx2, LoopKind::Rgb24Rows, kRgb565, copyRgb24RowsAvx2<Rgb565>},
    {KernelLevel::Avx512Vbmi, LoopKind::ByteRows, kXrgb, unpackByteRowsAvx512Vbmi<Xrgb8888>},
    {KernelLevel::Avx512Vbmi, LoopKind::ByteRows, kRgb565, unpackByteRowsAvx512Vbmi<Rgb565>},
#endif
#if VRAMVIEW_X86_KERNELS
    // The nibbles' byte shuffles build four-byte pixels only.
    {KernelLevel::Ssse3, LoopKind::NibbleRows, kXrgb, unpackNibbleRowsSsse3},
    {KernelLevel::Ssse3, LoopKind::Rgb24, kXrgb, convertRgb24PixelsSsse3},
#endif
    {KernelLevel::Portable, LoopKind::Vram15Rows, kXrgb, copyVram15RowsPortable<Xrgb8888>},
    {KernelLevel::Portable, LoopKind::Vram15Rows, kRgb565, copyVram15RowsPortable<Rgb565>},
    {KernelLevel::Portable, LoopKind::Rgb24Rows, kXrgb, copyRgb24RowsPortable<Xrgb8888>},
    {KernelLevel::Portable, LoopKind::Rgb24Rows, kRgb565, copyRgb24RowsPortable<Rgb565>},
    {KernelLevel::Portable, LoopKind::NibbleRows, kXrgb, unpackNibbleRowsPortable<Xrgb8888>},
    {KernelLevel::Portable, LoopKind::NibbleRows, kRgb565, unpackNibbleRowsPortable<Rgb565>},
    {KernelLevel::Portable, LoopKind::ByteRows, kXrgb, unpackByteRowsPortable<Xrgb8888>},
    {KernelLevel::Portable, LoopKind::ByteRows, kRgb565, unpackByteRowsPortable<Rgb565>},
    {KernelLevel::Portable, LoopKind::LookUpRows, kXrgb, lookUpIndexRows<Xrgb8888>},
    {KernelLevel::Portable, LoopKind::LookUpRows, kRgb565, lookUpIndexRows<Rgb565>},
    {KernelLevel::Portable, LoopKind::TableFill, kXrgb, fillIndexTable<Xrgb8888>},
    {KernelLevel::Portable, LoopKind::TableFill, kRgb565, fillIndexTable<Rgb565>},
    {KernelLevel::Portable, LoopKind::Rgb24, kXrgb, convertRgb24PixelsPortable},
};

// The form the level runs of a kind into a format (the conversion is listed under XRGB).
const LoopForm& formFor(KernelLevel level, LoopKind kind, WindowFormat format) {
    for (const LoopRow& row : kLoopTable) {
        if (row.kind == kind && row.format == format && row.level <= level) return row.form;
    }
    // Unreachable: every kind and format has a portable row, which every level runs.
    std::abort();
}

}  // namespace

PixelLoops choosePixelLoops(KernelLevel level) {
    PixelLoops loops = {};
    loops.level = level;
    loops.convertRgb24Pixels = formFor(level, LoopKind::Rgb24, kXrgb).convert;
    for (int f = 0; f < kWindowFormats; ++f) {
        const WindowFormat format = static_cast<WindowFormat>(f);
        WindowLoops& into = loops.into[f];
        into.copyVram15Rows = formFor(level, LoopKind::Vram15Rows, format).rows;
        into.copyRgb24Rows = formFor(level, LoopKind::Rgb24Rows, format).rows;
        into.unpackNibbleRows = formFor(level, LoopKind::NibbleRows, format).indexRows;
        into.unpackByteRows = formFor(level, LoopKind::ByteRows, format).indexRows;
        into.lookUpIndexRows = formFor(level, LoopKind::LookUpRows, format).lookUp;
        into.fillIndexTable = formFor(level, LoopKind::TableFill, format).fill;
    }
    return loops;
}

// The CPU's level and the table of loops for each level: the one place that picks a form.
#include "pixels/loop_forms.h"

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

PixelLoops choosePixelLoops(KernelLevel level) {
    PixelLoops loops = {KernelLevel::Portable,       copyVram15RowsPortable,
                        copyRgb24RowsPortable,        unpackNibbleRowsPortable,
                        unpackByteRowsPortable,       convertRgb24PixelsPortable,
                        copyVram15RowsTo565Portable,  copyRgb24RowsTo565Portable,
                        unpackNibbleRowsTo565Portable, unpackByteRowsTo565Portable};
    loops.level = level;
#if VRAMVIEW_X86_KERNELS
    if (level >= KernelLevel::Ssse3) {
        loops.unpackNibbleRows = unpackNibbleRowsSsse3;
        loops.convertRgb24Pixels = convertRgb24PixelsSsse3;
    }
#endif
#if VRAMVIEW_WIDE_KERNELS
    if (level >= KernelLevel::Avx2) {
        loops.copyVram15Rows = copyVram15RowsAvx2;
        loops.copyRgb24Rows = copyRgb24RowsAvx2;
        loops.copyVram15RowsTo565 = copyVram15RowsTo565Avx2;
        loops.copyRgb24RowsTo565 = copyRgb24RowsTo565Avx2;
    }
    if (level >= KernelLevel::Avx512Vbmi) {
        loops.unpackByteRows = unpackByteRowsAvx512Vbmi;
        loops.unpackByteRowsTo565 = unpackByteRowsTo565Avx512Vbmi;
    }
#endif
    return loops;
}

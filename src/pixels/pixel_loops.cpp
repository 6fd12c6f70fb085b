// The CPU's level and the table of loops for a level, which each file of loops fills with its
// forms.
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
    PixelLoops loops = {};
    loops.level = level;
    chooseRowCopies(level, loops);
    chooseIndexLoops(level, loops);
    chooseRgb24Conversion(level, loops);
    return loops;
}

// The load cycle: the reader's bytes into the state's buffers, the surfaces over them, and the
// windows drawn from them.
#include "app/load_cycle.h"

#include "vram/dump_reader.h"

#include <cerrno>

bool runLoadCycle(ViewerState& state, std::FILE* file) {
    if (!loadVramDump(state, file) || !convertRgb24(state)) return false;
    Redraw loaded;
    loaded.image = true;
    return redrawViewer(state, loaded);
}

bool loadVramDump(ViewerState& state, std::FILE* file) {
    errno = 0;
    const VramReadResult read = readVramImage(file, state.screens.vramBuffer);
    std::fclose(file);
    const ReadReport report = reportRead(state.inputPath, read, !state.imageLoaded);
    state.loadNotice = report.notice;
    if (!report.failure.empty()) return failRun(state, report.failure);
    state.imageLoaded = true;

    // 15-bit colour, red in the low bits; bit 15 (the mask bit) lies under no mask.
    state.screens.vramSurface =
        SDL_CreateRGBSurfaceFrom(state.screens.vramBuffer, kVramWidth, kVramHeight, 16,
                                 kVramRowBytes, 0x001F, 0x03E0, 0x7C00, 0);
    if (!state.screens.vramSurface) {
        return failRun(state, sdlReason("cannot create the VRAM surface"));
    }
    return true;
}

bool convertRgb24(ViewerState& state) {
    state.screens.pixelLoops.convertRgb24Pixels(state.screens.vramBuffer,
                                                state.screens.rgb24Buffer);
    state.screens.rgb24Surface =
        SDL_CreateRGBSurfaceFrom(state.screens.rgb24Buffer, kRgb24Width, kVramHeight, 32,
                                 kRgb24Pitch, 0x000000FF, 0x0000FF00, 0x00FF0000, 0);
    if (!state.screens.rgb24Surface) {
        return failRun(state, sdlReason("cannot create the 24-bit view surface"));
    }
    return true;
}

bool redrawViewer(ViewerState& state, const Redraw& redraw) {
    const char* failedStep = redrawWindows(state.screens, state.view, redraw);
    if (!failedStep) return true;
    return failRun(state, sdlReason(failedStep));
}

// The load cycle: the reader's bytes into the state's buffers, the surfaces over them, and the
// windows drawn from them.
#include "app/load_cycle.h"

#include "vram/dump_reader.h"

#include <cerrno>

// Each step needs the one before: the read fills vramBuffer, the conversion works from it, and the
// redraw shows both, so the first failure skips the rest.
bool runLoadCycle(ViewerState& state, std::FILE* file) {
    if (!loadVramDump(state, file) || !convertRgb24(state)) return false;
    Redraw loaded;
    loaded.image = true;
    return redrawViewer(state, loaded);
}

bool loadVramDump(ViewerState& state, std::FILE* file) {
    // Keeps an earlier call's error from passing for this read's.
    errno = 0;
    const VramReadResult read = readVramImage(file, state.screens.vramBuffer.get());
    // Closed before the result is judged, so the failure return below leaks no handle.
    std::fclose(file);
    // The last argument is true until a first read has succeeded, so imageLoaded is set only
    // afterwards.
    const ReadReport report = reportRead(state.inputPath, read, !state.imageLoaded);
    state.loadNotice = report.notice;
    if (!report.failure.empty()) return failRun(state, report.failure);
    state.imageLoaded = true;

    if (!layVramSurface(state.screens)) {
        return failRun(state, sdlReason("cannot create the VRAM surface"));
    }
    return true;
}

bool convertRgb24(ViewerState& state) {
    if (!convertRgb24View(state.screens)) {
        return failRun(state, sdlReason("cannot create the 24-bit view surface"));
    }
    return true;
}


// The load's image steps: the reader's bytes into the state's buffers, the surfaces over them.
#include "core/image_load.h"

#include "present/overlay.h"
#include "vram/dump_reader.h"

#include <cerrno>

// Turns an opened dump into pixels SDL can show. loadVramDump fills vramBuffer, and convertRgb24
// derives the 24-bit view from it, so the load comes first. Both surfaces use their buffer's
// memory without copying, so the buffers must outlive them.
bool loadVramDump(ViewerState& state, std::FILE* file) {
    errno = 0;
    state.loadNotice.clear();
    VramReadResult read = readVramImage(file, state.vramBuffer);
    std::fclose(file);
    if (read.error != 0) {
        return failRun(state, "cannot read '" + state.inputPath + "': " + describeErrno(read.error));
    }
    if (!read.inflateFailure.empty()) {
        return failRun(state,
                       "cannot decompress '" + state.inputPath + "': " + read.inflateFailure);
    }
    // Comes before the flag is set: its old value tells the notice whether an earlier dump was
    // already read into the buffer.
    state.loadNotice = shortImageNotice(state.inputPath, read, !state.imageLoaded);
    state.imageLoaded = true;

    // 15-bit colour, red in the low bits; bit 15 (the mask bit) lies under no mask.
    state.vramSurface = SDL_CreateRGBSurfaceFrom(state.vramBuffer, kVramWidth, kVramHeight, 16,
                                                 kVramRowBytes, 0x001F, 0x03E0, 0x7C00, 0);
    if (!state.vramSurface) return failRun(state, sdlReason("cannot create the VRAM surface"));
    paintOverviewImage(state);
    return true;
}

bool convertRgb24(ViewerState& state) {
    state.pixelLoops.convertRgb24Pixels(state.vramBuffer, state.rgb24Buffer);
    // Red is the lowest byte: 0x00332211 shows as red 0x11, green 0x22, blue 0x33. With no alpha
    // mask the top byte is ignored.
    state.rgb24Surface = SDL_CreateRGBSurfaceFrom(state.rgb24Buffer, kRgb24Width, kVramHeight, 32,
                                                  kRgb24Pitch, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                                  0);
    if (!state.rgb24Surface) return failRun(state, sdlReason("cannot create the 24-bit view surface"));
    return true;
}

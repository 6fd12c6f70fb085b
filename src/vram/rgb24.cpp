// 24-bit view: the converted image and the surface laid over it.
#include "vram/rgb24.h"

#include "pixels/pixel_loops.h"

// The pixels are converted first, so a false return still leaves rgb24Buffer rewritten.
bool convertRgb24(ViewerState& state) {
    state.pixelLoops.convertRgb24Pixels(state.vramBuffer, state.rgb24Buffer);
    // SDL does not copy the pixels: the surface points into rgb24Buffer, which must outlive it.
    // Red is the low byte of each 32-bit pixel; the zero alpha mask means no alpha.
    state.rgb24Surface = SDL_CreateRGBSurfaceFrom(state.rgb24Buffer, kRgb24Width, kVramHeight, 32,
                                                  kRgb24Pitch, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                                  0);
    if (!state.rgb24Surface) {
        failRun(state, std::string("cannot create the 24-bit view surface: ") + SDL_GetError());
        return false;
    }
    return true;
}

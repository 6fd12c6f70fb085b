// The input's choice: the one argument, else "vram.bin" in the working directory, else a file
// dropped on the overview, which waits for it showing what it waits for.
#include "app/input_choice.h"

#include "app/command_line.h"
#include "platform/files.h"
#include "platform/window_system.h"
#include "present/drop_hint.h"
#include "present/redraw.h"

#include <cstdio>

static const char kDefaultInputPath[] = "vram.bin";
static const char kDropWaitTitle[] = "Drag and drop input file";

// Shows the drop wait's hint. A surface SDL has invalidated (the window changed size behind the
// viewer's back) is fetched again and the hint drawn into it once more; false (state.failure
// set) when the window has no surface any more.
static bool presentDropHint(ViewerState& state) {
    if (SDL_UpdateWindowSurface(state.screens.overviewWindow.get()) == 0) return true;
    if (!fetchOverviewSurface(state.screens)) {
        return failRun(state, sdlReason(kNoOverviewSurface));
    }
    drawDropHint(state.screens.overviewSurface);
    SDL_UpdateWindowSurface(state.screens.overviewWindow.get());
    return true;
}

// The overview alone waits for a file to be dropped on it, showing what it waits for; the load
// after the drop paints the whole image over the hint.
static bool waitForDroppedFile(ViewerState& state) {
    SDL_SetWindowTitle(state.screens.overviewWindow.get(), kDropWaitTitle);
    drawDropHint(state.screens.overviewSurface);
    if (!presentDropHint(state)) return false;
    for (;;) {
        SDL_Event event;
        if (!waitForEvent(state.screens.overviewWindow.get(), event)) {
            return failRun(state, sdlReason("waiting for a dropped file failed"));
        }
        switch (event.type) {
            case SDL_DROPFILE:
                state.inputPath = event.drop.file ? event.drop.file : "";
                SDL_free(event.drop.file);
                SDL_SetWindowTitle(state.screens.overviewWindow.get(), state.inputPath.c_str());
                return true;
            case SDL_DROPTEXT: SDL_free(event.drop.file); break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) return false;
                break;
            default: break;
        }
        if (!presentDropHint(state)) return false;
    }
}

bool chooseInputPath(ViewerState& state, int argc, char** argv) {
    // With two or more arguments none is taken, even if the first names a file.
    if (argc == 2 && pathExists(argv[1])) {
        state.inputPath = argv[1];
        return true;
    }
    const bool haveDefault = pathExists(kDefaultInputPath);
    const std::string notice = unusedArgumentNotice(
        argc, argv, haveDefault ? "opening vram.bin" : "waiting for a file to be dropped");
    if (!notice.empty()) std::fprintf(stderr, "vramview: %s\n", notice.c_str());
    if (haveDefault) {
        state.inputPath = kDefaultInputPath;
        return true;
    }
    return waitForDroppedFile(state);
}


// The input's choice at start-up: an argument, the default file, or a dropped one.
#pragma once

#include "app/viewer_state.h"

// Sets inputPath from the one argument, else "vram.bin", else a file dropped on the overview.
// False when the wait for a drop is cancelled (or fails, with state.failure set).
bool chooseInputPath(ViewerState& state, int argc, char** argv);

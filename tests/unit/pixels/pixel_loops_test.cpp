// The choice of the pixel loops: the level the viewer runs, and what the portable-only switch
// in the environment makes of it.
#include "pixels/pixel_loops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(KernelLevelToRun, PortableLoopsVariableForcesThePortableForms) {
    const char* before = std::getenv("VRAMVIEW_PORTABLE_LOOPS");
    const std::string saved = before ? before : "";
    const struct {
        const char* value;  // null: unset
        bool portable;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) SDL_setenv("VRAMVIEW_PORTABLE_LOOPS", c.value, 1);
        else unsetenv("VRAMVIEW_PORTABLE_LOOPS");
        const KernelLevel level = kernelLevelToRun();
        EXPECT_EQ(level, c.portable ? KernelLevel::Portable : availableKernelLevel());
        EXPECT_EQ(choosePixelLoops(level).level, level);
    }
    if (before) SDL_setenv("VRAMVIEW_PORTABLE_LOOPS", saved.c_str(), 1);
    else unsetenv("VRAMVIEW_PORTABLE_LOOPS");
}

}  // namespace

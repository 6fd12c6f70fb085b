// The choice of the pixel loops: the level the viewer runs, and what the portable-only switch
// in the environment makes of it.
#include "pixels/pixel_loops.h"

#include "scoped_variable.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelLevelToRun, PortableLoopsVariableForcesThePortableForms) {
    const struct {
        const char* value;  // null: unset
        bool portable;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ScopedVariable portable("VRAMVIEW_PORTABLE_LOOPS", c.value);
        const KernelLevel level = kernelLevelToRun();
        EXPECT_EQ(level, c.portable ? KernelLevel::Portable : availableKernelLevel());
        EXPECT_EQ(choosePixelLoops(level).level, level);
    }
}

}  // namespace

// The pixel-loop levels this CPU runs, for suites that run one case at each of them.
#pragma once

#include "pixels/pixel_loops.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Portable up to availableKernelLevel(), every level in between included.
inline std::vector<KernelLevel> levelsThisCpuRuns() {
    std::vector<KernelLevel> levels;
    for (int level = 0; level <= static_cast<int>(availableKernelLevel()); ++level) {
        levels.push_back(static_cast<KernelLevel>(level));
    }
    return levels;
}

// How GoogleTest prints a level in its messages.
inline void PrintTo(KernelLevel level, std::ostream* os) { *os << kernelLevelName(level); }

// The level's name as the last part of a parameterised test's name.
inline std::string levelTestName(const ::testing::TestParamInfo<KernelLevel>& info) {
    return kernelLevelName(info.param);
}

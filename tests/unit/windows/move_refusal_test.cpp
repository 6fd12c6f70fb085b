// When a move counts as unanswered: only when SDL's whole wait ran out and the window is still
// not at the place asked; a manager's own place for it, given within the wait, is an answer.
#include "windows/window_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveRefusal, OnlyAWaitThatRanOutWithTheWindowElsewhere) {
    const SDL_Point asked = {0, 32};
    struct Case {
        const char* name;
        Uint32 waited;
        SDL_Point now;
        bool unanswered;
    };
    const Case cases[] = {
        {"the whole wait, the window elsewhere (sway through XWayland)", 103, {448, 284}, true},
        {"just the whole wait", 100, {448, 284}, true},
        {"granted at once", 2, {0, 32}, false},
        {"granted at the wait's very end", 100, {0, 32}, false},
        // A manager that keeps windows on the screen or frames them answers with its own place.
        {"pulled into the usable area instead", 3, {0, 60}, false},
        {"moved by the frame's borders", 5, {4, 56}, false},
        {"an answer late in the wait", 99, {448, 284}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveUnanswered(c.waited, asked, c.now), c.unanswered) << c.name;
    }
}

}  // namespace

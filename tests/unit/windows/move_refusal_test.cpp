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

// When a move was a refusal of the place, which puts both pictures in one window: the place
// asked lay wholly in the usable area and the window, once the system has had time to answer,
// is elsewhere, farther than its frame's borders and a title bar's worth. Anything else is an
// answer, or a manager keeping the window on the screen.
TEST(MoveRefusal, APlaceRefusedOnlyWhenTheWindowIsElsewhereAndThePlaceWasInTheUsableArea) {
    const SDL_Rect usable = {0, 0, 1920, 1080};
    const FrameBorders none = {0, 0, 0, 0};
    const FrameBorders weston = {59, 38, 38, 38};
    const SDL_Point centred = {448, 284};
    struct Case {
        const char* name;
        SDL_Rect asked;
        FrameBorders borders;
        SDL_Point now;
        bool refused;
    };
    const Case cases[] = {
        // sway through XWayland leaves the overview centred when asked to the top.
        {"left where it was, the place in the area", {448, 0, 1024, 512}, none, centred, true},
        {"a place at the usable area's very corner", {896, 568, 1024, 512}, none, centred, true},
        {"left where it was, with a frame", {410, 59, 1024, 512}, weston, {454, 695}, true},
        // phoc puts the Mode viewer where it centres windows instead.
        {"put elsewhere by the compositor", {448, 796, 1024, 128}, none, {704, 476}, true},
        {"at the place asked", {448, 0, 1024, 512}, none, {448, 0}, false},
        {"the frame laid around the place", {448, 0, 1024, 512}, weston, {486, 59}, false},
        {"a title bar's offset, no frame announced (i3)", {448, 0, 1024, 512}, none, {450, 22},
         false},
        {"just a title bar's worth off", {448, 100, 1024, 512}, none, {448, 164}, false},
        {"one pixel more", {448, 100, 1024, 512}, none, {448, 165}, true},
        // A manager that keeps windows on the screen may leave one where it is rather than put
        // it partly off the screen: no refusal of a place in the area.
        {"the place asked partly below the area", {448, 796, 1024, 512}, none, centred, false},
        {"the place asked partly right of the area", {1500, 0, 1024, 512}, none, centred, false},
        {"the place asked left of the area", {-10, 0, 1024, 512}, none, centred, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeRefused(usable, c.asked, c.borders, c.now), c.refused) << c.name;
    }
    // The area is the display's usable one, a panel's rows left out: a place under the panel is
    // not in it.
    const SDL_Rect belowPanel = {0, 32, 1920, 1048};
    EXPECT_FALSE(placeRefused(belowPanel, {448, 0, 1024, 512}, none, centred));
    EXPECT_TRUE(placeRefused(belowPanel, {448, 32, 1024, 512}, none, centred));
}

}  // namespace

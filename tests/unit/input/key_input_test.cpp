// The step of a key press, from the modifiers SDL reports with it.
#include "input/key_input.h"

#include <gtest/gtest.h>

namespace {

// Every row goes through modifiersOf and then moveStepFor: the step is 1 when at least one Ctrl
// key is held and neither Shift key is, and 8 otherwise.
TEST(MoveStepFor, OnlyCtrlWithoutShiftGivesOne) {
    struct Case {
        const char* name;
        Uint16 modifiers;
        int step;
    };
    // Alt, GUI and the lock keys must not affect the result, so left Ctrl with Caps Lock and Num
    // Lock still gives 1; comparing the whole mask with KMOD_LCTRL would fail that row.
    const Case cases[] = {
        {"no modifier", KMOD_NONE, 8},
        {"left Ctrl", KMOD_LCTRL, 1},
        {"right Ctrl", KMOD_RCTRL, 1},
        {"both Ctrl keys", KMOD_CTRL, 1},
        {"left Shift", KMOD_LSHIFT, 8},
        {"right Shift", KMOD_RSHIFT, 8},
        {"Ctrl and Shift", KMOD_LCTRL | KMOD_LSHIFT, 8},
        {"right Ctrl and right Shift", KMOD_RCTRL | KMOD_RSHIFT, 8},
        {"Alt alone", KMOD_LALT, 8},
        {"GUI alone", KMOD_RGUI, 8},
        {"Caps Lock alone", KMOD_CAPS, 8},
        {"Num Lock alone", KMOD_NUM, 8},
        {"Ctrl with Alt", KMOD_LCTRL | KMOD_LALT, 1},
        {"Ctrl with GUI", KMOD_RCTRL | KMOD_LGUI, 1},
        {"Ctrl with Caps Lock and Num Lock", KMOD_LCTRL | KMOD_CAPS | KMOD_NUM, 1},
        {"Ctrl, Shift, Alt and the locks", KMOD_CTRL | KMOD_RSHIFT | KMOD_ALT | KMOD_CAPS, 8},
        {"AltGr mode", KMOD_MODE, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveStepFor(modifiersOf(c.modifiers)), c.step) << c.name;
    }
}

}  // namespace

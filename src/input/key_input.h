// Key bindings: presses move and resize, releases switch views and reload.
#pragma once

#include "input/key_bindings.h"
#include "present/screens.h"
#include "present/view_settings.h"

// Step of a press: 1 with Ctrl alone, 8 otherwise (no modifier, Shift, Ctrl with Shift).
int moveStepFor(Uint16 modifiers);

// What an input event leaves to the run: a reload (Enter's release), its end (Escape), or its
// end because a surface could not be had. failedStep says what could not be done, in the run's
// failure ("cannot ..."), and SDL's error says why; null when everything worked.
struct InputResult {
    bool reload;
    bool quit;
    const char* failedStep;
};

// An event handled with nothing more asked of the run.
constexpr InputResult kInputHandled = {false, false, nullptr};

// What a redraw after a change left: handled, or the step that failed.
inline InputResult afterRedraw(const char* failedStep) { return {false, false, failedStep}; }

// A press of a binding: sets moveStep, applies the binding, redraws the overlay and an indexed
// view; Escape asks to end the run.
InputResult handleKeyDown(Screens& screens, ViewSettings& view, KeyBinding binding,
                          Uint16 modifiers);

// A release: switches views on 1, 2, 9 and 0 and refreshes the titles; Enter asks for a reload
// and does nothing else.
InputResult handleKeyUp(Screens& screens, ViewSettings& view, KeyBinding binding,
                        Uint16 modifiers);

// Key events as intents: a press's binding and step, a release's switch of view or reload.
#pragma once

#include "input/key_bindings.h"
#include "settings/view_rules.h"

#include <SDL.h>

// The modifiers of a key event (SDL's KMOD_ bits) as the rules read them: either Shift, either
// Ctrl; the others (Alt, GUI, the locks) count for nothing.
Modifiers modifiersOf(Uint16 modifiers);

// A press of a binding: its action and its step; Escape's asks to end the run as well.
Intent intentOfKeyDown(KeyBinding binding, Uint16 modifiers);

// A release: the digits 1, 2, 9 and 0 switch views (Shift held gives an indexed view its CLUT),
// every key but Enter rewrites the titles; Enter asks for a reload and nothing else.
Intent intentOfKeyUp(KeyBinding binding, Uint16 modifiers);

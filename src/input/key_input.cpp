// Key events as intents: presses change the settings at once; releases switch views.
#include "input/key_input.h"

// Turns a key binding and SDL's modifier bits into an Intent returned by value, changing no viewer
// state itself. A press gets its action from actionOf, a release its digit from digitOf. A binding
// in neither table still gives a Press or Release intent, carrying None or -1.
Modifiers modifiersOf(Uint16 modifiers) {
    return {(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0};
}

// Escape, Enter and the digits give None: Escape travels in the quit flag, the others act on
// release.
static KeyAction actionOf(KeyBinding binding) {
    switch (binding) {
        case KeyBinding::A: return KeyAction::SelectionLeft;
        case KeyBinding::D: return KeyAction::SelectionRight;
        case KeyBinding::W: return KeyAction::SelectionUp;
        case KeyBinding::S: return KeyAction::SelectionDown;
        case KeyBinding::Up: return KeyAction::MarkerUp;
        case KeyBinding::Down: return KeyAction::MarkerDown;
        case KeyBinding::Left: return KeyAction::MarkerLeft;
        case KeyBinding::Right: return KeyAction::MarkerRight;
        case KeyBinding::Backquote: return KeyAction::ReverseGray;
        default: return KeyAction::None;
    }
}

Intent intentOfKeyDown(KeyBinding binding, Uint16 modifiers) {
    Intent intent;
    intent.kind = IntentKind::Press;
    intent.modifiers = modifiersOf(modifiers);
    intent.action = actionOf(binding);
    intent.quit = binding == KeyBinding::Escape;
    return intent;
}

// -1 marks no digit, because 0 is itself a bound key.
static int digitOf(KeyBinding binding) {
    switch (binding) {
        case KeyBinding::Digit0: return 0;
        case KeyBinding::Digit1: return 1;
        case KeyBinding::Digit2: return 2;
        case KeyBinding::Digit9: return 9;
        default: return -1;
    }
}

Intent intentOfKeyUp(KeyBinding binding, Uint16 modifiers) {
    Intent intent;
    // Returns before kind, modifiers and digit are set, so these keep Intent's defaults and Enter
    // never counts as a Release.
    if (binding == KeyBinding::Enter) {
        intent.reload = true;
        return intent;
    }
    intent.kind = IntentKind::Release;
    intent.modifiers = modifiersOf(modifiers);
    intent.digit = digitOf(binding);
    return intent;
}

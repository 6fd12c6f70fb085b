// What an input asks of the settings (an Intent, made by input/ from SDL's events), the one
// function that applies it, and what it changed, which the windows are redrawn for.
#pragma once

#include "settings/view_rules.h"
#include "settings/view_settings.h"

// What a key press's binding asks besides the step its modifiers give.
enum class KeyAction {
    None,
    SelectionLeft,   // A: left, with Shift narrower
    SelectionRight,  // D: right, with Shift wider
    SelectionUp,     // W: up, with Shift shorter
    SelectionDown,   // S: down, with Shift taller
    MarkerUp,
    MarkerDown,
    MarkerLeft,   // by one CLUT of the view shown
    MarkerRight,
    ReverseGray,  // the grayscale ramp turned round, in an indexed view
};

// What a button pressed over the overview drags until its release: the selection's top-left
// corner, its bottom-right corner or the CLUT marker.
enum class DragTarget { None, Selection, SelectionCorner, Marker };

enum class IntentKind {
    None,     // nothing for the settings
    Press,    // a key press: its step, its action, the clamps
    Release,  // a key release: the titles, and a digit's switch of view
    DragTo,   // what a drag holds moved to a word
    EndDrag,  // a drag's end: the titles
    PointAt,  // the word under the pointer over the Mode viewer, for its title
};

struct Intent {
    IntentKind kind = IntentKind::None;
    Modifiers modifiers = {false, false};  // Press: the step; Release: Shift for a CLUT palette
    KeyAction action = KeyAction::None;    // Press
    int digit = -1;                        // Release: the digit released, -1 for another key
    DragTarget drag = DragTarget::None;    // DragTo
    WordPoint word = {0, 0};               // DragTo, PointAt
    WordPoint anchor = {0, 0};             // DragTo a corner: the selection's top-left corner
    // For the run, not the settings: Enter's release asks for a reload, Escape's press to end.
    bool reload = false;
    bool quit = false;
};

// What applyIntent changed, for the redraw.
struct SettingsChange {
    bool view = false;       // a view was switched to: the Mode viewer drawn whole anew
    bool selection = false;  // the selection moved or changed size
    bool resized = false;    // its size changed: the indexed surface is made anew
    bool marker = false;     // the CLUT marker moved, or its line came or went with a view
    bool palette = false;    // the palette's colours (a view switched to, the ramp reversed)
    bool titles = false;     // both titles rewritten
    // A key press draws the marks and an indexed view again wherever they are, and one with
    // Shift held (a size key's) makes the indexed surface anew, even when nothing moved.
    bool pressed = false;
    bool sizePress = false;
    // The marks moved further than a step (a drag): those before are erased first.
    bool jumped = false;
    WordRect selectionBefore = {0, 0, 0, 0};
    ClutMarker markerBefore = {0, 0, 0};
    bool pointer = false;  // the Mode viewer's title shows pointerWord
    WordPoint pointerWord = {0, 0};
};

// Applies the intent to the settings through the rules and says what changed. A press sets the
// step, applies its action and clamps; a release of a digit switches the view (an indexed one
// with its marker aligned and the palette's size set); a drag moves what it holds to the word,
// clamped, and changes nothing when the clamps leave everything where it was.
SettingsChange applyIntent(ViewSettings& view, const Intent& intent);

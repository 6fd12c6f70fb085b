// The rules every change of the settings keeps to (the clamps of the selection and the CLUT
// marker, the step of a key press, the view of a digit, the selection a corner drag gives), what
// an input asks of the settings (an Intent, made by input/ from SDL's events), and the one
// function that applies it through the rules and says what changed, for the redraw.
#pragma once

#include "settings/view_settings.h"

// The modifiers a key press or a button press comes with, as far as the rules read them.
struct Modifiers {
    bool shift;
    bool ctrl;
};

// Step of a press: 1 with Ctrl alone, 8 otherwise (no modifier, Shift, Ctrl with Shift).
int moveStepFor(Modifiers modifiers);

// Keeps the selection inside VRAM: width 8*step..384, height 8*step..512-step, then the position.
// Each clamp tests its upper limit first.
void clampSelection(WordRect& selection, int moveStep);

// Rounds marker.x down to a multiple of step (towards minus infinity) and keeps a run of
// `entries` words inside the row: 0 <= x <= 1024 - entries, 0 <= y <= 511.
void alignClutMarker(ClutMarker& marker, int step, int entries);

// The view the release of digit 1, 2, 9 or 0 switches to; false for every other number.
bool viewOfDigit(int digit, ViewMode& view);

// The selection a corner drag gives: top-left at anchor, bottom-right corner at the word
// `corner`, the size rounded to the nearest multiple of 8 and bounded as the size keys bound it
// (64..384 wide, 64..504 tall; a selection pushed past the right or bottom edge moves back in).
WordRect selectionWithCornerAt(WordPoint anchor, WordPoint corner);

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

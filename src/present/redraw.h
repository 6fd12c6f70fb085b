// The one redraw: what the windows show brought up to date with the settings, after a change of
// them, a load, or a window surface that SDL threw away.
#pragma once

#include "present/screens.h"
#include "settings/view_rules.h"

// Steps whose failure ends the run, in the words of its failure.
inline constexpr char kNoOverviewSurface[] = "cannot get the overview's surface";
inline constexpr char kNoWindowSurface[] = "cannot get the window surface";
inline constexpr char kNoIndexSurface[] = "cannot create the indexed surface";

// What has to be drawn anew besides the settings' changes.
struct Redraw {
    SettingsChange change;
    bool image = false;        // a dump was loaded: the overview whole, the Mode viewer's view
    bool overviewLost = false;  // the overview's surface fetched afresh and painted whole
    bool modeLost = false;      // the Mode viewer drawn again into a fresh surface
};

// Draws what the redraw names from the settings as they are, and writes none of them. In an
// indexed view the indexed surface is made anew when the selection's size changed or the view
// was switched to. The step that failed (one of the words above, SDL's error set), or null.
const char* redrawWindows(Screens& screens, const ViewSettings& view, const Redraw& redraw);

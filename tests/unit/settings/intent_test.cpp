// applyIntent against the model of the rules (settings_model.h), without SDL: a long seeded run
// of presses and releases with every combination of Shift and Ctrl, the settings compared with
// the model after each, and the changes it reports against what did change.
#include "settings/view_rules.h"

#include "settings_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The model's own name for the key of each action.
ModelKey keyOf(KeyAction action) {
    // None leaves the switch and becomes ModelKey::Other, as would a value outside the
    // enumeration.
    switch (action) {
        case KeyAction::SelectionLeft: return ModelKey::A;
        case KeyAction::SelectionRight: return ModelKey::D;
        case KeyAction::SelectionUp: return ModelKey::W;
        case KeyAction::SelectionDown: return ModelKey::S;
        case KeyAction::MarkerUp: return ModelKey::Up;
        case KeyAction::MarkerDown: return ModelKey::Down;
        case KeyAction::MarkerLeft: return ModelKey::Left;
        case KeyAction::MarkerRight: return ModelKey::Right;
        case KeyAction::ReverseGray: return ModelKey::Backquote;
        case KeyAction::None: break;
    }
    return ModelKey::Other;
}

// Returns an empty string when everything agrees. The message prints only the selection and the
// marker, so equal numbers on both sides mean that the mode, a flag or one of the steps differs.
std::string differenceFrom(const ViewSettings& v, const Model& m) {
    const WordRect& s = v.selection;
    const bool same = sameWordRect(s, m.sel) && v.clutMarker.x == m.markerX &&
                      v.clutMarker.y == m.markerY && v.clutMarker.count == m.count &&
                      v.viewMode == m.mode && v.useClut == m.useClut &&
                      v.grayReversed == m.grayReversed && v.moveStep == m.moveStep &&
                      clutStepOf(v) == m.clutStep;
    if (same) return std::string();
    return "settings {" + std::to_string(s.x) + "," + std::to_string(s.y) + "," +
           std::to_string(s.w) + "," + std::to_string(s.h) + "} marker (" +
           std::to_string(v.clutMarker.x) + "," + std::to_string(v.clutMarker.y) + "," +
           std::to_string(v.clutMarker.count) + ") where the model has {" +
           std::to_string(m.sel.x) + "," + std::to_string(m.sel.y) + "," +
           std::to_string(m.sel.w) + "," + std::to_string(m.sel.h) + "} (" +
           std::to_string(m.markerX) + "," + std::to_string(m.markerY) + "," +
           std::to_string(m.count) + ")";
}

TEST(ApplyIntent, PressesAndReleasesFollowTheModelOfTheRules) {
    // The fixed seed and plain remainders give the same run with every standard library, which the
    // standard distributions would not. An event number in a failure can therefore be reproduced.
    std::mt19937 random(33);
    // Of these only -1 fails the digit >= 0 test at the end of the loop.
    const int digits[] = {-1, 0, 1, 2, 9};
    ViewSettings view;
    Model model;
    Model titled;
    for (int event = 0; event < 200000; ++event) {
        Intent intent;
        // Each modifier is held in about a third of the events, independently of the other, so
        // both are down in about one of nine.
        const bool shift = random() % 3 == 0, ctrl = random() % 3 == 0;
        intent.modifiers = {shift, ctrl};
        // applyIntent changes the settings in place, so the reported changes can only be judged
        // against a copy.
        const ViewSettings before = view;
        if (random() % 4 != 0) {
            intent.kind = IntentKind::Press;
            // Ten is the number of actions keyOf lists, None included. The cast relies on their
            // values running from 0 to 9.
            intent.action = static_cast<KeyAction>(random() % 10);
            modelPress(model, keyOf(intent.action), shift, ctrl, titled);
        } else {
            intent.kind = IntentKind::Release;
            intent.digit = digits[random() % 5];
            modelRelease(model, intent.digit, shift, titled);
        }
        const SettingsChange change = applyIntent(view, intent);
        const std::string difference = differenceFrom(view, model);
        // The settings and the model carry over from one event to the next, so the run stops at
        // the first difference, before it can spread to later events.
        ASSERT_TRUE(difference.empty()) << "event " << event << ": " << difference;
        // The flag must be right in both directions: a press that the clamp undoes leaves the
        // selection as it was and must report no change.
        ASSERT_EQ(change.selection, !sameWordRect(before.selection, view.selection)) << event;
        ASSERT_EQ(change.resized, before.selection.w != view.selection.w ||
                                      before.selection.h != view.selection.h)
            << event;
        if (intent.kind == IntentKind::Press) {
            ASSERT_TRUE(change.pressed) << event;
            // This follows Shift alone, even for None or for a press that left the size as it was.
            ASSERT_EQ(change.sizePress, shift) << event;
        } else {
            ASSERT_TRUE(change.titles) << "every release but Enter's rewrites the titles";
            // A digit released in an indexed view reports a view change even when the mode stays
            // the same. The mode tested is the one after the event, so a digit that leads out of
            // an indexed view counts through the changed mode instead.
            ASSERT_EQ(change.view, before.viewMode != view.viewMode ||
                                       (isIndexedView(view.viewMode) && intent.digit >= 0))
                << event;
        }
    }
}

}  // namespace

// Which video driver the viewer asks SDL for, from the environment alone, and the failure line
// of a step SDL failed without a word.
#include "platform/platform.h"
#include "app/viewer_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets (or, for null, unsets) a variable for one test and puts the old value back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadValue_ = old != nullptr;
        if (old) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (hadValue_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

struct DriverCase {
    const char* videoDriver;
    const char* display;
    const char* waylandDisplay;
    const char* expected;  // null: SDL's own choice
};

TEST(PreferredVideoDriver, X11OnlyWhereAnXDisplayExistsAndTheUserChoseNoDriver) {
    const DriverCase cases[] = {
        // A session names both: X11, the only driver that lets the viewer place its windows.
        {nullptr, ":0", "wayland-0", "x11"},
        {"", ":0", "wayland-0", "x11"},  // an empty choice is no choice
        {nullptr, ":1", nullptr, "x11"},
        // The user's choice, whichever it is, goes to SDL untouched.
        {"wayland", ":0", "wayland-0", nullptr},
        {"x11", ":0", nullptr, nullptr},
        {"offscreen", nullptr, nullptr, nullptr},
        // No X display: SDL's own order, which finds Wayland.
        {nullptr, nullptr, "wayland-0", nullptr},
        {nullptr, "", "wayland-0", nullptr},
    };
    for (const DriverCase& c : cases) {
        ScopedVariable driver("SDL_VIDEODRIVER", c.videoDriver);
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
        const char* got = preferredVideoDriver();
        const std::string label = std::string("SDL_VIDEODRIVER=") +
                                  (c.videoDriver ? c.videoDriver : "(unset)") + " DISPLAY=" +
                                  (c.display ? c.display : "(unset)");
        if (c.expected) {
            ASSERT_NE(got, nullptr) << label;
            EXPECT_STREQ(got, c.expected) << label;
        } else {
            EXPECT_EQ(got, nullptr) << label << ": got " << got;
        }
    }
}

TEST(SdlReason, CarriesSdlsWordsAndNeverEndsInAColonWithoutThem) {
    SDL_SetError("Couldn't create window");
    EXPECT_EQ(sdlReason("cannot create the overview window"),
              "cannot create the overview window: Couldn't create window");
    // Without SDL_Init there is no driver to name.
    SDL_ClearError();
    const std::string silent = sdlReason("cannot get the overview's surface");
    EXPECT_EQ(silent, "cannot get the overview's surface (SDL gave no reason)");
    EXPECT_NE(silent.substr(silent.size() - 2), ": ");
}

}  // namespace

// Which video driver the viewer asks SDL for, from the environment alone.
#include "platform/video_driver.h"

#include "scoped_variable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

}  // namespace

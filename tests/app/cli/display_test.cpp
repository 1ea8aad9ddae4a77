#include "app/cli/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace tavlo {
namespace {

// Sets the three variables for one case and puts the test's own back after.
class DisplayEnvironment {
  public:
    DisplayEnvironment(const char* display, const char* wayland, const char* platform) {
        const char* values[] = {display, wayland, platform};
        for (size_t i = 0; i < std::size(kNames); ++i) {
            const char* old = std::getenv(kNames[i]);
            if (old) saved_[i] = old;
            Set(kNames[i], values[i]);
        }
    }
    ~DisplayEnvironment() {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
    }

  private:
    static void Set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::optional<std::string> saved_[std::size(kNames)];
};

TEST(DisplayTest, WhatTheEnvironmentOffers) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool hasDisplay, userChose, displayNamed;
        std::string platforms;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, false, false, "offscreen"},
        {"", "", "", false, false, false, "offscreen"},
        {":0", nullptr, nullptr, true, false, true, "xcb;offscreen"},
        {nullptr, "wayland-0", nullptr, true, false, true, "wayland;offscreen"},
        {":0", "wayland-0", nullptr, true, false, true, "wayland;xcb;offscreen"},
        // Tests and servers choose a platform without a display.
        {":0", nullptr, "offscreen", false, true, true, "offscreen;offscreen"},
        {":0", nullptr, "minimal", false, true, true, "minimal;offscreen"},
        {nullptr, nullptr, "offscreen", false, true, false, "offscreen;offscreen"},
        {":0", nullptr, "xcb", true, true, true, "xcb;offscreen"},
        {nullptr, nullptr, "xcb", false, true, false, "xcb;offscreen"},
    };
    for (const Case& c : cases) {
        const DisplayEnvironment environment(c.display, c.wayland, c.platform);
        const std::string shown = std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                                  " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)") +
                                  " QT_QPA_PLATFORM=" + (c.platform ? c.platform : "(unset)");
        EXPECT_EQ(HasDisplay(), c.hasDisplay) << shown;
        EXPECT_EQ(UserChosePlatform(), c.userChose) << shown;
        EXPECT_EQ(DisplayNamed(), c.displayNamed) << shown;
        EXPECT_EQ(PlatformsToTry(), c.platforms) << shown;
    }
}

}  // namespace
}  // namespace tavlo

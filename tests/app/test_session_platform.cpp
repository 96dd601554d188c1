/*
 * Checks SessionPlatform::choose, which takes the Wayland display, the X display, QT_QPA_PLATFORM
 * and the program arguments. It returns "xcb" only in a Wayland session that also has an X
 * display, when neither the environment nor a -platform or --platform argument names a platform.
 * In every other case it returns an empty result. A bare "platform" word is not treated as an
 * option.
 */
#include <app/SessionPlatform.h>

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(SessionPlatformTest, XcbOnlyInAWaylandSessionWithAnXDisplayAndNoChoiceOfTheUser)
{
    struct Case {
        const char* wayland;
        const char* display;
        const char* qpa;
        std::vector<const char*> args;
        const char* expected;
    };
    const Case cases[] = {
        {"wayland-0", ":0", "", {"kestro"}, "xcb"},
        {"wayland-0", ":0", "", {"kestro", "--minimized"}, "xcb"},
        {"wayland-0", "", "", {"kestro"}, ""},          // no XWayland: Qt's own choice
        {"", ":0", "", {"kestro"}, ""},                 // a plain X11 session
        {"wayland-0", ":0", "wayland", {"kestro"}, ""}, // the user chose
        {"wayland-0", ":0", "", {"kestro", "-platform", "wayland"}, ""},
        {"wayland-0", ":0", "", {"kestro", "--platform", "wayland"}, ""},
        {"wayland-0", ":0", "", {"kestro", "-platform=offscreen"}, ""},
        {"wayland-0", ":0", "", {"kestro", "platform"}, "xcb"}, // not an option
    };
    for (const Case& c : cases) {
        // The arguments are passed as a count and a pointer array, as main receives them, and the
        // program name comes first.
        const QByteArray chosen =
            SessionPlatform::choose(c.wayland, c.display, c.qpa, int(c.args.size()), c.args.data());
        EXPECT_EQ(chosen.toStdString(), c.expected)
            << c.wayland << " " << c.display << " " << c.qpa << " " << c.args.size();
    }
}

} // namespace

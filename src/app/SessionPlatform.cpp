/*
 * Asks Qt for the X11 plugin, "xcb", only when both WAYLAND_DISPLAY and DISPLAY are set and no
 * platform was named through QT_QPA_PLATFORM or a platform argument; applyBeforeStart() writes
 * that choice into the environment.
 */
#include "SessionPlatform.h"

#include <cstring>

namespace SessionPlatform {

namespace {
bool platformArgumentGiven(int argc, const char* const* argv)
{
    // Starts at 1 to skip the program name; null entries are passed over.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg)
            continue;
        // Both the separate-value and the "=" forms count; 10 and 11 are the lengths of
        // "-platform=" and "--platform=".
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0
            || std::strncmp(arg, "-platform=", 10) == 0 || std::strncmp(arg, "--platform=", 11) == 0)
            return true;
    }
    return false;
}
} // namespace

QByteArray choose(const QByteArray& waylandDisplay, const QByteArray& display, const QByteArray& qpaPlatform, int argc,
                  const char* const* argv)
{
    if (!qpaPlatform.isEmpty() || platformArgumentGiven(argc, argv))
        return {};
    if (waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void applyBeforeStart(int argc, const char* const* argv)
{
    const QByteArray platform =
        choose(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"), argc, argv);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace SessionPlatform

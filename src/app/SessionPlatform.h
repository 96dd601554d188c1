#pragma once

#include <QByteArray>

// Kestro polls the pointer's place on the screen and hides its window behind the
// notification-area icon; a native Wayland client may do neither. In a Wayland
// session that also offers an X display (XWayland), Kestro therefore runs on X11,
// unless the user chose a platform (QT_QPA_PLATFORM or -platform).
namespace SessionPlatform {

// The platform to ask Qt for, or empty to leave Qt's own choice.
QByteArray choose(const QByteArray& waylandDisplay, const QByteArray& display, const QByteArray& qpaPlatform, int argc,
                  const char* const* argv);

// Applies the choice to this process's environment; call before the application
// object is made.
void applyBeforeStart(int argc, const char* const* argv);

} // namespace SessionPlatform

#pragma once

#include <QString>
#include <functional>

namespace platform {

// The desktop's notification server (org.freedesktop.Notifications on the session
// bus). show() returns at once; noServer runs later, on the calling thread, when no
// server answered, so the caller can say it another way.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void show(const QString& title, const QString& body, std::function<void()> noServer) = 0;
};

DesktopNotifier& desktopNotifier();
// Installs a notifier and returns the previous one; nullptr restores the desktop's.
DesktopNotifier* setDesktopNotifier(DesktopNotifier* notifier);

} // namespace platform

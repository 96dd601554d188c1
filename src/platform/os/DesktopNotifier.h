#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The desktop's notification server (org.freedesktop.Notifications on the session
// bus). show() returns at once; noServer runs later, on the calling thread, when no
// server answered, so the caller can say it another way.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void show(const QString& title, const QString& body, std::function<void()> noServer) = 0;

    // The same with actions: pairs of key and label ("details", "Details", ...);
    // onAction runs with the key the user chose (the server's ActionInvoked). A
    // notifier without actions shows the texts alone.
    virtual void showWithActions(const QString& title, const QString& body, const QStringList& keysAndLabels,
                                 std::function<void(const QString& key)> onAction, std::function<void()> noServer)
    {
        Q_UNUSED(keysAndLabels);
        Q_UNUSED(onAction);
        show(title, body, std::move(noServer));
    }
};

DesktopNotifier& desktopNotifier();
// Installs a notifier and returns the previous one; nullptr restores the desktop's.
DesktopNotifier* setDesktopNotifier(DesktopNotifier* notifier);

} // namespace platform

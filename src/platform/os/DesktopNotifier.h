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

// What the server is sent, whoever called: the title with its control characters
// escaped (platform::escapedLine); the body the same, its line feeds kept, and where
// the server reads markup in bodies (its "body-markup" capability) with "&", "<" and
// ">" written as entities, so that a name holding them shows as it is.
QString notificationTitle(const QString& title);
QString notificationBody(const QString& body, bool serverReadsMarkup);

DesktopNotifier& desktopNotifier();
// Installs a notifier and returns the previous one; nullptr restores the desktop's.
DesktopNotifier* setDesktopNotifier(DesktopNotifier* notifier);

} // namespace platform

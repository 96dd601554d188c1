#include "platform/os/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform {

namespace {

// A server that has not answered in this time is taken to be absent.
constexpr int kAnswerTimeoutMs = 3000;

class DBusNotifier : public DesktopNotifier {
public:
    void show(const QString& title, const QString& body, std::function<void()> noServer) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            if (noServer)
                noServer();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        call << QStringLiteral("Kestro") << 0u << QStringLiteral("org.kestro.Kestro") << title << body << QStringList()
             << QVariantMap() << -1;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [noServer = std::move(noServer)](QDBusPendingCallWatcher* finished) {
                             const QDBusPendingReply<uint> reply = *finished;
                             if (reply.isError() && noServer)
                                 noServer();
                             finished->deleteLater();
                         });
    }
};

DesktopNotifier* installed = nullptr;

} // namespace

DesktopNotifier& desktopNotifier()
{
    static DBusNotifier desktop;
    return installed ? *installed : desktop;
}

DesktopNotifier* setDesktopNotifier(DesktopNotifier* notifier)
{
    DesktopNotifier* previous = installed;
    installed = notifier;
    return previous;
}

} // namespace platform

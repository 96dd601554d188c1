#include "platform/os/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <map>

namespace platform {

namespace {

// A server that has not answered in this time is taken to be absent.
constexpr int kAnswerTimeoutMs = 3000;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Hears the server's ActionInvoked signal and hands each to the callback of the
// notification it belongs to (by the id Notify answered). A server may keep a
// notification up after one of its actions (dunst does), so the user can still
// choose the other: a callback is kept until the server says the notification
// closed (NotificationClosed).
class ActionListener : public QObject {
    Q_OBJECT
public:
    void expect(uint id, std::function<void(const QString&)> onAction)
    {
        if (!listening_) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
            bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint)));
            listening_ = true; // the bus is connected: Notify was just answered on it
        }
        callbacks_[id] = std::move(onAction);
    }

public slots:
    void actionInvoked(uint id, const QString& key)
    {
        const auto found = callbacks_.find(id);
        if (found == callbacks_.end())
            return;
        // A copy: the callback may show another notification, or close this one.
        const std::function<void(const QString&)> callback = found->second;
        callback(key);
    }

    void notificationClosed(uint id, uint reason)
    {
        Q_UNUSED(reason);
        callbacks_.erase(id);
    }

private:
    bool listening_ = false;
    std::map<uint, std::function<void(const QString&)>> callbacks_;
};

class DBusNotifier : public DesktopNotifier {
public:
    void show(const QString& title, const QString& body, std::function<void()> noServer) override
    {
        showWithActions(title, body, {}, {}, std::move(noServer));
    }

    void showWithActions(const QString& title, const QString& body, const QStringList& keysAndLabels,
                         std::function<void(const QString&)> onAction, std::function<void()> noServer) override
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
        call << QStringLiteral("Kestro") << 0u << QStringLiteral("org.kestro.Kestro") << title << body << keysAndLabels
             << QVariantMap() << -1;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs));
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, watcher,
            [this, noServer = std::move(noServer), onAction = std::move(onAction)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError() && noServer)
                    noServer();
                else if (!reply.isError() && onAction)
                    listener_.expect(reply.value(), onAction);
                finished->deleteLater();
            });
    }

private:
    ActionListener listener_;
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

#include "DesktopNotifier.moc"

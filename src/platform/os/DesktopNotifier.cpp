#include "platform/os/DesktopNotifier.h"

#include "platform/os/EscapedText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <map>
#include <optional>
#include <vector>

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
        // Whether the server reads markup in the body is asked once, before the first
        // notification; the ones shown meanwhile wait for the answer.
        waiting_.push_back([this, title, body, keysAndLabels, onAction = std::move(onAction),
                            noServer = std::move(noServer)](bool markup) mutable {
            notify(notificationTitle(title), notificationBody(body, markup), keysAndLabels, std::move(onAction),
                   std::move(noServer));
        });
        if (readsMarkup_) {
            sendWaiting(*readsMarkup_);
            return;
        }
        if (askingCapabilities_)
            return;
        askingCapabilities_ = true;
        const QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this](QDBusPendingCallWatcher* finished) {
                             const QDBusPendingReply<QStringList> reply = *finished;
                             askingCapabilities_ = false;
                             // No answer: no server now, and Notify will say so; the
                             // next notification asks again.
                             if (!reply.isError())
                                 readsMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                             sendWaiting(readsMarkup_.value_or(false));
                             finished->deleteLater();
                         });
    }

private:
    void sendWaiting(bool markup)
    {
        std::vector<std::function<void(bool)>> sending;
        sending.swap(waiting_);
        for (auto& send : sending)
            send(markup);
    }

    void notify(const QString& title, const QString& body, const QStringList& keysAndLabels,
                std::function<void(const QString&)> onAction, std::function<void()> noServer)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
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

    ActionListener listener_;
    std::optional<bool> readsMarkup_; // the server's "body-markup" capability, once known
    bool askingCapabilities_ = false;
    std::vector<std::function<void(bool markup)>> waiting_;
};

DesktopNotifier* installed = nullptr;

} // namespace

QString notificationTitle(const QString& title)
{
    return escapedLine(title);
}

QString notificationBody(const QString& body, bool serverReadsMarkup)
{
    QString text = escapedLines(body);
    if (serverReadsMarkup) {
        text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    }
    return text;
}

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

/*
 * Listens for systemd-oomd's Killed signal and re-emits it as SystemdOomd::killed. The constructor
 * picks the system bus or a private connection to busAddress, checks that the service is
 * registered, and connects the signal to a Receiver it parents. The Receiver checks the sender
 * before emitting on the owner. The destructor drops a private connection by name.
 */
#include "platform/os/SystemdOomd.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QUuid>

namespace platform {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/oom1");
const QString kInterface = QStringLiteral("org.freedesktop.oom1.Manager");
} // namespace

// Takes the signal with its message, to check who sent it.
class SystemdOomd::Receiver : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit Receiver(SystemdOomd& owner)
        : owner_(owner)
    {
    }

public slots:
    void killed(const QString& cgroup, const QString& reason)
    {
        // The sender's unique bus name is compared with the current owner of the well-known name,
        // looked up again for each signal; a failed lookup drops the signal.
        const QDBusReply<QString> service = connection().interface()->serviceOwner(QString::fromLatin1(kService));
        if (!service.isValid() || service.value() != message().service())
            return;
        emit owner_.killed(cgroup, reason);
    }

private:
    SystemdOomd& owner_;
};

SystemdOomd::SystemdOomd(const QString& busAddress, QObject* parent)
    : QObject(parent)
    , receiver_(new Receiver(*this))
{
    receiver_->setParent(this);
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::systemBus() : [&] {
        // A fresh UUID keeps each instance's named connection apart, so the destructor closes only
        // its own.
        connectionName_ = QStringLiteral("kestro-oomd-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        return QDBusConnection::connectToBus(busAddress, connectionName_);
    }();
    if (!bus.isConnected() || !bus.interface())
        return;
    const QDBusReply<bool> there = bus.interface()->isServiceRegistered(QString::fromLatin1(kService));
    if (!there.isValid() || !there.value())
        return;
    listening_ = bus.connect(QString::fromLatin1(kService), kPath, kInterface, QStringLiteral("Killed"), receiver_,
                             SLOT(killed(QString, QString)));
}

SystemdOomd::~SystemdOomd()
{
    if (!connectionName_.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName_);
}

} // namespace platform

#include "SystemdOomd.moc"

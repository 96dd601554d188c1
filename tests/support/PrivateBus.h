#pragma once

// A D-Bus bus of a test's own: dbus-daemon with a configuration that lets anyone own
// any name and starts no services.
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace support {

class PrivateBus {
public:
    PrivateBus()
    {
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .arg(folder_.path())
                         .toUtf8());
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                      QStringLiteral("--config-file=") + config.fileName()});
        if (daemon_.waitForStarted(10000))
            while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
            }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QString address() const { return address_; }

    // A connection of its own, as another process would have.
    QDBusConnection connect() const { return QDBusConnection::connectToBus(address_, QUuid::createUuid().toString()); }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

} // namespace support

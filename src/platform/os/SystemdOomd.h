#pragma once

#include <QObject>
#include <QString>

// systemd-oomd's word that it ended a cgroup to free memory: the "Killed" signal of
// org.freedesktop.oom1.Manager (the cgroup's path, the reason) on the system bus. It is
// listened for only where the service is there when this starts; a machine without
// a system bus or without the service hears nothing, without a word. A signal is taken
// only from the connection that owns org.freedesktop.oom1: any other process on the
// bus may send one of that name.
namespace platform {

class SystemdOomd : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.oom1";

    // On the system bus, or on the bus at busAddress (tests hand it a bus of their own).
    explicit SystemdOomd(const QString& busAddress = QString(), QObject* parent = nullptr);
    ~SystemdOomd() override;

    bool listening() const { return listening_; }

signals:
    // cgroup as systemd-oomd names it: "/user.slice/user-1000.slice/...".
    void killed(const QString& cgroup, const QString& reason);

private:
    class Receiver;
    Receiver* receiver_ = nullptr;
    QString connectionName_;
    bool listening_ = false;
};

} // namespace platform

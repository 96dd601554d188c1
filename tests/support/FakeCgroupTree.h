#pragma once

// A cgroup-v2 machine in a temporary folder, and the kernel's side of memory.reclaim,
// for the reclaim stage's tests.
#include "platform/os/Reclaimer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace support {

inline constexpr uint64_t MB = 1ull << 20;
// The user the stage acts for; the tree's other files belong to whoever runs the test
// (root in CI), so "owned by the user" and "not owned" are both real file owners.
inline constexpr uid_t kUser = 4242;
inline const QString kUserService = QStringLiteral("user.slice/user-4242.slice/user@4242.service");

// A folder laid out like "/" of a cgroup-v2 machine: proc/self/cgroup, proc/meminfo,
// proc/pressure/memory and sys/fs/cgroup with the user's delegated tree.
class FakeSystem {
public:
    FakeSystem()
    {
        write(QStringLiteral("proc/self/cgroup"), "0::/" + kUserService.toUtf8() + "/app.slice/kestro.scope\n");
        write(QStringLiteral("proc/meminfo"), "MemTotal: 4000000 kB\nMemFree: 100000 kB\nMemAvailable: 2000000 kB\n"
                                              "Cached: 50000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
        setStall(0);
        write(QStringLiteral("sys/fs/cgroup/cgroup.controllers"), "cpuset cpu io memory pids\n");
        cgroup(QStringLiteral("user.slice"), getuid(), 0);
        cgroup(QStringLiteral("user.slice/user-4242.slice"), getuid(), 0);
        // systemd hands the user the service's folder but not its own memory.reclaim.
        cgroup(kUserService, kUser, 300 * MB, getuid());
    }

    QString root() const { return dir_.path(); }
    QString cgroupFile(const QString& cgroup, const char* name) const
    {
        return dir_.filePath(QStringLiteral("sys/fs/cgroup/") + cgroup + QLatin1Char('/') + QLatin1String(name));
    }

    void write(const QString& relative, const QByteArray& text)
    {
        const QString file = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }

    // A cgroup folder owned by owner, with memory.current and memory.reclaim (owned by
    // reclaimOwner; -1 for the folder's owner, 0 bytes of current for none).
    void cgroup(const QString& path, uid_t owner, uint64_t current, int reclaimOwner = -1, bool reclaim = true)
    {
        const QString folder = QStringLiteral("sys/fs/cgroup/") + path;
        QDir(dir_.path()).mkpath(folder);
        chownOrFail(dir_.filePath(folder), owner);
        if (current > 0 || reclaim) {
            write(folder + QStringLiteral("/memory.current"), QByteArray::number(static_cast<qulonglong>(current)));
            chownOrFail(dir_.filePath(folder + QStringLiteral("/memory.current")), owner);
        }
        if (reclaim) {
            write(folder + QStringLiteral("/memory.reclaim"), "");
            chownOrFail(dir_.filePath(folder + QStringLiteral("/memory.reclaim")),
                        reclaimOwner < 0 ? owner : static_cast<uid_t>(reclaimOwner));
        }
    }
    void userCgroup(const QString& below, uint64_t current)
    {
        cgroup(kUserService + QLatin1Char('/') + below, kUser, current);
    }

    // A unit's cgroup.freeze ("0") and cgroup.events ("frozen 0"), as a kernel of
    // Linux 5.2 or later gives every cgroup v2 folder but the root; owned by owner.
    void freezer(const QString& path, uid_t owner)
    {
        const QString folder = QStringLiteral("sys/fs/cgroup/") + path;
        write(folder + QStringLiteral("/cgroup.freeze"), "0\n");
        write(folder + QStringLiteral("/cgroup.events"), "populated 1\nfrozen 0\n");
        chownOrFail(dir_.filePath(folder + QStringLiteral("/cgroup.freeze")), owner);
        chownOrFail(dir_.filePath(folder + QStringLiteral("/cgroup.events")), owner);
    }
    // A unit of the user's, with memory files and the freezer's.
    void userUnit(const QString& below, uint64_t current = 10 * MB)
    {
        userCgroup(below, current);
        freezer(kUserService + QLatin1Char('/') + below, kUser);
    }

    void setStall(uint64_t micros)
    {
        write(QStringLiteral("proc/pressure/memory"),
              "some avg10=0.00 avg60=0.00 avg300=0.00 total=" + QByteArray::number(static_cast<qulonglong>(micros))
                  + "\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
    }

    uint64_t current(const QString& cgroup) const
    {
        QFile in(cgroupFile(cgroup, "memory.current"));
        return in.open(QIODevice::ReadOnly) ? in.readAll().trimmed().toULongLong() : 0;
    }

private:
    // Making a file belong to another user needs root (CAP_CHOWN), as in CI.
    static void chownOrFail(const QString& path, uid_t owner)
    {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, static_cast<gid_t>(-1)), 0)
            << "the fake tree needs CAP_CHOWN to give files to another user: " << path.toStdString();
    }

    QTemporaryDir dir_;
};

// Stands in for the kernel's side of memory.reclaim: each write takes the asked bytes
// off the cgroup's memory.current (or what is left), takes time on the fake clock, adds
// stall time to the pressure file, and answers with what the case scripts.
class FakeKernel : public platform::ReclaimWriter {
public:
    explicit FakeKernel(FakeSystem& system)
        : system_(system)
    {
    }

    int write(const QByteArray& path, const QByteArray& text, uid_t owner) override
    {
        writes.push_back({QFile::decodeName(path), text, owner});
        if (onWrite)
            onWrite();
        now += msPerWrite;
        stall += stallPerWrite;
        system_.setStall(stall);
        const QString cgroup = QFileInfo(QFile::decodeName(path)).path();
        if (!knowsSwappinessKey && text.contains("swappiness"))
            return EINVAL;
        const int answer = answers.count(cgroup) ? answers[cgroup](writesTo(cgroup)) : 0;
        if (answer == 0 || answer == EAGAIN)
            takeFrom(cgroup, text.split(' ').first().toULongLong() / (answer == EAGAIN ? 2 : 1));
        return answer;
    }

    int writesTo(const QString& cgroupFolder) const
    {
        int n = 0;
        for (const Write& w : writes)
            n += QFileInfo(w.path).path() == cgroupFolder;
        return n;
    }

    struct Write {
        QString path;
        QByteArray text;
        uid_t owner;
    };
    std::vector<Write> writes;
    std::map<QString, std::function<int(int writeNumber)>> answers; // by cgroup folder
    int64_t now = 1000;
    int64_t msPerWrite = 10;
    uint64_t stall = 0;
    uint64_t stallPerWrite = 0;
    bool knowsSwappinessKey = true;
    std::function<void()> onWrite; // runs on the writing thread

private:
    void takeFrom(const QString& folder, uint64_t bytes)
    {
        QFile file(folder + QStringLiteral("/memory.current"));
        if (!file.open(QIODevice::ReadWrite))
            return;
        const uint64_t current = file.readAll().trimmed().toULongLong();
        file.resize(0);
        file.write(QByteArray::number(static_cast<qulonglong>(current - std::min(current, bytes))));
    }
    FakeSystem& system_;
};

// The kernel's side of cgroup.freeze: the write goes through the kernel's own writer
// (no link followed, the owner checked on the open file) and, once it succeeded, the
// folder's cgroup.events says what the kernel would: "frozen 1" or "frozen 0".
class FakeFreezer : public platform::ReclaimWriter {
public:
    int write(const QByteArray& path, const QByteArray& text, uid_t owner) override
    {
        writes.push_back(QFile::decodeName(path));
        const int error = platform::kernelReclaimWriter().write(path, text, owner);
        if (error == 0) {
            QFile events(QFileInfo(QFile::decodeName(path)).path() + QStringLiteral("/cgroup.events"));
            if (events.open(QIODevice::WriteOnly | QIODevice::Truncate))
                events.write("populated 1\nfrozen " + text.trimmed() + "\n");
        }
        return error;
    }
    std::vector<QString> writes;
};

} // namespace support

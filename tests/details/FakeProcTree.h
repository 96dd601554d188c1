#pragma once

// A machine's /proc and /sys/fs/cgroup in a temporary folder, for the details'
// readers: processes with their owner, executable, memory files; cgroup-v2 units.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace details_test {

inline constexpr uint64_t kMB = 1ull << 20;
inline constexpr uid_t kUser = 4242;
inline constexpr uid_t kOther = 4343;

class FakeProcTree {
public:
    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    void write(const QString& relative, const QByteArray& text)
    {
        const QString file = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        out.write(text);
    }
    void chown(const QString& relative, uid_t owner)
    {
        ASSERT_EQ(::chown(QFile::encodeName(dir_.filePath(relative)).constData(), owner, gid_t(-1)), 0)
            << "the fake tree needs CAP_CHOWN to give files to another user";
    }

    // A process of owner: its folder, exe link (empty: none), cmdline and comm, and
    // its memory: smaps_rollup (PSS split) where pssKb >= 0, statm and stat always.
    void process(int pid, uid_t owner, const QByteArray& exe, long pssKb, long rssPages, long sharedPages = 0,
                 long anonKb = -1, long swapKb = 0)
    {
        const QString folder = QStringLiteral("proc/") + QString::number(pid);
        QDir(dir_.path()).mkpath(folder);
        if (!exe.isEmpty()) {
            ASSERT_EQ(::symlink(exe.constData(), QFile::encodeName(dir_.filePath(folder + "/exe")).constData()), 0);
        }
        const QByteArray name = exe.isEmpty() ? QByteArray("kworker") : exe.mid(exe.lastIndexOf('/') + 1);
        write(folder + "/comm", name + "\n");
        write(folder + "/cmdline", exe + QByteArray("\0--pid\0", 7) + QByteArray::number(pid) + QByteArray(1, '\0'));
        stat(pid, 1000 + pid, rssPages);
        write(folder + "/statm", "100000 " + QByteArray::number(qlonglong(rssPages)) + " "
                                     + QByteArray::number(qlonglong(sharedPages)) + " 10 0 500 0\n");
        if (pssKb >= 0) {
            const long anon = anonKb >= 0 ? anonKb : pssKb;
            write(folder + "/smaps_rollup",
                  "00400000-7fff0000 ---p 00000000 00:00 0   [rollup]\nRss: " + QByteArray::number(qlonglong(pssKb * 2))
                      + " kB\nPss:  " + QByteArray::number(qlonglong(pssKb))
                      + " kB\nPss_Anon: " + QByteArray::number(qlonglong(anon))
                      + " kB\nPss_File: " + QByteArray::number(qlonglong(pssKb - anon))
                      + " kB\nPss_Shmem: 0 kB\nSwap: " + QByteArray::number(qlonglong(swapKb))
                      + " kB\nSwapPss: " + QByteArray::number(qlonglong(swapKb)) + " kB\n");
        }
        chown(folder, owner);
    }

    // /proc/PID/stat with the process's start time (clock ticks after boot) and resident
    // pages; its name in parentheses holds a space and a ')' as a process may name itself.
    void stat(int pid, long long startTime, long residentPages, const QByteArray& name = "odd) name")
    {
        write(QStringLiteral("proc/%1/stat").arg(pid),
              QByteArray::number(pid) + " (" + name + ") S 1 1 1 0 -1 4194304 100 0 0 0 5 3 0 0 20 0 1 0 "
                  + QByteArray::number(startTime) + " 409600000 " + QByteArray::number(qlonglong(residentPages))
                  + " 18446744073709551615 0 0 0 0 0 0 0 0 0 0 0 0 17 1 0 0 0 0 0\n");
    }

    // A cgroup folder with memory files; stat "" writes no memory.stat.
    void cgroup(const QString& relative, uint64_t current, const QByteArray& stat = {}, long swap = -1,
                const QList<int>& pids = {})
    {
        const QString folder = QStringLiteral("sys/fs/cgroup/") + relative;
        write(folder + "/memory.current", QByteArray::number(qulonglong(current)) + "\n");
        if (!stat.isEmpty())
            write(folder + "/memory.stat", stat);
        if (swap >= 0)
            write(folder + "/memory.swap.current", QByteArray::number(qlonglong(swap)) + "\n");
        QByteArray procs;
        for (int pid : pids)
            procs += QByteArray::number(pid) + "\n";
        write(folder + "/cgroup.procs", procs);
    }

private:
    QTemporaryDir dir_;
};

} // namespace details_test

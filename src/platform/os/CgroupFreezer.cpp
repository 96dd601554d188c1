/*
 * Reads and writes the cgroup v2 freezer files of a cgroup folder, and finds the unified cgroups
 * of this process and of its ancestors. A freeze state needs both a cgroup.freeze file and a
 * "frozen" line in cgroup.events. Ownership is checked with lstat, so a link never counts as
 * owned, and writes go through the caller's ReclaimWriter. The ancestor walk reads each process's
 * cgroup file, then takes the parent pid from its stat file and moves on to that parent.
 */
#include "platform/os/CgroupFreezer.h"

#include "platform/os/Cgroups.h"
#include "platform/os/KernelFile.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace platform {

FreezeState readFreezeState(const QString& cgroupFolder)
{
    // Whether a link or a file of another user's may be written is the writer's to check.
    struct stat st {};
    // Without cgroup.freeze the folder has no freezer, even if cgroup.events holds a "frozen"
    // line.
    if (::lstat(QFile::encodeName(cgroupFolder + QStringLiteral("/cgroup.freeze")).constData(), &st) != 0)
        return FreezeState::Unavailable;
    for (const QByteArray& line : readKernelFile(cgroupFolder + QStringLiteral("/cgroup.events")).split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // The first "frozen" line decides, and any value but "1" reads as running.
        if (words.size() == 2 && words[0] == "frozen")
            return words[1] == "1" ? FreezeState::Frozen : FreezeState::Running;
    }
    return FreezeState::Unavailable;
}

bool ownsFreezeFile(const QString& cgroupFolder, uid_t owner)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(cgroupFolder + QStringLiteral("/cgroup.freeze")).constData(), &st) == 0
           && S_ISREG(st.st_mode) && st.st_uid == owner;
}

int writeFreeze(ReclaimWriter& writer, const QString& cgroupFolder, bool frozen, uid_t owner)
{
    return writer.write(QFile::encodeName(cgroupFolder + QStringLiteral("/cgroup.freeze")), frozen ? "1" : "0", owner);
}

namespace {
// The parent's pid from /proc/PID/stat, whose name in parentheses may hold anything.
int parentOf(const QString& statFile)
{
    const QByteArray stat = readKernelFile(statFile);
    // The last ')' ends the command name, which may itself hold ')' or spaces. After it come the
    // state and then the parent pid, so for "12 (a) b) S 7 ..." the fields are "S", "7", ... and
    // the parent is 7.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // A missing or non-numeric field gives 0, which ends the walk.
    return fields.size() > 1 ? fields[1].toInt() : 0;
}
} // namespace

std::vector<QString> cgroupsOfSelfAndParents(const QString& root)
{
    std::vector<QString> cgroups;
    QString process = QStringLiteral("self");
    // Bounded: a chain of parents is short, and a strange tree ends it.
    for (int step = 0; step < 256 && !process.isEmpty(); ++step) {
        const QString folder = QDir(root).filePath(QStringLiteral("proc/") + process);
        const ProcessCgroups read = parseProcessCgroups(readKernelFile(folder + QStringLiteral("/cgroup")));
        // A process without a "0::" line adds no cgroup, but its parent is still followed.
        if (read.unifiedPath)
            cgroups.push_back(*read.unifiedPath);
        const int parent = parentOf(folder + QStringLiteral("/stat"));
        // A parent of 0, as pid 1 reports, ends the chain, and so does a process that names itself
        // as its own parent.
        process = parent > 0 && QString::number(parent) != process ? QString::number(parent) : QString();
    }
    return cgroups;
}

} // namespace platform

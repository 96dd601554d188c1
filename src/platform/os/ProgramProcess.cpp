#include "platform/os/ProgramProcess.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
QByteArray processFolder(qint64 pid)
{
    return pid < 0 ? QByteArrayLiteral("/proc/self") : "/proc/" + QByteArray::number(pid);
}

// The file name of the process's executable; empty when it cannot be read. The
// kernel marks an executable replaced on disk (an upgrade) with " (deleted)".
QString executableName(qint64 pid)
{
    QString target = QFile::symLinkTarget(QString::fromLatin1(processFolder(pid) + "/exe"));
    target.remove(QStringLiteral(" (deleted)"));
    return QFileInfo(target).fileName();
}

// A process that has ended and waits for its parent to collect it runs nothing:
// its state, after the command name in its stat line, is Z.
bool hasEnded(qint64 pid)
{
    QFile stat(QString::fromLatin1(processFolder(pid) + "/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.read(1024);
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || line.mid(nameEnd + 2, 1) == "Z";
}

// The command name the kernel keeps (at most 15 bytes of the executable's name).
QByteArray commandName(qint64 pid)
{
    QFile comm(QString::fromLatin1(processFolder(pid) + "/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return comm.read(64).trimmed();
}
} // namespace

bool runsThisProgram(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    struct stat info {};
    if (::stat(processFolder(pid).constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    const QString theirs = executableName(pid);
    if (!theirs.isEmpty())
        return theirs == executableName(-1);
    if (hasEnded(pid))
        return false;
    const QByteArray command = commandName(pid);
    return !command.isEmpty() && command == commandName(-1);
}

} // namespace platform

#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

SaveResult failure(const QString& reason)
{
    return SaveResult{false, reason};
}

// The file a path names once symbolic links are followed; a dangling link names the
// file it would point to, so saving creates that file and keeps the link.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// Creates a new file beside target with a name no other file has. Its permissions
// are those of the file it replaces, or the usual ones for a new file (0666 less
// the umask) when there is none. Returns the descriptor or -1 with errno set.
int createTemporaryBeside(const QString& target, QString& temporaryPath)
{
    const QFileInfo info(target);
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = QStringLiteral("%1/.%2.%3.tmp")
                            .arg(info.absolutePath(), info.fileName())
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd =
            ::open(QFile::encodeName(temporaryPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) {
            const int code = errno;
            ::close(fd);
            ::unlink(QFile::encodeName(temporaryPath).constData());
            errno = code;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes all bytes, going on after a short write or an interruption. Returns 0 or the errno.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        data += written;
        left -= written;
    }
    return 0;
}

// Flushes the folder itself, so the rename is on the disk too. A folder that cannot
// be opened or flushed costs nothing but that certainty: the file is already in place.
void flushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SaveResult saveFileSafely(const QString& path, const QByteArray& bytes)
{
    const QString target = resolvedTarget(path);
    if (QFileInfo(target).isDir())
        return failure(QStringLiteral("\"%1\" is a folder, not a file").arg(path));

    QString temporaryPath;
    const int fd = createTemporaryBeside(target, temporaryPath);
    if (fd < 0)
        return failure(QStringLiteral("\"%1\" cannot be written: no new file can be made in its folder (%2)")
                           .arg(path, systemError(errno)));
    const QByteArray temporaryName = QFile::encodeName(temporaryPath);
    auto abandon = [&](const QString& step, int code) {
        ::close(fd);
        ::unlink(temporaryName.constData());
        return failure(QStringLiteral("\"%1\" cannot be written: %2 (%3)").arg(path, step, systemError(code)));
    };

    if (const int code = writeAll(fd, bytes))
        return abandon(QStringLiteral("writing failed"), code);
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("flushing to the disk failed"), errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporaryName.constData());
        return failure(QStringLiteral("\"%1\" cannot be written: closing failed (%2)").arg(path, systemError(code)));
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = errno;
        ::unlink(temporaryName.constData());
        return failure(QStringLiteral("\"%1\" cannot be replaced: renaming the new file failed (%2)")
                           .arg(path, systemError(code)));
    }
    flushFolder(QFileInfo(target).absolutePath());
    return SaveResult{true, QString()};
}

} // namespace platform

#include "SafeFile.h"
#include "KernelFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

SaveResult failure(const QString& path, const QString& cause)
{
    return SaveResult{false, QCoreApplication::translate("SafeFile", "\"%1\" cannot be written: %2").arg(path, cause)};
}

// The file a path names once symbolic links are followed; a dangling link names the
// file it would point to. QSaveFile follows links the same way.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The names a cut-short save of fileName leaves: QSaveFile's new file (the name, a
// dot and six random letters and digits), and the ".name.8hex.tmp" files earlier
// versions wrote. A name a person might give a copy ("config.ini.backup",
// "config.ini.old123") is not one of ours: of the six, at least one must be a capital,
// one a small letter and one a digit, as more than half of QSaveFile's are. One of
// ours that looks like a word stays; a copy of the user's is never taken for ours.
bool isLeftoverName(const QString& name, const QString& fileName)
{
    static const QRegularExpression random(QStringLiteral("^(?=.*[A-Z])(?=.*[a-z])(?=.*[0-9])[A-Za-z0-9]{6}$"));
    static const QRegularExpression earlier(QStringLiteral("^[0-9a-f]{8}\\.tmp$"));
    if (name.startsWith(fileName + QLatin1Char('.')))
        return random.match(name.mid(fileName.size() + 1)).hasMatch();
    if (name.startsWith(QLatin1Char('.') + fileName + QLatin1Char('.')))
        return earlier.match(name.mid(fileName.size() + 2)).hasMatch();
    return false;
}

// Removes what earlier saves of target left in its folder: only files named as
// above, plain files (no link, no folder) owned by this user and unchanged for
// kStaleTemporarySeconds. A file that cannot be removed stays; the save goes on.
void removeStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const time_t now = ::time(nullptr);
    const QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        if (!isLeftoverName(name, info.fileName()))
            continue;
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || now - st.st_mtime < kStaleTemporarySeconds)
            continue;
        ::unlink(file.constData());
    }
}

// Flushes the folder itself, so the rename is on the disk too (QSaveFile flushes only
// the file). A folder that cannot be opened or flushed costs nothing but that
// certainty: the file is already in place.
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
        return SaveResult{false, QCoreApplication::translate("SafeFile", "\"%1\" is a folder, not a file").arg(path)};

    // Until commit() the bytes go to a new file beside the target; a QSaveFile that
    // is not committed removes that file when it goes.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, QCoreApplication::translate("SafeFile", "no new file can be made in its folder (%1)")
                                 .arg(file.errorString()));
    removeStaleTemporaries(target);

    if (file.write(bytes) != bytes.size() || !file.flush())
        return failure(path, QCoreApplication::translate("SafeFile", "writing failed (%1)").arg(file.errorString()));
    // commit() flushes too, but does not say whether that worked.
    if (::fsync(file.handle()) != 0)
        return failure(path, QCoreApplication::translate("SafeFile", "flushing to the disk failed (%1)")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!file.commit())
        return failure(
            path,
            QCoreApplication::translate("SafeFile", "the new file could not replace it (%1)").arg(file.errorString()));
    flushFolder(QFileInfo(target).absolutePath());
    return SaveResult{true, QString()};
}

namespace {

ReadResult readFailure(ReadResult::Failure failure, const QString& reason)
{
    ReadResult result;
    result.failure = failure;
    result.reason = reason;
    return result;
}

ReadResult tooLarge(qsizetype limit)
{
    return readFailure(ReadResult::Failure::TooLarge,
                       QCoreApplication::translate("SafeFile", "larger than %1 bytes").arg(limit));
}

ReadResult errnoFailure(int error)
{
    return readFailure(error == ENOENT ? ReadResult::Failure::Missing : ReadResult::Failure::Unreadable,
                       QString::fromLocal8Bit(std::strerror(error)));
}

// A resource built into the program: Qt's own files, never a device.
ReadResult readResource(const QString& path, qsizetype limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return readFailure(ReadResult::Failure::Missing, file.errorString());
    if (file.size() > limit)
        return tooLarge(limit);
    ReadResult result;
    result.bytes = file.readAll();
    return result;
}

} // namespace

namespace {
// A regular file's bytes, at most limit of them: past the limit, a file is refused,
// or with keepStart its first limit bytes are kept and whole says there was more.
ReadResult readRegularFile(const QString& path, qsizetype limit, bool keepStart)
{
    if (path.startsWith(QLatin1String(":/")))
        return readResource(path, limit);
    // Opened without blocking, so that a FIFO with no writer opens at once and is
    // then refused; the read itself blocks as usual, on a regular file alone.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errnoFailure(errno);
    struct stat status;
    ReadResult result;
    if (::fstat(fd, &status) != 0)
        result = errnoFailure(errno);
    else if (!S_ISREG(status.st_mode))
        result =
            readFailure(ReadResult::Failure::NotRegular, QCoreApplication::translate("SafeFile", "not a regular file"));
    else if (status.st_size > limit && !keepStart)
        result = tooLarge(limit);
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        result = errnoFailure(errno);
    else if (!readDescriptor(fd, result.bytes, limit + 1, false, std::min<qsizetype>(status.st_size, limit) + 1))
        result = errnoFailure(errno);
    else if (result.bytes.size() > limit && !keepStart)
        result = tooLarge(limit);
    else if (result.bytes.size() > limit) {
        result.bytes.truncate(limit);
        result.whole = false;
    }
    ::close(fd);
    return result;
}
} // namespace

ReadResult readFileSafely(const QString& path, qsizetype limit)
{
    return readRegularFile(path, limit, false);
}

ReadResult readFileStart(const QString& path, qsizetype limit)
{
    return readRegularFile(path, limit, true);
}

} // namespace platform

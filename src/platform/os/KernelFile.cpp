/*
 * Reads small kernel text files. KernelFile keeps one descriptor and rereads it from offset zero,
 * while readKernelFile() opens, reads through readDescriptor() and closes on each call.
 * readKernelNumber() builds on the whole-file read to turn a file holding one number into a value.
 */
#include "platform/os/KernelFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

KernelFile::KernelFile(const QString& path)
    : path_(QFile::encodeName(path))
{
}

KernelFile::~KernelFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool KernelFile::read(QByteArray& text)
{
    // Text past 4096 bytes is not read; the byte count comes from the overload below.
    char buffer[4096];
    const ssize_t n = read(buffer, sizeof buffer);
    if (n < 0)
        return false;
    text = QByteArray(buffer, n);
    return true;
}

ssize_t KernelFile::read(char* buffer, size_t size)
{
    // Opened on first use, and again after any failure, so a file that appears later is picked up.
    if (fd_ < 0)
        fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return -1;
    }
    // pread at offset zero takes a fresh snapshot without seeking back first.
    const ssize_t n = ::pread(fd_, buffer, size, 0);
    if (n < 0) {
        // Opened anew next time: the file may have been replaced.
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        return -1;
    }
    // A success clears the errno left by an earlier failure.
    error_ = 0;
    return n;
}

bool readDescriptor(int fd, QByteArray& text, qsizetype limit, bool oneRecord, qsizetype expected)
{
    // Starts at expected bytes (at least 1, at most limit), doubles whenever the buffer is full,
    // and stops once it is full at limit, returning true with the text cut short. For example,
    // with expected 4096, a 6000-byte file reads 4096 bytes, grows to 8192, then reads 1904.
    text.resize(std::min(std::max<qsizetype>(expected, 1), limit));
    qsizetype used = 0;
    bool ok = true;
    for (;;) {
        if (used == text.size())
            text.resize(std::min(limit, text.size() * 2));
        if (used == text.size())
            break;
        const ssize_t n = ::read(fd, text.data() + used, size_t(text.size() - used));
        // An interrupted read is retried rather than taken as the end or an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        used += n;
        // A short read means the record is whole; without oneRecord the loop reads again until
        // read returns 0.
        if (oneRecord && used < text.size())
            break;
    }
    text.resize(used);
    return ok;
}

bool readKernelFile(const QByteArray& path, QByteArray& text, qsizetype limit, bool oneRecord)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readDescriptor(fd, text, limit, oneRecord);
    ::close(fd);
    return ok;
}

QByteArray readKernelFile(const QString& path)
{
    QByteArray text;
    return readKernelFile(QFile::encodeName(path), text) ? text : QByteArray();
}

std::optional<uint64_t> readKernelNumber(const QString& path)
{
    QByteArray text;
    if (!readKernelFile(QFile::encodeName(path), text))
        return std::nullopt;
    bool ok = false;
    // Surrounding whitespace, such as the trailing line feed, is dropped first; a word such as
    // "max" fails to convert and gives nothing.
    const qulonglong value = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

} // namespace platform

/*
 * Opens the path on the first read and keeps the descriptor open, so each later read is a single
 * pread from offset 0 that returns the kernel's current text.
 */
#include "details/KernelFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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
    if (fd_ < 0)
        fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    char buffer[4096];
    // A pread at offset 0 needs no seek, so the descriptor's position never matters; text past
    // 4096 bytes is cut off.
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, 0);
    if (n < 0) {
        // Opened anew next time: the file may have been replaced.
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    error_ = 0;
    text = QByteArray(buffer, n);
    return true;
}

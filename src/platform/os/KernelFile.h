#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace platform {

// A kernel text file read again and again (/proc/meminfo, /proc/pressure/memory): kept
// open, each read takes a fresh snapshot from its start. Not copyable.
class KernelFile {
public:
    explicit KernelFile(const QString& path);
    ~KernelFile();
    KernelFile(const KernelFile&) = delete;
    KernelFile& operator=(const KernelFile&) = delete;

    // The file's text (up to 4 KiB), or nothing with error() set to the errno of the
    // open or the read that failed.
    bool read(QByteArray& text);
    // The same into buffer: the bytes read, or -1.
    ssize_t read(char* buffer, size_t size);
    int error() const { return error_; }

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
};

// A small kernel file's whole text (at most limit bytes); false when it cannot be
// opened or read. A file the kernel makes whole on each read (a process's stat,
// statm, smaps_rollup) is complete after the first read that leaves room in the
// buffer: oneRecord saves the second read that would only find its end. Files of
// many records (cgroup.procs) come a page at a time and are read to their end.
bool readKernelFile(const QByteArray& path, QByteArray& text, qsizetype limit = 64 * 1024, bool oneRecord = false);
// The read of readKernelFile on a descriptor already open: at most limit bytes into
// text, from a buffer of expected bytes first (grown as the file goes on).
bool readDescriptor(int fd, QByteArray& text, qsizetype limit, bool oneRecord = false, qsizetype expected = 4096);
QByteArray readKernelFile(const QString& path);
// A file holding one number (memory.current); nothing when it cannot be read or
// holds something else.
std::optional<uint64_t> readKernelNumber(const QString& path);

} // namespace platform

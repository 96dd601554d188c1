#pragma once

#include <QByteArray>
#include <QString>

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
    int error() const { return error_; }

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
};

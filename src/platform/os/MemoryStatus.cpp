#include "platform/os/MemoryStatus.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
// Finds "Name:" at a line start and returns the kB figure after it, scaled to bytes.
bool findField(const char* text, size_t length, const char* name, uint64_t* bytes)
{
    const size_t nameLength = std::strlen(name);
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', end - line));
        const char* lineEnd = next ? next : end;
        if (static_cast<size_t>(lineEnd - line) > nameLength && std::memcmp(line, name, nameLength) == 0
            && line[nameLength] == ':') {
            const char* p = line + nameLength + 1;
            while (p < lineEnd && *p == ' ')
                ++p;
            uint64_t value = 0;
            bool digits = false;
            for (; p < lineEnd && *p >= '0' && *p <= '9'; ++p) {
                if (value > (UINT64_MAX - 9) / 10)
                    return false;
                value = value * 10 + static_cast<uint64_t>(*p - '0');
                digits = true;
            }
            if (!digits || value > UINT64_MAX / 1024)
                return false;
            *bytes = value * 1024;
            return true;
        }
        line = lineEnd + 1;
    }
    return false;
}
} // namespace

ProcMemInfoSource::ProcMemInfoSource(QString path)
    : path_(path.toLocal8Bit())
{
}

ProcMemInfoSource::~ProcMemInfoSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ProcMemInfoSource::parse(const char* text, size_t length, MemoryStatus& status)
{
    uint64_t total = 0;
    uint64_t avail = 0;
    if (!findField(text, length, "MemTotal", &total) || !findField(text, length, "MemAvailable", &avail))
        return false;
    status.totalPhys = total;
    status.availPhys = avail;
    return true;
}

void ProcMemInfoSource::read(MemoryStatus& status)
{
    // The file stays open between samples; pread from 0 gives a fresh snapshot.
    if (fd_ < 0)
        fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    char buffer[4096];
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    parse(buffer, static_cast<size_t>(n), status);
}

std::unique_ptr<MemoryStatusSource> makeSystemMemoryStatusSource()
{
    return std::make_unique<ProcMemInfoSource>();
}

} // namespace platform

#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

// Total and available physical memory in bytes.
struct MemoryStatus {
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
};

class MemoryStatusSource {
public:
    virtual ~MemoryStatusSource() = default;
    // Fills status; leaves it as it was when the source cannot be read.
    virtual void read(MemoryStatus& status) = 0;
};

// Reads MemTotal and MemAvailable from /proc/meminfo (kB values, converted to bytes).
class ProcMemInfoSource : public MemoryStatusSource {
public:
    explicit ProcMemInfoSource(QString path = QStringLiteral("/proc/meminfo"));
    ~ProcMemInfoSource() override;
    void read(MemoryStatus& status) override;

    // Parses the text of a meminfo file; false when either field is missing.
    static bool parse(const char* text, size_t length, MemoryStatus& status);

private:
    QByteArray path_;
    int fd_ = -1;
};

std::unique_ptr<MemoryStatusSource> makeSystemMemoryStatusSource();

} // namespace platform

#pragma once

#include "platform/os/KernelFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// Total and available physical memory in bytes.
struct MemoryStatus {
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
};

// The figures of /proc/meminfo the program reads, in bytes. A reader asks for some
// of them (the sampling for two, the reclaim report for all); valid says that every
// one asked for was there and read.
struct MemInfoFigures {
    enum Field : unsigned {
        Total = 1u << 0,     // MemTotal
        Free = 1u << 1,      // MemFree
        Available = 1u << 2, // MemAvailable
        Cached = 1u << 3,    // Cached
        SwapTotal = 1u << 4, // SwapTotal
        SwapFree = 1u << 5,  // SwapFree
        All = (1u << 6) - 1,
    };
    bool valid = false;
    uint64_t available = 0;
    uint64_t free = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
    uint64_t total = 0;
    uint64_t cached = 0;
    uint64_t used() const { return total > available ? total - available : 0; }
    uint64_t swapUsed() const { return swapTotal > swapFree ? swapTotal - swapFree : 0; }
};

// Reads the lines of the fields asked for (a set of MemInfoFigures::Field) from the
// text of a meminfo file, in one pass that ends once all of them are read. A field
// whose line is missing, or whose figure is not a whole number of kB that fits in 64
// bits once made bytes, is not read.
MemInfoFigures parseMemInfo(const char* text, size_t length, unsigned fields);
// Reads a meminfo file at path once and parses it as above (invalid when the file
// cannot be read). For occasional readers; the sampling keeps its file open.
MemInfoFigures readMemInfo(const QString& path, unsigned fields);
// The figures the history, the details and the command line show: MemTotal and
// MemAvailable must be there (nothing otherwise); Cached and the swap figures read 0
// where a kernel leaves them out.
std::optional<MemInfoFigures> parseShownFigures(const QByteArray& meminfo);

class MemoryStatusSource {
public:
    virtual ~MemoryStatusSource() = default;
    // Fills status; leaves it as it was when the source cannot be read.
    virtual void read(MemoryStatus& status) = 0;
};

// Reads MemTotal and MemAvailable from /proc/meminfo (kB values, converted to bytes).
class ProcMemInfoSource : public MemoryStatusSource {
public:
    explicit ProcMemInfoSource(const QString& path = QStringLiteral("/proc/meminfo"));
    void read(MemoryStatus& status) override;

    // Parses the text of a meminfo file; false, and status untouched, when either
    // field is missing or does not read.
    static bool parse(const char* text, size_t length, MemoryStatus& status);

private:
    KernelFile file_; // kept open: each read is a fresh snapshot
};

std::unique_ptr<MemoryStatusSource> makeSystemMemoryStatusSource();

} // namespace platform

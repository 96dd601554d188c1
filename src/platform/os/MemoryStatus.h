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
// of them (the sampling for a few, the reclaim report and the breakdown for more);
// present holds the fields that were there and read, valid says that every one asked
// for was. A field a kernel leaves out (Zswap without zswap built in, Shmem on an old
// kernel) reads 0 but is not present: known() tells the two apart.
struct MemInfoFigures {
    enum Field : unsigned {
        Total = 1u << 0,         // MemTotal
        Free = 1u << 1,          // MemFree
        Available = 1u << 2,     // MemAvailable
        Buffers = 1u << 3,       // Buffers
        Cached = 1u << 4,        // Cached (page cache, shared memory included)
        SwapTotal = 1u << 5,     // SwapTotal
        SwapFree = 1u << 6,      // SwapFree
        Zswap = 1u << 7,         // Zswap: what zswap's compressed pages take of RAM
        Zswapped = 1u << 8,      // Zswapped: the size of the pages zswap holds, uncompressed
        Shmem = 1u << 9,         // Shmem: shared memory and tmpfs
        SReclaimable = 1u << 10, // the kernel's slab, the part it can give back
        SUnreclaim = 1u << 11,   // and the part it cannot
        KernelStack = 1u << 12,  // KernelStack
        PageTables = 1u << 13,   // PageTables
        All = (1u << 14) - 1,
        // What the reclaim report compares before and after.
        Compared = Total | Free | Available | Cached | SwapTotal | SwapFree,
        // What the history, the details and the command line show.
        Shown = Total | Available | Cached | SwapTotal | SwapFree | Zswap | Zswapped,
        // What the breakdown of the details window needs besides.
        Breakdown =
            Total | Free | Buffers | Cached | Shmem | SReclaimable | SUnreclaim | KernelStack | PageTables | Zswap,
    };
    bool valid = false;
    uint64_t available = 0;
    uint64_t free = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
    uint64_t total = 0;
    uint64_t cached = 0;
    uint64_t buffers = 0;
    uint64_t zswap = 0;
    uint64_t zswapped = 0;
    uint64_t shmem = 0;
    uint64_t slabReclaimable = 0;
    uint64_t slabUnreclaimable = 0;
    uint64_t kernelStack = 0;
    uint64_t pageTables = 0;
    unsigned present = 0; // the fields read
    uint64_t used() const { return total > available ? total - available : 0; }
    uint64_t swapUsed() const { return swapTotal > swapFree ? swapTotal - swapFree : 0; }
    bool has(unsigned fields) const { return (present & fields) == fields; }
    // A field's figure where it was read; nothing where it was not.
    std::optional<uint64_t> known(Field field) const;
};

// Reads the lines of the fields asked for (a set of MemInfoFigures::Field) from the
// text of a meminfo file, in one pass that ends once all of them are read. A field
// whose line is missing, or whose figure is not a whole number of kB that fits in 64
// bits once made bytes, is not read.
MemInfoFigures parseMemInfo(const char* text, size_t length, unsigned fields);
// Reads a meminfo file at path once and parses it as above (invalid when the file
// cannot be read). For occasional readers; the sampling keeps its file open.
MemInfoFigures readMemInfo(const QString& path, unsigned fields);
// The figures the history, the details and the command line show (Shown): MemTotal
// and MemAvailable must be there (nothing otherwise); Cached and the swap figures read
// 0 where a kernel leaves them out, and so do Zswap and Zswapped, not present then.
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

#pragma once

#include "platform/os/KernelFile.h"
#include "platform/os/MemoryStatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Swap the kernel keeps compressed in RAM: zram devices in use as swap, and zswap, the
// compressed cache in front of a swap device. A plain "swap used" counts their pages
// at full size while they take a fraction of it; these readers say both.
namespace platform {

// What compressed swap holds, in bytes: the data at its own size (what it stands for)
// and what it takes of RAM now (the compressed data and the allocator's overhead).
struct CompressedFigures {
    uint64_t stored = 0;
    uint64_t ramUsed = 0;
};

// The first three figures of a zram device's mm_stat (orig_data_size, compr_data_size,
// mem_used_total, all in bytes): stored is orig_data_size, ramUsed mem_used_total.
// Nothing for a line that does not start with three numbers.
std::optional<CompressedFigures> parseZramMmStat(const QByteArray& text);

// The zram devices ("zram0") in use as swap, from the text of /proc/swaps.
QStringList zramSwapDevices(const QByteArray& procSwaps);

// What the machine's compressed swap holds: each kind only where it is in use, absent
// (not zero) where it is not.
struct CompressedSwap {
    std::optional<CompressedFigures> zram;  // the sum of the zram devices in use as swap
    std::optional<CompressedFigures> zswap; // meminfo's Zswapped and Zswap

    bool any() const { return zram || zswap; }
    // Both kinds together.
    CompressedFigures total() const;
};

// Reads the machine's compressed swap under a root folder, once a second if need be:
// the zram devices in use as swap are found once (/proc/swaps) and their mm_stat files
// kept open; they are looked for again when meminfo's SwapTotal changes (a swap device
// was turned on or off) and when a read fails (once: a search that finds no better is
// not made again until swap changes). Zswap comes from the meminfo figures the caller
// read anyway (Zswap, Zswapped, SwapTotal); it counts as in use where zswap is turned
// on (read at each search) and a swap device backs it, or while it still holds pages.
class CompressedSwapReader {
public:
    explicit CompressedSwapReader(QString root = QStringLiteral("/"));
    ~CompressedSwapReader();
    CompressedSwapReader(const CompressedSwapReader&) = delete;
    CompressedSwapReader& operator=(const CompressedSwapReader&) = delete;

    CompressedSwap read(const MemInfoFigures& meminfo);
    // The zram devices found by the last search.
    const QStringList& zramDevices() const { return devices_; }

private:
    void find(uint64_t swapTotal);
    std::optional<CompressedFigures> readZram();

    QString root_;
    bool searched_ = false;
    bool searchFailed_ = false; // the search after a failed read found devices that fail too
    uint64_t searchedSwapTotal_ = 0;
    bool zswapEnabled_ = false;
    QStringList devices_;
    std::vector<std::unique_ptr<KernelFile>> mmStats_;
};

} // namespace platform

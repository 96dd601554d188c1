/*
 * Measures how much swapped data is held compressed in RAM, from zram swap devices and from zswap.
 * CompressedSwapReader finds the zram devices listed in proc/swaps and keeps a KernelFile for each
 * device's mm_stat, reading them all at every call. The search is made again when the swap total
 * changes, or once after a failed read. The zswap figures come from the meminfo figures the caller
 * passes in.
 */
#include "platform/os/CompressedSwap.h"

#include <QDir>

namespace platform {

namespace {

std::optional<uint64_t> number(const QByteArray& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

bool isZramName(const QByteArray& name)
{
    // Only "zram" followed by digits counts: "zram0" and "zram12" do, "zram" and "zramX" do not.
    if (!name.startsWith("zram") || name.size() == 4)
        return false;
    for (qsizetype i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

} // namespace

std::optional<CompressedFigures> parseZramMmStat(const QByteArray& text)
{
    const QList<QByteArray> fields = text.simplified().split(' ');
    // The first three fields are the stored data's original size, its compressed size and the
    // memory used to hold it. The third is taken as the RAM used, and the second must still parse
    // as a number.
    if (fields.size() < 3)
        return std::nullopt;
    const std::optional<uint64_t> stored = number(fields[0]);
    const std::optional<uint64_t> compressed = number(fields[1]);
    const std::optional<uint64_t> used = number(fields[2]);
    if (!stored || !compressed || !used)
        return std::nullopt;
    return CompressedFigures{*stored, *used};
}

QStringList zramSwapDevices(const QByteArray& procSwaps)
{
    QStringList devices;
    const QList<QByteArray> lines = procSwaps.split('\n');
    // The first line is the heading.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The device path is the first column, and a device listed twice is kept once.
        const QByteArray path = lines[i].simplified().split(' ').value(0);
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (path.startsWith("/dev/") && isZramName(name) && !devices.contains(QString::fromLatin1(name)))
            devices << QString::fromLatin1(name);
    }
    return devices;
}

CompressedFigures CompressedSwap::total() const
{
    CompressedFigures sum;
    // Absent parts add nothing, so with neither zram nor zswap the sum is zero.
    for (const std::optional<CompressedFigures>& part : {zram, zswap}) {
        if (part) {
            sum.stored += part->stored;
            sum.ramUsed += part->ramUsed;
        }
    }
    return sum;
}

CompressedSwapReader::CompressedSwapReader(QString root)
    : root_(std::move(root))
{
}

CompressedSwapReader::~CompressedSwapReader() = default;

void CompressedSwapReader::find(uint64_t swapTotal)
{
    const QDir root(root_);
    searched_ = true;
    searchFailed_ = false;
    // Remembering the total lets read() notice swap being added or removed through a changed
    // total.
    searchedSwapTotal_ = swapTotal;
    devices_ = zramSwapDevices(readKernelFile(root.filePath(QStringLiteral("proc/swaps"))));
    mmStats_.clear();
    for (const QString& device : devices_)
        mmStats_.push_back(
            std::make_unique<KernelFile>(root.filePath(QStringLiteral("sys/block/%1/mm_stat").arg(device))));
    zswapEnabled_ =
        readKernelFile(root.filePath(QStringLiteral("sys/module/zswap/parameters/enabled"))).trimmed() == "Y";
}

std::optional<CompressedFigures> CompressedSwapReader::readZram()
{
    // With no zram swap device the figure is unknown, not zero.
    if (mmStats_.empty())
        return std::nullopt;
    CompressedFigures sum;
    char buffer[256];
    for (const std::unique_ptr<KernelFile>& file : mmStats_) {
        // One device that cannot be read or parsed makes the whole zram figure unknown, rather
        // than a partial sum.
        const ssize_t n = file->read(buffer, sizeof buffer);
        const std::optional<CompressedFigures> device =
            n > 0 ? parseZramMmStat(QByteArray::fromRawData(buffer, n)) : std::nullopt;
        if (!device)
            return std::nullopt;
        sum.stored += device->stored;
        sum.ramUsed += device->ramUsed;
    }
    return sum;
}

CompressedSwap CompressedSwapReader::read(const MemInfoFigures& meminfo)
{
    // A meminfo without SwapTotal counts as 0.
    const uint64_t swapTotal = meminfo.has(MemInfoFigures::SwapTotal) ? meminfo.swapTotal : 0;
    if (!searched_ || swapTotal != searchedSwapTotal_)
        find(swapTotal);
    CompressedSwap swap;
    swap.zram = readZram();
    // searchFailed_ limits this to one retry per failure. After a failed retry, later failures
    // skip the search until the swap total changes, which runs find and clears the flag.
    if (!swap.zram && !mmStats_.empty() && !searchFailed_) {
        // A device went away or was replaced: look again, once; a search that finds
        // no better is not made again until swap changes.
        find(swapTotal);
        swap.zram = readZram();
        searchFailed_ = !swap.zram && !mmStats_.empty();
    }
    if (swap.zram)
        searchFailed_ = false;
    // zswap is counted only where meminfo has both lines and either zswap is on with swap present
    // or pages are already held. Zswapped is the stored size and Zswap the RAM taken, matching
    // stored and ramUsed in that order.
    if (meminfo.has(MemInfoFigures::Zswap | MemInfoFigures::Zswapped)
        && ((zswapEnabled_ && swapTotal > 0) || meminfo.zswapped > 0))
        swap.zswap = CompressedFigures{meminfo.zswapped, meminfo.zswap};
    return swap;
}

} // namespace platform

#include "platform/os/MemoryLimits.h"

#include "platform/os/Cgroups.h"
#include "platform/os/KernelFile.h"
#include "platform/os/MemoryStatus.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace platform {

namespace {
// cgroup v1 writes a page-aligned LLONG_MAX for "no limit"; anything this large is
// no limit in practice.
constexpr uint64_t kNoLimit = uint64_t{1} << 60;

// A byte count as the cgroup files hold it; "max" (cgroup v2) is no limit.
std::optional<uint64_t> readCount(const QString& path)
{
    const QByteArray text = readKernelFile(path).trimmed();
    if (text == "max")
        return kNoLimit;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

struct CgroupFolder {
    QString mount;    // where the hierarchy is mounted
    QStringList path; // the process's cgroup below it, one name per level
    QString limitFile;
    QString usageFile;
};

// The process's memory cgroup. A cgroup v1 memory hierarchy wins over the v2 one: on
// a hybrid system the memory controller lives on v1.
std::optional<CgroupFolder> memoryCgroup(const QString& sysfsCgroup, const ProcessCgroups& process)
{
    if (process.memoryOnV1) {
        const auto path = ProcessCgroups::levels(process.memoryV1Path);
        if (!path)
            return std::nullopt; // never walk out of the hierarchy
        return CgroupFolder{sysfsCgroup + QLatin1Char('/') + process.memoryV1Controllers, *path,
                            QStringLiteral("memory.limit_in_bytes"), QStringLiteral("memory.usage_in_bytes")};
    }
    if (!process.unifiedPath)
        return std::nullopt;
    const auto path = ProcessCgroups::levels(*process.unifiedPath);
    if (!path)
        return std::nullopt;
    return CgroupFolder{sysfsCgroup, *path, QStringLiteral("memory.max"), QStringLiteral("memory.current")};
}
} // namespace

MemoryLimits::MemoryLimits(QString root)
    : root_(std::move(root))
{
    if (!root_.endsWith(QLatin1Char('/')))
        root_ += QLatin1Char('/');
}

MemoryHeadroom MemoryLimits::read() const
{
    return MemoryHeadroom{cgroupHeadroom(), availableMemory()};
}

// Every level from the process's own cgroup up to the hierarchy's root may carry a
// limit; the kernel acts on whichever is reached first.
std::optional<uint64_t> MemoryLimits::cgroupHeadroom() const
{
    const auto cgroup = memoryCgroup(root_ + QStringLiteral("sys/fs/cgroup"), readProcessCgroups(root_));
    if (!cgroup)
        return std::nullopt;
    std::optional<uint64_t> headroom;
    for (qsizetype depth = cgroup->path.size(); depth >= 0; --depth) {
        const QString folder = cgroup->mount + QLatin1Char('/') + cgroup->path.mid(0, depth).join(QLatin1Char('/'));
        const auto limit = readCount(folder + QLatin1Char('/') + cgroup->limitFile);
        const auto usage = readCount(folder + QLatin1Char('/') + cgroup->usageFile);
        if (!limit || !usage || *limit >= kNoLimit)
            continue;
        const uint64_t room = *limit > *usage ? *limit - *usage : 0;
        headroom = headroom ? std::min(*headroom, room) : room;
    }
    return headroom;
}

std::optional<uint64_t> MemoryLimits::availableMemory() const
{
    const MemInfoFigures figures = readMemInfo(root_ + QStringLiteral("proc/meminfo"), MemInfoFigures::Available);
    if (!figures.valid)
        return std::nullopt;
    return figures.available;
}

} // namespace platform

#include "platform/os/MemoryLimits.h"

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

// Finds the process's memory cgroup in the text of /proc/self/cgroup. A cgroup v1
// memory line wins over the v2 line: on a hybrid system the memory controller
// lives on v1.
std::optional<CgroupFolder> memoryCgroup(const QString& sysfsCgroup, const QByteArray& selfCgroup)
{
    std::optional<CgroupFolder> unified;
    for (const QByteArray& line : selfCgroup.split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QString controllers = QString::fromUtf8(line.mid(first + 1, second - first - 1));
        const QStringList path = QString::fromUtf8(line.mid(second + 1)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (path.contains(QStringLiteral("..")) || path.contains(QStringLiteral(".")))
            continue; // never walk out of the hierarchy
        if (controllers.split(QLatin1Char(',')).contains(QStringLiteral("memory")))
            return CgroupFolder{sysfsCgroup + QLatin1Char('/') + controllers, path,
                                QStringLiteral("memory.limit_in_bytes"), QStringLiteral("memory.usage_in_bytes")};
        if (line.startsWith("0::"))
            unified = CgroupFolder{sysfsCgroup, path, QStringLiteral("memory.max"), QStringLiteral("memory.current")};
    }
    return unified;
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
    const auto cgroup = memoryCgroup(root_ + QStringLiteral("sys/fs/cgroup"),
                                     readKernelFile(root_ + QStringLiteral("proc/self/cgroup")));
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

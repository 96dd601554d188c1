#include "platform/os/CgroupMemoryEvents.h"

#include "platform/os/KernelFile.h"

#include <QList>

namespace platform {

OomKills parseOomKills(const QByteArray& memoryEvents)
{
    OomKills kills;
    for (const QByteArray& line : memoryEvents.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() != 2)
            continue;
        std::optional<uint64_t>* field = words[0] == "oom_kill"         ? &kills.oomKill
                                         : words[0] == "oom_group_kill" ? &kills.oomGroupKill
                                                                        : nullptr;
        bool ok = false;
        const qulonglong value = words[1].toULongLong(&ok);
        if (field && ok && !*field)
            *field = value;
    }
    return kills;
}

OomKills readOomKills(const QString& cgroupFolder)
{
    return parseOomKills(readKernelFile(cgroupFolder + QStringLiteral("/memory.events")));
}

} // namespace platform

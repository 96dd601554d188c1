/*
 * Pulls the two out-of-memory kill counters from a cgroup's memory.events, using the same
 * flat-keyed line reader as memory.stat.
 */
#include "platform/os/CgroupMemoryEvents.h"

#include "platform/os/Cgroups.h"
#include "platform/os/KernelFile.h"

namespace platform {

OomKills parseOomKills(const QByteArray& memoryEvents)
{
    OomKills kills;
    forEachFlatKeyedValue(memoryEvents, [&kills](QByteArrayView name, uint64_t value) {
        std::optional<uint64_t>* field = name == "oom_kill"         ? &kills.oomKill
                                         : name == "oom_group_kill" ? &kills.oomGroupKill
                                                                    : nullptr;
        // Only the first line of each name counts; a later line with the same name does not
        // overwrite it.
        if (field && !*field)
            *field = value;
    });
    return kills;
}

OomKills readOomKills(const QString& cgroupFolder)
{
    return parseOomKills(readKernelFile(cgroupFolder + QStringLiteral("/memory.events")));
}

} // namespace platform

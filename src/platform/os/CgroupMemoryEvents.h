#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The out-of-memory kills a cgroup v2 folder's memory.events counts: "oom_kill", the
// processes the kernel's out-of-memory killer ended in it (or below it), and
// "oom_group_kill", the times it ended the whole group at once (memory.oom.group,
// Linux 5.17 and later). A file or a field that is missing or holds no number leaves
// its count unknown: never taken for zero.
namespace platform {

struct OomKills {
    std::optional<uint64_t> oomKill;
    std::optional<uint64_t> oomGroupKill;

    bool known() const { return oomKill || oomGroupKill; }
    bool operator==(const OomKills&) const = default;
};

OomKills parseOomKills(const QByteArray& memoryEvents);
// cgroupFolder/memory.events, read and parsed.
OomKills readOomKills(const QString& cgroupFolder);

} // namespace platform

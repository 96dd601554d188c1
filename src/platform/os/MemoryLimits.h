#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

// How much more memory this process may claim before the kernel steps in.
struct MemoryHeadroom {
    // The smallest (limit - usage) over the process's memory cgroup and its
    // ancestors; none when no level has a limit or nothing could be read.
    std::optional<uint64_t> cgroupBytes;
    // MemAvailable from meminfo; none when it could not be read.
    std::optional<uint64_t> availableBytes;
};

// Reads the process's memory cgroup limits (cgroup v1 memory.limit_in_bytes and
// memory.usage_in_bytes, or cgroup v2 memory.max and memory.current, found through
// /proc/self/cgroup) and MemAvailable. Every path lies under root, so tests hand
// it a tree of their own.
class MemoryLimits {
public:
    explicit MemoryLimits(QString root = QStringLiteral("/"));
    MemoryHeadroom read() const;

private:
    std::optional<uint64_t> cgroupHeadroom() const;
    std::optional<uint64_t> availableMemory() const;

    QString root_;
};

} // namespace platform

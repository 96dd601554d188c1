#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The figures of /proc/meminfo the details need, in bytes.
struct MemoryReading {
    uint64_t total = 0;
    uint64_t available = 0;
    uint64_t cached = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;

    uint64_t used() const { return total > available ? total - available : 0; }
    uint64_t swapUsed() const { return swapTotal > swapFree ? swapTotal - swapFree : 0; }

    // Nothing when MemTotal or MemAvailable is missing; other fields missing read 0.
    static std::optional<MemoryReading> parse(const QByteArray& meminfo);
};

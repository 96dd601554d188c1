#include "details/MemoryReading.h"

#include <QList>

namespace {
// The kB figure of "Name:   1234 kB" in bytes, or nothing when the line is not one.
std::optional<uint64_t> kiloBytes(const QByteArray& line, qsizetype colon)
{
    bool ok = false;
    const QByteArray number = line.mid(colon + 1).trimmed().split(' ').first();
    const qulonglong value = number.toULongLong(&ok);
    if (!ok || value > UINT64_MAX / 1024)
        return std::nullopt;
    return value * 1024;
}
} // namespace

std::optional<MemoryReading> MemoryReading::parse(const QByteArray& meminfo)
{
    MemoryReading reading;
    bool total = false;
    bool available = false;
    for (const QByteArray& line : meminfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        uint64_t* field = name == "MemTotal"       ? &reading.total
                          : name == "MemAvailable" ? &reading.available
                          : name == "Cached"       ? &reading.cached
                          : name == "SwapTotal"    ? &reading.swapTotal
                          : name == "SwapFree"     ? &reading.swapFree
                                                   : nullptr;
        if (!field)
            continue;
        const std::optional<uint64_t> bytes = kiloBytes(line, colon);
        if (!bytes)
            continue;
        *field = *bytes;
        total |= field == &reading.total;
        available |= field == &reading.available;
    }
    if (!total || !available)
        return std::nullopt;
    return reading;
}

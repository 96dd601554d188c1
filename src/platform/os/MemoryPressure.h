#pragma once

#include "platform/os/KernelFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

// The memory pressure the kernel reports (PSI, /proc/pressure/memory or a cgroup's
// memory.pressure): the share of the last 10 seconds in which some, or all, non-idle
// tasks waited for memory, and how long "some" tasks have waited in all.
struct PressureReading {
    enum class Status {
        Known,
        NoFile,     // no /proc/pressure/memory: a kernel built without PSI
        Unreadable, // the file is there but cannot be read (PSI switched off at boot, or refused)
    };
    Status status = Status::NoFile;
    double someAvg10 = 0; // per cent
    double fullAvg10 = 0;
    std::optional<uint64_t> someTotalMicros; // the "some" line's total=, when it reads

    bool known() const { return status == Status::Known; }
    // "some avg10=... total=..." and "full avg10=..." lines; Unreadable when "some" is
    // not there or its avg10 does not read.
    static PressureReading parse(const QByteArray& text);
};

// Reads <root>/proc/pressure/memory, kept open between readings.
class MemoryPressure {
public:
    explicit MemoryPressure(const QString& root = QStringLiteral("/"));
    PressureReading read();

private:
    KernelFile file_;
};

} // namespace platform

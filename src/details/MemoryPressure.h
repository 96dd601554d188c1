#pragma once

#include "platform/os/KernelFile.h"

#include <QByteArray>
#include <QString>

// The memory pressure the kernel reports (PSI): the share of the last 10 seconds in
// which some, or all, non-idle tasks waited for memory.
struct PressureReading {
    enum class Status {
        Known,
        NoFile,     // no /proc/pressure/memory: a kernel built without PSI
        Unreadable, // the file is there but cannot be read (PSI switched off at boot, or refused)
    };
    Status status = Status::NoFile;
    double someAvg10 = 0; // per cent
    double fullAvg10 = 0;

    bool known() const { return status == Status::Known; }
    // "some avg10=..." and "full avg10=..." lines; Unreadable when "some" is not there.
    static PressureReading parse(const QByteArray& text);
};

// Reads <root>/proc/pressure/memory, kept open between readings.
class MemoryPressure {
public:
    explicit MemoryPressure(const QString& root = QStringLiteral("/"));
    PressureReading read();

private:
    platform::KernelFile file_;
};

#pragma once

#include "platform/os/KernelFile.h"
#include "core/watching/MemoryHistory.h"
#include "platform/os/MemoryPressure.h"
#include "platform/os/MemoryStatus.h"

#include <QString>
#include <optional>

// Takes the samples of the memory history: /proc/meminfo and the pressure file under
// a root folder, both kept open.
class MemorySampler {
public:
    explicit MemorySampler(const QString& root = QStringLiteral("/"));

    // The machine's memory now, stamped with time (seconds since the epoch); nothing
    // when meminfo cannot be read.
    std::optional<MemorySample> sample(uint32_t time);
    // What the last sample read of the pressure file.
    const platform::PressureReading& lastPressure() const { return pressure_; }

    static MemorySample sampleOf(uint32_t time, const platform::MemInfoFigures& memory, const platform::PressureReading& pressure);

private:
    platform::KernelFile meminfo_;
    platform::MemoryPressure pressureFile_;
    platform::PressureReading pressure_;
};

#pragma once

#include "platform/os/CompressedSwap.h"
#include "platform/os/KernelFile.h"
#include "core/watching/MemoryHistory.h"
#include "platform/os/MemoryPressure.h"
#include "platform/os/MemoryStatus.h"

#include <QString>
#include <optional>

// Takes the samples of the memory history: /proc/meminfo and the pressure file under
// a root folder, both kept open, and what compressed swap takes of RAM (the zram
// devices' mm_stat, kept open too, and meminfo's Zswap).
class MemorySampler {
public:
    explicit MemorySampler(const QString& root = QStringLiteral("/"));

    // The machine's memory now, stamped with time (seconds since the epoch); nothing
    // when meminfo cannot be read.
    std::optional<MemorySample> sample(uint32_t time);
    // What the last sample read of the pressure file.
    const platform::PressureReading& lastPressure() const { return pressure_; }

    static MemorySample sampleOf(uint32_t time, const platform::MemInfoFigures& memory,
                                 const platform::PressureReading& pressure,
                                 const platform::CompressedSwap& compressed = {});

private:
    platform::KernelFile meminfo_;
    platform::MemoryPressure pressureFile_;
    platform::PressureReading pressure_;
    platform::CompressedSwapReader compressed_;
};

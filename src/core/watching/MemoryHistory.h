#pragma once

#include "RingBuffer.h"

#include <cstdint>

// One moment of the machine's memory. Sizes in KiB, 64 bits wide (a machine may hold
// more than the 4 TiB that 32 bits would count), pressure in hundredths of a per cent. A plain record: made
// with {} it is all zero; kUnknownPressure where the kernel gives no pressure.
struct MemorySample {
    static constexpr int16_t kUnknownPressure = -1;
    static constexpr uint64_t kNoCompressedMemory = UINT64_MAX;

    uint32_t time;     // seconds since the epoch
    uint64_t totalKiB; // MemTotal
    uint64_t usedKiB;  // MemTotal less MemAvailable
    uint64_t cachedKiB;
    uint64_t swapUsedKiB;
    // What compressed swap (zram, zswap) really takes of RAM; kNoCompressedMemory
    // where the machine compresses none (or nothing says).
    uint64_t compressedKiB;
    int16_t pressureSome; // "some" avg10 × 100
    int16_t pressureFull; // "full" avg10 × 100

    uint64_t availableKiB() const { return totalKiB > usedKiB ? totalKiB - usedKiB : 0; }
    bool pressureKnown() const { return pressureSome != kUnknownPressure; }
    bool compressedKnown() const { return compressedKiB != kNoCompressedMemory; }
};

// The memory of the machine over the last hour, one sample a second, and over the
// last day, one a minute (each minute the average of its seconds). Kept from the
// program's start in two fixed rings: recording allocates nothing.
class MemoryHistory {
public:
    static constexpr std::size_t kHourSamples = 3600;
    static constexpr std::size_t kDaySamples = 1440;
    using HourRing = RingBuffer<MemorySample, kHourSamples>;
    using DayRing = RingBuffer<MemorySample, kDaySamples>;

    // Samples come in time order. A second sample within the same second replaces
    // the first; a sample of a new minute closes the minute before it into the day.
    void record(const MemorySample& sample);

    const HourRing& lastHour() const { return hour_; }
    const DayRing& lastDay() const { return day_; }

private:
    void addToMinute(const MemorySample& sample);
    void removeFromMinute(const MemorySample& sample);
    void closeMinute();

    HourRing hour_;
    DayRing day_;
    // The minute being gathered: its start and the sums of its seconds.
    uint32_t minuteStart_ = 0;
    uint32_t minuteCount_ = 0;
    uint32_t minutePressureCount_ = 0;
    uint32_t minuteCompressedCount_ = 0;
    uint64_t sumTotal_ = 0;
    uint64_t sumUsed_ = 0;
    uint64_t sumCached_ = 0;
    uint64_t sumSwap_ = 0;
    uint64_t sumCompressed_ = 0;
    int64_t sumSome_ = 0;
    int64_t sumFull_ = 0;
};

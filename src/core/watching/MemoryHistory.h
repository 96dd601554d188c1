#pragma once

#include "RingBuffer.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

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

// One of the largest applications of a minute: its id (as --top lists it) and what it held.
struct ApplicationFigure {
    QString id;
    uint64_t kib = 0;

    bool operator==(const ApplicationFigure&) const = default;
};

// The memory of the machine over the last hour, one sample a second, and over the
// last day, one a minute (each minute the average of its seconds). Kept from the
// program's start in two fixed rings: recording allocates nothing. Each minute of the
// day also keeps the largest applications of the last read of them in that minute
// (none where no read happened), their ids kept once in a table of their own.
class MemoryHistory {
public:
    static constexpr std::size_t kHourSamples = 3600;
    static constexpr std::size_t kDaySamples = 1440;
    static constexpr std::size_t kLargestApplications = 5;
    using HourRing = RingBuffer<MemorySample, kHourSamples>;
    using DayRing = RingBuffer<MemorySample, kDaySamples>;
    // Two neighbouring samples of a ring further apart than this have a gap between
    // them: a time nothing was recorded (Kestro was not running, the machine slept).
    static constexpr uint32_t kHourGapSeconds = 5;
    static constexpr uint32_t kDayGapSeconds = 60;

    // Samples come in time order. A second sample within the same second replaces
    // the first; a sample of a new minute closes the minute before it into the day.
    void record(const MemorySample& sample);
    // The largest applications of the minute being gathered (at most
    // kLargestApplications, largest first), in place of any noted before in it.
    // Nothing is noted before the first sample.
    void noteApplications(const std::vector<ApplicationFigure>& largest);
    // Closes the minute being gathered into the day now, as far as it went (at the
    // end, so that the last minute is kept too).
    void closeCurrentMinute();
    // A minute of an earlier run put back into the day, with its applications: before
    // anything is recorded, oldest first. A minute not after the newest one is dropped.
    void restoreMinute(const MemorySample& minute, const std::vector<ApplicationFigure>& largest);

    const HourRing& lastHour() const { return hour_; }
    const DayRing& lastDay() const { return day_; }
    // The applications kept with the day's minute at index (as lastDay() counts).
    std::vector<ApplicationFigure> applicationsOfDay(std::size_t index) const;

private:
    // The applications of one minute: indexes into ids_, and what each held.
    struct MinuteApplications {
        uint8_t count;
        uint16_t id[kLargestApplications];
        uint64_t kib[kLargestApplications];
    };
    using ApplicationRing = RingBuffer<MinuteApplications, kDaySamples>;

    void addToMinute(const MemorySample& sample);
    void removeFromMinute(const MemorySample& sample);
    void closeMinute();
    void pushDay(const MemorySample& minute, const MinuteApplications& applications);
    MinuteApplications applicationsOf(const std::vector<ApplicationFigure>& largest);
    uint16_t idIndex(const QString& id);
    void forgetUnusedIds();

    HourRing hour_;
    DayRing day_;
    ApplicationRing dayApplications_; // one for each minute of day_, in step with it
    QStringList ids_;
    QHash<QString, uint16_t> idIndexes_;
    MinuteApplications minuteApplications_{};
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

#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One second of the machine's memory as the low-memory watch sees it.
struct WatchSample {
    int64_t time = 0;                   // seconds
    std::optional<double> pressureSome; // "some" avg10 in per cent; nothing where the kernel gives none
    uint64_t available = 0;             // MemAvailable, bytes
    uint64_t total = 0;                 // MemTotal, bytes
};

// An application's memory now and some minutes ago (nothing where it was not seen then).
struct ApplicationGrowth {
    QString id;
    QString name;
    uint64_t memory = 0;
    std::optional<uint64_t> memoryBefore;

    // Bytes it grew by; 0 where it shrank or its memory before is unknown.
    uint64_t growth() const { return memoryBefore && memory > *memoryBefore ? memory - *memoryBefore : 0; }
};

// What a warning says: the sample that set it off, the application that grew most
// over spanSeconds (where one grew) and the largest one.
struct LowMemoryWarning {
    WatchSample sample;
    std::optional<ApplicationGrowth> grewMost;
    std::optional<ApplicationGrowth> largest;
    int64_t spanSeconds = 0;
};

// Decides when memory runs low: memory pressure ("some" avg10) at or above 10 %, or
// MemAvailable below 5 % of the total, for 10 s on end. Where the kernel gives no
// pressure the MemAvailable rule alone applies. One warning, then none for 10
// minutes unless the pressure doubles. Pure: fed samples in time order, it reads
// nothing and keeps no clock of its own.
class LowMemoryWatch {
public:
    static constexpr double kPressureLimit = 10.0;    // per cent
    static constexpr uint64_t kAvailablePercent = 5;  // of the total
    static constexpr int64_t kLastingSeconds = 10;    // the condition must hold this long
    static constexpr int64_t kQuietSeconds = 10 * 60; // between two warnings

    enum class Verdict {
        Normal,   // memory is not low
        Building, // low, for less than kLastingSeconds so far
        Lasting,  // low for kLastingSeconds or more, warned already
        Warn,     // low for kLastingSeconds or more: warn now
    };

    Verdict observe(const WatchSample& sample);
    // Whether the condition has lasted kLastingSeconds (the tooltip's line).
    bool conditionLasts() const { return lasting_; }

    // Whether the sample alone is low, by either rule.
    static bool isLow(const WatchSample& sample);

private:
    std::optional<int64_t> lowSince_;
    bool lasting_ = false;
    std::optional<int64_t> lastWarning_;
    double pressureAtWarning_ = 0;
};

// The warning's contents for a sample and the applications: the one that grew most,
// and the largest (nothing where the list is empty).
LowMemoryWarning describeWarning(const WatchSample& sample, const std::vector<ApplicationGrowth>& applications,
                                 int64_t spanSeconds);

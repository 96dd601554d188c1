#pragma once

#include "core/applications/ApplicationUsage.h"
#include "core/watching/LowMemoryWatch.h"
#include "core/watching/MemoryHistory.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// The low-memory watch with what it needs around it: it takes the once-a-second
// samples, and while memory is getting short (under 20 % available, or any
// pressure) keeps the applications' memory once a minute, so that a warning can
// say which one grew. The applications are read only then and at a warning, never
// while memory is plentiful.
class LowMemoryMonitor {
public:
    using ReadApplications = std::function<std::vector<ApplicationUsage>()>;

    static constexpr uint64_t kWatchfulAvailablePercent = 20;
    static constexpr int64_t kSnapshotSeconds = 60;

    explicit LowMemoryMonitor(ReadApplications readApplications);

    // One sample, in time order; the warning when one is due.
    std::optional<LowMemoryWarning> observe(const WatchSample& sample);
    bool conditionLasts() const { return watch_.conditionLasts(); }

    // The watch's view of a history sample.
    static WatchSample sampleOf(const MemorySample& sample);

private:
    struct Snapshot {
        int64_t time = 0;
        QHash<QString, uint64_t> memory;
    };
    static bool watchful(const WatchSample& sample);
    void keep(int64_t time, const std::vector<ApplicationUsage>& rows);
    void forgetOutdated(int64_t now);

    LowMemoryWatch watch_;
    ReadApplications readApplications_;
    std::deque<Snapshot> snapshots_; // oldest first, none older than 10 minutes
};

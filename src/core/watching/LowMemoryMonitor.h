#pragma once

#include "core/applications/ApplicationUsage.h"
#include "core/watching/LowMemoryWatch.h"
#include "core/watching/MemoryHistory.h"

#include <QHash>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

// The low-memory watch with what it needs around it: it takes the once-a-second
// samples, and while memory is getting short (under 20 % available, or any
// pressure) keeps the applications' memory once a minute, so that a warning can
// say which one grew. The applications are read only then and at a warning, never
// while memory is plentiful. It reads nothing itself: it says when it needs the
// applications, and takes them when they have been read (off the interface thread).
class LowMemoryMonitor {
public:
    static constexpr uint64_t kWatchfulAvailablePercent = 20;
    static constexpr int64_t kSnapshotSeconds = 60;

    enum class Need {
        Nothing,  // no applications wanted
        Snapshot, // the minute's snapshot is due
        Warning,  // a warning is due: it is made when the applications come
    };

    // One sample, in time order: whether the applications are wanted now. While they
    // are awaited no second snapshot is asked for; a warning due meanwhile takes the
    // place of the snapshot awaited.
    Need observe(const WatchSample& sample);
    // Whether applications asked for have not come yet.
    bool awaitingApplications() const { return awaited_.has_value(); }
    // The applications read for what was asked: the warning, where one was due.
    std::optional<LowMemoryWarning> applicationsRead(const std::vector<ApplicationUsage>& rows);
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

    struct Awaited {
        WatchSample sample; // of the ask
        bool warning = false;
    };
    LowMemoryWarning warningOf(const WatchSample& sample, const std::vector<ApplicationUsage>& rows);

    LowMemoryWatch watch_;
    std::optional<Awaited> awaited_;
    std::deque<Snapshot> snapshots_; // oldest first, none older than 10 minutes
};

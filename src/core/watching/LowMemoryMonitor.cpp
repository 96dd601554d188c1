/*
 * Turns once-a-second memory samples into requests for the application list and, when the list
 * arrives, into a stored per-minute snapshot or a low-memory warning. observe asks and
 * applicationsRead answers; awaited_ records what the outstanding request was for, and only one is
 * outstanding at a time. snapshots_ hold at most the last kQuietSeconds of snapshots, oldest
 * first, and a warning compares each application's memory with the oldest one.
 */
#include "core/watching/LowMemoryMonitor.h"

#include <utility>

namespace {
bool isApplication(const ApplicationUsage& row)
{
    return row.kind == ApplicationUsage::Kind::Application || row.kind == ApplicationUsage::Kind::Program;
}
} // namespace

WatchSample LowMemoryMonitor::sampleOf(const MemorySample& sample)
{
    WatchSample watched;
    watched.time = sample.time;
    if (sample.pressureKnown())
        watched.pressureSome = sample.pressureSome / 100.0;
    watched.available = uint64_t(sample.availableKiB()) * 1024;
    watched.total = uint64_t(sample.totalKiB) * 1024;
    return watched;
}

bool LowMemoryMonitor::watchful(const WatchSample& sample)
{
    if (sample.pressureSome && *sample.pressureSome > 0)
        return true;
    // Compares without division: 1.5 GiB available of 8 GiB gives 150 < 160, so watchful.
    return sample.available * 100 < sample.total * kWatchfulAvailablePercent;
}

LowMemoryMonitor::Need LowMemoryMonitor::observe(const WatchSample& sample)
{
    forgetOutdated(sample.time);
    const LowMemoryWatch::Verdict verdict = watch_.observe(sample);
    if (verdict == LowMemoryWatch::Verdict::Warn) {
        // A warning replaces any snapshot request still pending.
        awaited_ = Awaited{sample, true};
        return Need::Warning;
    }
    if (awaited_)
        return Need::Nothing;
    const bool due = snapshots_.empty() || sample.time - snapshots_.back().time >= kSnapshotSeconds;
    if (due && (verdict != LowMemoryWatch::Verdict::Normal || watchful(sample))) {
        awaited_ = Awaited{sample, false};
        return Need::Snapshot;
    }
    return Need::Nothing;
}

std::optional<LowMemoryWarning> LowMemoryMonitor::applicationsRead(const std::vector<ApplicationUsage>& rows)
{
    if (!awaited_)
        return std::nullopt;
    // Clearing awaited_ before handling lets the next observe ask again.
    const Awaited awaited = *std::exchange(awaited_, std::nullopt);
    if (awaited.warning)
        return warningOf(awaited.sample, rows);
    keep(awaited.sample.time, rows);
    return std::nullopt;
}

LowMemoryWarning LowMemoryMonitor::warningOf(const WatchSample& sample, const std::vector<ApplicationUsage>& rows)
{
    forgetOutdated(sample.time);
    std::vector<ApplicationGrowth> applications;
    // After forgetOutdated the oldest kept snapshot spans the longest period in the allowed
    // window.
    const Snapshot* then = snapshots_.empty() ? nullptr : &snapshots_.front();
    for (const ApplicationUsage& row : rows) {
        if (!isApplication(row))
            continue;
        ApplicationGrowth application{row.id, row.name.isEmpty() ? row.id : row.name, row.memory, {}};
        if (then)
            // One not there then started since: it grew by all it holds.
            application.memoryBefore = then->memory.value(row.id, 0);
        applications.push_back(application);
    }
    // A span of 0 tells describeWarning there was no earlier snapshot.
    const int64_t span = then ? sample.time - then->time : 0;
    keep(sample.time, rows);
    return describeWarning(sample, applications, span);
}

void LowMemoryMonitor::keep(int64_t time, const std::vector<ApplicationUsage>& rows)
{
    // A warning within a minute of the last snapshot adds none, keeping snapshots at least
    // kSnapshotSeconds apart.
    if (!snapshots_.empty() && time - snapshots_.back().time < kSnapshotSeconds)
        return;
    Snapshot snapshot;
    snapshot.time = time;
    for (const ApplicationUsage& row : rows)
        if (isApplication(row))
            snapshot.memory.insert(row.id, row.memory);
    snapshots_.push_back(std::move(snapshot));
}

// Snapshots more than 10 minutes old say nothing of the last 10 minutes; ones from
// after now (the clock went back) nothing at all.
void LowMemoryMonitor::forgetOutdated(int64_t now)
{
    while (!snapshots_.empty()
           && (now - snapshots_.front().time > LowMemoryWatch::kQuietSeconds || snapshots_.front().time > now))
        snapshots_.pop_front();
}

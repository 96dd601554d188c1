#include "core/applications/ApplicationHistory.h"

void ApplicationHistory::record(int64_t now, const std::vector<ApplicationUsage>& rows)
{
    if (!snapshots_.empty() && now - snapshots_.back().time < 60)
        return;
    Snapshot snapshot;
    snapshot.time = now;
    for (const ApplicationUsage& row : rows)
        snapshot.memory.insert(row.key(), row.memory);
    snapshots_.push_back(std::move(snapshot));
    // Of the snapshots 10 minutes old or more, only the newest is needed.
    while (snapshots_.size() > 1 && now - snapshots_[1].time >= kChangeSeconds)
        snapshots_.pop_front();
}

std::optional<int64_t> ApplicationHistory::change(const QString& key, uint64_t memoryNow, int64_t now) const
{
    // The snapshot of 10 minutes ago, give or take one; one older than that (the
    // window was closed meanwhile) says nothing of the last 10 minutes.
    if (snapshots_.empty() || now - snapshots_.front().time < kChangeSeconds
        || now - snapshots_.front().time > kChangeSeconds + 90)
        return std::nullopt;
    const uint64_t then = snapshots_.front().memory.value(key, 0);
    return static_cast<int64_t>(memoryNow) - static_cast<int64_t>(then);
}

#pragma once

#include "core/applications/ApplicationUsage.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The applications' memory at one snapshot a minute, for as long as the "change over
// the last 10 minutes" needs: what each application held then, by its row's key().
class ApplicationHistory {
public:
    static constexpr int64_t kChangeSeconds = 10 * 60;

    // Keeps a snapshot of rows when the newest is a minute old or more (or there is none).
    void record(int64_t now, const std::vector<ApplicationUsage>& rows);

    // How much the application's memory changed since 10 minutes before now: nothing
    // until a snapshot that old exists, or when there is none of about that age. An application missing from it started
    // since, and grew by all it holds.
    std::optional<int64_t> change(const QString& key, uint64_t memoryNow, int64_t now) const;

private:
    struct Snapshot {
        int64_t time = 0;
        QHash<QString, uint64_t> memory;
    };
    std::deque<Snapshot> snapshots_; // oldest first
};

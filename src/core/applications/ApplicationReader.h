#pragma once

#include "core/applications/ApplicationList.h"
#include "core/applications/ApplicationPause.h"
#include "core/applications/ApplicationReclaim.h"
#include "core/applications/ApplicationUsage.h"
#include "core/memory/MemoryBreakdown.h"
#include "platform/os/CompressedSwap.h"
#include "platform/os/MemoryStatus.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

class QThread;

// What one read of the applications found: the rows, and for the row the details
// window follows (where it follows one and the row is still there) its processes
// and whether its memory can be freed alone; with the machine's memory read at the
// same moment, its compressed swap and where all of it is.
struct ApplicationRead {
    uint64_t serial = 0; // the reads are counted from 1
    std::vector<ApplicationUsage> rows;
    QStringList pausedIds;                     // the user's units frozen now
    QString followedKey;                       // the followed row's key(); empty: none
    std::vector<ProcessUsage> processes;       // of the followed row
    std::optional<ApplicationReclaim> reclaim; // of the followed row (an empty app id where it is no application)
    platform::MemInfoFigures memory;           // Shown and Breakdown fields; not valid where unread
    platform::CompressedSwap compressed;
    MemoryBreakdown breakdown;
    std::optional<ApplicationPause> pause;     // of the followed row (refused where it is no application)
};
Q_DECLARE_METATYPE(ApplicationRead)

// Reads the applications off the interface thread: one ApplicationList, with what it
// keeps between reads, lives on a thread of its own, and each read comes back as
// rowsRead on the thread that made the reader. One read runs at a time; asks that
// come while it runs are folded into one more, started when it ends. Both the memory
// details and the low-memory warning ask this one reader.
class ApplicationReader : public QObject {
    Q_OBJECT
public:
    explicit ApplicationReader(ApplicationList list, QObject* parent = nullptr);
    // Waits for a read under way and ends the thread.
    ~ApplicationReader() override;

    // Asks for a read; the serial of the read that will answer it.
    uint64_t requestRead();
    // Whether a read runs now (the rows of the last ask have not come yet).
    bool isReading() const { return reading_; }
    // Asks for the kill counts of the user's application units, a smaller read than
    // the rows', done on the same thread after any read under way; an ask while one is
    // under way is that one. The counts are kept for takeKillCounts: nothing is posted
    // back to this thread, whose once-a-second tick alone wakes a hidden window.
    void requestKillCounts();
    // The counts of the last ask once read, and only once; nothing before.
    std::optional<UnitKillCounts> takeKillCounts();
    bool isCountingKills() const;
    // The row whose processes each read lists too (by key()); empty for none.
    void follow(const QString& key);
    const QString& followedKey() const { return followedKey_; }
    // Reads with this list from the next read on (the names' language changed).
    void replaceList(ApplicationList list);

    const QString& root() const { return root_; }
    uid_t uid() const { return uid_; }

signals:
    void rowsRead(const ApplicationRead& read);

private:
    void start();
    void finished(const ApplicationRead& read);

    class Worker;
    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;
    QString root_;
    uid_t uid_;
    QString followedKey_;
    uint64_t started_ = 0; // reads started so far
    bool reading_ = false;
    bool askedAgain_ = false;
    // Shared with the reader's thread.
    mutable QMutex killsMutex_;
    bool countingKills_ = false;
    std::optional<UnitKillCounts> killCounts_;
};

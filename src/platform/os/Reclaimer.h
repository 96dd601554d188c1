#pragma once

#include "platform/os/Cgroups.h"
#include "platform/os/MemoryStatus.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Why nothing can be reclaimed on this machine.
enum class ReclaimUnavailable {
    None,
    NoCgroupInfo,       // /proc/self/cgroup cannot be read
    MemoryNotOnV2,      // the memory controller is on cgroup v1, or not on cgroup v2 at all
    NoUserCgroup,       // no user@UID.service cgroup for this user
    NoOwnedCgroup,      // nothing under user@UID.service belongs to the user
    MemoryNotDelegated, // the user's cgroups have no memory controller
    NoMemoryReclaim,    // the kernel has no memory.reclaim (older than Linux 5.19)
};

// How far the stage may go. A step is what one write asks of the kernel; each cgroup
// gives at most what it held when the stage began; the stage as a whole ends at the
// time limit, or as soon as other tasks spend more than pressureLimitPercent of the
// stage's time stalled on memory (PSI "some"), which means it is cutting into memory
// that is in use.
struct ReclaimLimits {
    uint64_t stepBytes = 64ull << 20;
    int64_t timeLimitMs = 2000;
    double pressureLimitPercent = 10.0;
};

// One cgroup the stage wrote to.
struct CgroupReclaim {
    enum class End {
        Bound,     // gave what it held at the start
        Exhausted, // the kernel found no more to take (EAGAIN)
        Refused,   // the kernel or the file refused the write
        Stopped,   // the stage ended (time or pressure) before this cgroup was done
    };
    QString path; // relative to user@UID.service, e.g. "app.slice"
    uint64_t currentBefore = 0;
    uint64_t currentAfter = 0;
    uint64_t requestedBytes = 0; // sum of the steps written
    int writes = 0;
    End end = End::Stopped;
    int error = 0; // errno of a refusal
    uint64_t freed() const { return currentBefore > currentAfter ? currentBefore - currentAfter : 0; }
};

struct ReclaimReport {
    enum class Stop { Finished, Pressure, TimeLimit, Interrupted };
    ReclaimUnavailable unavailable = ReclaimUnavailable::None;
    QString userCgroup;    // user@UID.service, as looked for or found
    MemInfoFigures before; // the Compared fields of /proc/meminfo, before the stage and after it
    MemInfoFigures after;
    std::vector<CgroupReclaim> cgroups;
    Stop stop = Stop::Finished;
    bool cacheOnlyKey = false;   // the kernel took "swappiness=0": page cache first
    bool anonymousAsked = false; // swap exists, so anonymous memory was asked for too
    int64_t elapsedMs = 0;
    double pressurePercent = -1; // stall share during the stage; -1 when PSI is missing

    bool ran() const { return unavailable == ReclaimUnavailable::None; }
    // Sum of what the touched cgroups' memory.current went down by.
    uint64_t freedBytes() const;
};

// The one place the stage writes to the kernel. write() opens path without following
// links, checks that the open file belongs to owner, writes text in one call and
// returns 0 or the errno the kernel answered with.
class ReclaimWriter {
public:
    virtual ~ReclaimWriter() = default;
    virtual int write(const QByteArray& path, const QByteArray& text, uid_t owner) = 0;
};
ReclaimWriter& kernelReclaimWriter();

// Monotonic milliseconds.
using ReclaimClock = std::function<int64_t()>;

// Stall share in per cent over an elapsed time.
double stallPercent(uint64_t stallMicros, int64_t elapsedMs);
// The text one write asks for: a byte count, and "swappiness=0" for page cache only.
QByteArray reclaimRequest(uint64_t bytes, bool cacheOnly);

// Reclaims memory from the user's own cgroups through cgroup v2's memory.reclaim.
// Everything it reads is under root (a real system's "/" or a test's folder); it writes
// only to memory.reclaim files under user@UID.service that uid owns, and never kills,
// signals or drops caches.
class Reclaimer {
public:
    explicit Reclaimer(QString root = QStringLiteral("/"), uid_t uid = ::getuid(),
                       ReclaimWriter& writer = kernelReclaimWriter(), ReclaimClock clock = {},
                       ReclaimLimits limits = {});

    // The cgroups a run would write to (relative to the unified root), or why none.
    struct Plan {
        ReclaimUnavailable unavailable = ReclaimUnavailable::None;
        QString userCgroup;
        QString unifiedRoot; // absolute folder of the cgroup2 mount
        std::vector<QString> targets;
    };
    Plan plan() const;
    // The same checks for a few cgroups named relative to user@UID.service (one
    // application's units, "app.slice/app-....scope"): each must be a folder the
    // user owns, with memory accounting and a memory.reclaim the user owns, or the
    // plan is unavailable and says why. With none, the checks up to user@UID.service.
    Plan planFor(const std::vector<QString>& cgroups) const;

    ReclaimReport run();
    // Reclaims from the plan's targets alone, with the bounds, order and stops of run().
    ReclaimReport run(const Plan& plan);

private:
    // The checks up to the user's own cgroup; no targets yet.
    Plan basePlan() const;
    QString path(const QString& relative) const;
    std::optional<uint64_t> readStall() const;
    uint64_t readCurrent(const Plan& plan, const QString& cgroup) const;
    MemInfoFigures readMemInfo() const;
    void collectTargets(const QString& userFolder, const QString& userCgroup, std::vector<QString>& targets,
                        bool& sawOwned, bool& sawMemory) const;

    QString root_;
    uid_t uid_;
    ReclaimWriter& writer_;
    ReclaimClock clock_;
    ReclaimLimits limits_;
};

} // namespace platform

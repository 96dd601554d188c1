/*
 * Reclaims memory from the user's own cgroup v2 groups by writing byte counts to their
 * memory.reclaim files. basePlan() checks, in order, that the process's cgroups can be read, that
 * memory is on the unified hierarchy and that the user's cgroup folder exists. plan() then walks
 * that folder for the topmost owned reclaim files, while planFor() checks named cgroups one by
 * one. run() reads /proc/meminfo and each target's memory.current before and after, and between
 * them writes steps through the ReclaimWriter: page cache alone first, then, where swap exists,
 * anonymous memory too, until the clock, the PSI stall share or the byte bound stops it.
 */
#include "platform/os/Reclaimer.h"

#include "platform/os/KernelFile.h"
#include "platform/os/MemoryPressure.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// lstat, not stat: a link is reported as a link and never followed, so the checks below reject a
// link where a folder or file is wanted; when lstat fails *exists is false and the returned struct
// stays zeroed.
struct stat lstatOf(const QString& path, bool* exists)
{
    struct stat st {};
    *exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    return st;
}

bool isOwnedFolder(const QString& path, uid_t uid)
{
    bool exists = false;
    const struct stat st = lstatOf(path, &exists);
    return exists && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

bool exists(const QString& path)
{
    bool found = false;
    lstatOf(path, &found);
    return found;
}

// memory.reclaim of a cgroup the user may write to: a plain file (not a link) owned by uid.
bool isOwnedReclaimFile(const QString& path, uid_t uid)
{
    bool found = false;
    const struct stat st = lstatOf(path, &found);
    return found && S_ISREG(st.st_mode) && st.st_uid == uid;
}

class KernelReclaimWriter : public ReclaimWriter {
public:
    int write(const QByteArray& path, const QByteArray& text, uid_t owner) override
    {
        // With O_NOFOLLOW, open fails when the last part of the path is a symbolic link, and that
        // errno is returned like any other refusal.
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return errno;
        // Checked on the open file, so nothing can swap the file between check and write.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != owner) {
            ::close(fd);
            return EPERM;
        }
        const ssize_t written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
        // A short write is reported as EIO, so a caller sees 0 only for a request written whole.
        const int error = written < 0 ? errno : (written == text.size() ? 0 : EIO);
        ::close(fd);
        return error;
    }
};

int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    // steady_clock does not jump when the system time is set, so the difference of two calls is
    // elapsed time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

uint64_t ReclaimReport::freedBytes() const
{
    uint64_t sum = 0;
    for (const CgroupReclaim& cgroup : cgroups)
        sum += cgroup.freed();
    return sum;
}

ReclaimWriter& kernelReclaimWriter()
{
    static KernelReclaimWriter writer;
    return writer;
}

double stallPercent(uint64_t stallMicros, int64_t elapsedMs)
{
    // The elapsed time counts as at least 1 ms so the division never is by zero; e.g. 50,000 µs
    // stalled over 2000 ms gives 50,000 * 100 / 2,000,000 = 2.5 per cent.
    const double elapsedMicros = static_cast<double>(std::max<int64_t>(elapsedMs, 1)) * 1000.0;
    return static_cast<double>(stallMicros) * 100.0 / elapsedMicros;
}

QByteArray reclaimRequest(uint64_t bytes, bool cacheOnly)
{
    // E.g. 64 MiB with cacheOnly gives "67108864 swappiness=0"; without it, just "67108864".
    QByteArray text = QByteArray::number(static_cast<qulonglong>(bytes));
    if (cacheOnly)
        text += " swappiness=0";
    return text;
}

// An empty clock falls back to steadyMilliseconds, so the header's default argument gives a
// working clock.
Reclaimer::Reclaimer(QString root, uid_t uid, ReclaimWriter& writer, ReclaimClock clock, ReclaimLimits limits)
    : root_(std::move(root))
    , uid_(uid)
    , writer_(writer)
    , clock_(clock ? std::move(clock) : ReclaimClock(steadyMilliseconds))
    , limits_(limits)
{
}

QString Reclaimer::path(const QString& relative) const
{
    return QDir(root_).filePath(relative);
}

std::optional<uint64_t> Reclaimer::readStall() const
{
    // A running total of stall microseconds; run() only ever uses the difference between two
    // readings.
    return MemoryPressure(root_).read().someTotalMicros;
}

uint64_t Reclaimer::readCurrent(const Plan& plan, const QString& cgroup) const
{
    // A memory.current that is missing or does not read counts as 0, which run() treats as a
    // cgroup with nothing to give.
    return readKernelNumber(plan.unifiedRoot + QLatin1Char('/') + cgroup + QStringLiteral("/memory.current"))
        .value_or(0);
}

MemInfoFigures Reclaimer::readMemInfo() const
{
    return platform::readMemInfo(path(QStringLiteral("proc/meminfo")), MemInfoFigures::Compared);
}

void Reclaimer::collectTargets(const QString& userFolder, const QString& userCgroup, std::vector<QString>& targets,
                               bool& sawOwned, bool& sawMemory) const
{
    walkCgroups(userFolder, kMaxTreeDepth, [&](const QString& folder, const QString& relative, int) {
        if (!isOwnedFolder(folder, uid_))
            return true;
        // sawOwned and sawMemory only choose the reason plan() gives when no target is found.
        sawOwned = true;
        if (exists(folder + QStringLiteral("/memory.current")))
            sawMemory = true;
        // Reclaiming a cgroup reaches everything under it: the topmost owned one is enough.
        if (isOwnedReclaimFile(folder + QStringLiteral("/memory.reclaim"), uid_)) {
            // Targets are kept relative to the unified root, the form readCurrent() and run()
            // build their paths from.
            targets.push_back(userCgroup + QLatin1Char('/') + relative);
            return false;
        }
        return true;
    });
}

Reclaimer::Plan Reclaimer::basePlan() const
{
    Plan plan;
    // userCgroup is set before any check can fail, so even an unavailable plan names the cgroup it
    // looked for.
    const ProcessCgroups process = readProcessCgroups(root_);
    plan.userCgroup = userManagerCgroup(process, uid_);
    if (!process.readable) {
        plan.unavailable = ReclaimUnavailable::NoCgroupInfo;
        return plan;
    }
    plan.unifiedRoot = findUnifiedRoot(root_);
    if (process.memoryOnV1 || !process.unifiedPath || plan.unifiedRoot.isEmpty()
        || !hasMemoryController(plan.unifiedRoot)) {
        plan.unavailable = ReclaimUnavailable::MemoryNotOnV2;
        return plan;
    }
    const QString userFolder = plan.unifiedRoot + QLatin1Char('/') + plan.userCgroup;
    // The plan keeps unifiedRoot and userCgroup here, though it is marked unavailable.
    if (!QFileInfo(userFolder).isDir())
        plan.unavailable = ReclaimUnavailable::NoUserCgroup;
    return plan;
}

Reclaimer::Plan Reclaimer::plan() const
{
    Plan plan = basePlan();
    if (plan.unavailable != ReclaimUnavailable::None)
        return plan;
    const QString userFolder = plan.unifiedRoot + QLatin1Char('/') + plan.userCgroup;
    bool sawOwned = false;
    bool sawMemory = false;
    collectTargets(userFolder, plan.userCgroup, plan.targets, sawOwned, sawMemory);
    if (plan.targets.empty()) {
        // No owned folder gives NoOwnedCgroup; owned folders without memory.current mean memory
        // was not delegated; owned ones with accounting but no owned memory.reclaim give
        // NoMemoryReclaim.
        plan.unavailable = !sawOwned    ? ReclaimUnavailable::NoOwnedCgroup
                           : !sawMemory ? ReclaimUnavailable::MemoryNotDelegated
                                        : ReclaimUnavailable::NoMemoryReclaim;
    }
    return plan;
}

Reclaimer::Plan Reclaimer::planFor(const std::vector<QString>& cgroups) const
{
    Plan plan = basePlan();
    if (plan.unavailable != ReclaimUnavailable::None)
        return plan;
    // With an empty list the loop does nothing: the plan keeps the base checks' verdict and has no
    // targets, so run() writes nothing.
    for (const QString& cgroup : cgroups) {
        // Names come from folder listings; one that climbs out is no cgroup of the user's.
        const QStringList parts = cgroup.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // E.g. "app.slice/../x" holds ".." and "/app.slice" starts with a slash, so both are
        // refused, and "" has no parts; "app.slice//x.scope" passes and is joined as
        // "app.slice/x.scope".
        const bool inside = !parts.isEmpty() && !cgroup.startsWith(QLatin1Char('/'))
                            && !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
        const QString relative = plan.userCgroup + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        const QString folder = plan.unifiedRoot + QLatin1Char('/') + relative;
        ReclaimUnavailable why = ReclaimUnavailable::None;
        if (!inside || !isOwnedFolder(folder, uid_))
            why = ReclaimUnavailable::NoOwnedCgroup;
        else if (!exists(folder + QStringLiteral("/memory.current")))
            why = ReclaimUnavailable::MemoryNotDelegated;
        else if (!isOwnedReclaimFile(folder + QStringLiteral("/memory.reclaim"), uid_))
            why = ReclaimUnavailable::NoMemoryReclaim;
        // One failing cgroup makes the whole plan unavailable and drops the targets already
        // accepted, so a run writes to all the named cgroups or to none.
        if (why != ReclaimUnavailable::None) {
            plan.unavailable = why;
            plan.targets.clear();
            return plan;
        }
        plan.targets.push_back(relative);
    }
    return plan;
}

ReclaimReport Reclaimer::run()
{
    return run(plan());
}

ReclaimReport Reclaimer::run(const Plan& plan)
{
    ReclaimReport report;
    // The figures are read even for an unavailable plan, so every report carries before and after.
    report.before = readMemInfo();
    report.unavailable = plan.unavailable;
    report.userCgroup = plan.userCgroup;
    if (!report.ran()) {
        report.after = readMemInfo();
        return report;
    }

    std::vector<uint64_t> remaining;
    for (const QString& target : plan.targets) {
        CgroupReclaim cgroup;
        cgroup.path = target.mid(plan.userCgroup.size() + 1);
        cgroup.currentBefore = readCurrent(plan, target);
        if (cgroup.currentBefore == 0)
            cgroup.end = CgroupReclaim::End::Bound; // held nothing, so gave all it held
        remaining.push_back(cgroup.currentBefore);
        report.cgroups.push_back(cgroup);
    }
    // Anonymous memory can only go where swap (zram included) takes it.
    report.anonymousAsked = report.before.swapTotal > 0;
    bool keyAccepted = true; // until the kernel says otherwise
    bool wrote = false;
    const int64_t start = clock_();
    const std::optional<uint64_t> stallAtStart = readStall();
    auto stallShare = [&]() -> std::optional<double> {
        const std::optional<uint64_t> stall = readStall();
        if (!stall || !stallAtStart || *stall < *stallAtStart)
            return std::nullopt;
        return stallPercent(*stall - *stallAtStart, clock_() - start);
    };

    // Page cache first, from every cgroup; then, with swap, anonymous memory too.
    for (const bool cacheOnly : {true, false}) {
        if (!cacheOnly && !(report.anonymousAsked && keyAccepted))
            break; // without the key the first round already asked for both kinds
        for (size_t i = 0; i < report.cgroups.size() && report.stop == ReclaimReport::Stop::Finished; ++i) {
            CgroupReclaim& cgroup = report.cgroups[i];
            // remaining carries over between rounds: with 200 MiB held, if the kernel answers
            // EAGAIN after two 64 MiB cache steps, the second round asks only for the other 72
            // MiB.
            if (cgroup.end == CgroupReclaim::End::Refused || remaining[i] == 0)
                continue;
            const QByteArray file = QFile::encodeName(plan.unifiedRoot + QLatin1Char('/') + plan.targets[i]
                                                      + QStringLiteral("/memory.reclaim"));
            // Stopped stands unless the loop below ends the cgroup otherwise, so a cgroup cut off
            // by time or pressure keeps it.
            cgroup.end = CgroupReclaim::End::Stopped;
            while (remaining[i] > 0) {
                // The time limit is checked before each write, so a stage can pass it by at most
                // one write.
                if (clock_() - start >= limits_.timeLimitMs) {
                    report.stop = ReclaimReport::Stop::TimeLimit;
                    break;
                }
                // E.g. 100 MiB remaining with 64 MiB steps asks for 64 MiB, then 36 MiB.
                const uint64_t step = std::min(limits_.stepBytes, remaining[i]);
                int error = writer_.write(file, reclaimRequest(step, cacheOnly && keyAccepted), uid_);
                // The key is dropped at the first EINVAL, and the same step is written again
                // without it, once.
                if (error == EINVAL && cacheOnly && keyAccepted) {
                    keyAccepted = false; // an older kernel: plain requests from here on
                    error = writer_.write(file, reclaimRequest(step, false), uid_);
                }
                // A step retried without the key still counts as one write.
                ++cgroup.writes;
                wrote = true;
                if (error == 0) {
                    // remaining falls by what was asked, not by what the kernel took;
                    // memory.current after the stage tells what went.
                    remaining[i] -= step;
                    cgroup.requestedBytes += step;
                } else if (error == EAGAIN) {
                    cgroup.end = CgroupReclaim::End::Exhausted;
                    break;
                } else if (error == EINTR) {
                    report.stop = ReclaimReport::Stop::Interrupted;
                    break;
                } else {
                    cgroup.end = CgroupReclaim::End::Refused;
                    cgroup.error = error;
                    break;
                }
                // Pressure is checked only after a write the kernel accepted; every other answer
                // has already left the loop.
                const std::optional<double> share = stallShare();
                if (share && *share > limits_.pressureLimitPercent) {
                    report.stop = ReclaimReport::Stop::Pressure;
                    break;
                }
            }
            if (remaining[i] == 0)
                cgroup.end = CgroupReclaim::End::Bound;
        }
    }
    // The key is reported only where a write went out and none answered EINVAL to it.
    report.cacheOnlyKey = wrote && keyAccepted;
    report.elapsedMs = clock_() - start;
    // -1 where either stall reading is missing or the total went down.
    report.pressurePercent = stallShare().value_or(-1);

    // memory.current is read again for every target, including those the stage never wrote to.
    for (size_t i = 0; i < report.cgroups.size(); ++i)
        report.cgroups[i].currentAfter = readCurrent(plan, plan.targets[i]);
    report.after = readMemInfo();
    return report;
}

} // namespace platform

#include "core/watching/WatchingSession.h"

#include "core/applications/ApplicationReader.h"

#include <utility>

WatchingSession::WatchingSession(const QString& kernelRoot, MakeApplicationList makeList, QObject* parent)
    : QObject(parent)
    , sampler_(kernelRoot)
    , makeList_(std::move(makeList))
{
}

WatchingSession::~WatchingSession() = default;

ApplicationReader& WatchingSession::applications()
{
    if (!reader_) {
        reader_ = std::make_unique<ApplicationReader>(makeList_());
        connect(reader_.get(), &ApplicationReader::rowsRead, this, &WatchingSession::applicationsRead);
    }
    return *reader_;
}

void WatchingSession::applicationNamesChanged()
{
    if (reader_)
        reader_->replaceList(makeList_());
}

void WatchingSession::tick(uint32_t time)
{
    const std::optional<MemorySample> sample = sampler_.sample(time);
    if (!sample)
        return;
    history_.record(*sample);
    takeKillCounts();
    if (time >= nextCountsAsk_ || time < countsAskedAt_) {
        countsAskedAt_ = time;
        applications().requestKillCounts();
    }
    if (!warningsOn_)
        return;
    if (!lowMemory_)
        lowMemory_ = std::make_unique<LowMemoryMonitor>();
    lastWatched_ = LowMemoryMonitor::sampleOf(*sample);
    if (lowMemory_->observe(*lastWatched_) != LowMemoryMonitor::Need::Nothing)
        awaitedRead_ = applications().requestRead();
}

void WatchingSession::applicationsRead(const ApplicationRead& read)
{
    if (!lowMemory_ || !lowMemory_->awaitingApplications() || read.serial < awaitedRead_)
        return;
    if (const std::optional<LowMemoryWarning> warning = lowMemory_->applicationsRead(read.rows))
        emit lowMemory(*warning);
}

void WatchingSession::takeKillCounts()
{
    const std::optional<UnitKillCounts> counts = applications().takeKillCounts();
    if (!counts)
        return;
    nextCountsAsk_ = counts->units ? 0 : countsAskedAt_ + kNoUnitsWait;
    for (const ApplicationClosed& closed : closedDetector_.countsRead(*counts, countsAskedAt_))
        tell(closed);
}

void WatchingSession::systemdOomdKilled(const QString& cgroup, uint32_t time)
{
    const QString appSlice = ClosedApplicationsDetector::ownAppSlice(applications().root(), applications().uid());
    if (const std::optional<ApplicationClosed> closed = closedDetector_.oomdKilled(cgroup, appSlice, time))
        tell(*closed);
}

void WatchingSession::tell(const ApplicationClosed& closed)
{
    closed_.push_back(closed);
    while (closed_.size() > kMaxClosed)
        closed_.pop_front();
    emit applicationClosed(closed);
}

void WatchingSession::setWarningsOn(bool on)
{
    warningsOn_ = on;
    if (!on) {
        lowMemory_.reset();
        lastWatched_.reset();
    }
}

std::optional<WatchSample> WatchingSession::lastingLowMemory() const
{
    if (!lowMemory_ || !lowMemory_->conditionLasts())
        return std::nullopt;
    return lastWatched_;
}

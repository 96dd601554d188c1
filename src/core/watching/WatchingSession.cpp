/*
 * tick drives the work of each second. It reads the history file once and records a memory sample.
 * It takes the kill counts asked for a tick earlier and asks again, writes the history every
 * kSaveSeconds, and feeds the low-memory monitor. The reader, made on first need by
 * applications(), answers through applicationsRead. That notes the minute's largest applications
 * and finishes a warning the monitor is waiting on. Closed applications, from kill counts or
 * systemd-oomd, pass through tell, which keeps the last kMaxClosed.
 */
#include "core/watching/WatchingSession.h"

#include "core/applications/ApplicationReader.h"
#include "core/watching/HistoryFile.h"
#include "platform/os/EscapedText.h"

#include <algorithm>
#include <cstdio>
#include <utility>

WatchingSession::WatchingSession(const QString& kernelRoot, platform::UserAppSlice appSlice,
                                 MakeApplicationList makeList, QObject* parent)
    : QObject(parent)
    , sampler_(kernelRoot)
    , makeList_(std::move(makeList))
    , appSlice_(std::move(appSlice))
{
}

WatchingSession::~WatchingSession() = default;

ApplicationReader& WatchingSession::applications()
{
    // Made and connected once; later calls return the same reader.
    if (!reader_) {
        reader_ = std::make_unique<ApplicationReader>(makeList_());
        connect(reader_.get(), &ApplicationReader::rowsRead, this, &WatchingSession::applicationsRead);
    }
    return *reader_;
}

void WatchingSession::applicationNamesChanged()
{
    // With no reader yet there is nothing to replace: the list is made with the current language
    // when the reader is first made.
    if (reader_)
        reader_->replaceList(makeList_());
}

void WatchingSession::tick(uint32_t time)
{
    // Read at the first tick, so the history is loaded against that tick's time; keepHistoryIn
    // sets this up again.
    if (!historyPath_.isEmpty() && !historyFileRead_)
        readHistoryFile(time);
    const std::optional<MemorySample> sample = sampler_.sample(time);
    if (sample) {
        history_.record(*sample);
        // Taken before asking again, so the answer is matched with countsAskedAt_, the time of the
        // ask it answers.
        takeKillCounts();
        // A time earlier than the last ask means the clock went back, and the counts are asked for
        // at once. A nextCountsAsk_ of 0 asks at every sample.
        if (time >= nextCountsAsk_ || time < countsAskedAt_) {
            countsAskedAt_ = time;
            // Where applications are no units there are no counts: no reader is
            // made (nor woken) to find that out, and the slice is looked for again
            // in a minute.
            if (appSlice_.folder().isEmpty())
                nextCountsAsk_ = time + kNoUnitsWait;
            else
                applications().requestKillCounts();
        }
    }
    if (historyFileRead_) {
        // Read at 1000: writes at 1600, 2200 and so on.
        if (time < lastSaved_) {
            lastSaved_ = time; // the clock was set back
        } else if (time - lastSaved_ >= kSaveSeconds) {
            lastSaved_ = time;
            writeHistoryFile();
        }
    }
    if (!sample || !warningsOn_)
        return;
    if (!lowMemory_)
        lowMemory_ = std::make_unique<LowMemoryMonitor>();
    lastWatched_ = LowMemoryMonitor::sampleOf(*sample);
    // The serial of this read is kept, so rows of reads asked for earlier do not finish the
    // warning.
    if (lowMemory_->observe(*lastWatched_) != LowMemoryMonitor::Need::Nothing)
        awaitedRead_ = applications().requestRead();
}

void WatchingSession::applicationsRead(const ApplicationRead& read)
{
    // Every read gives the minute its largest applications, whoever asked for it.
    history_.noteApplications(largestApplications(read.rows));
    if (!lowMemory_ || !lowMemory_->awaitingApplications() || read.serial < awaitedRead_)
        return;
    if (const std::optional<LowMemoryWarning> warning = lowMemory_->applicationsRead(read.rows))
        emit lowMemory(*warning);
}

void WatchingSession::takeKillCounts()
{
    if (!reader_)
        return;
    const std::optional<UnitKillCounts> counts = reader_->takeKillCounts();
    if (!counts)
        return;
    // Units found: asked at every sample. None: asked at 500, asked next at 560.
    nextCountsAsk_ = counts->units ? 0 : countsAskedAt_ + kNoUnitsWait;
    for (const ApplicationClosed& closed : closedDetector_.countsRead(*counts, countsAskedAt_))
        tell(closed);
}

void WatchingSession::systemdOomdKilled(const QString& cgroup, uint32_t time)
{
    if (const std::optional<ApplicationClosed> closed = closedDetector_.oomdKilled(cgroup, appSlice_.pathInHierarchy(), time))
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
        // Turned on again, the watch starts afresh at the next tick.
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

std::vector<ApplicationFigure> WatchingSession::largestApplications(const std::vector<ApplicationUsage>& rows)
{
    std::vector<const ApplicationUsage*> applications;
    for (const ApplicationUsage& row : rows) {
        if (row.kind == ApplicationUsage::Kind::Application || row.kind == ApplicationUsage::Kind::Program)
            applications.push_back(&row);
    }
    // With fewer than kLargestApplications, all of them. partial_sort orders only the first count,
    // largest memory first. The division by 1024 gives the KiB that ApplicationFigure keeps.
    const std::size_t count = std::min(applications.size(), MemoryHistory::kLargestApplications);
    std::partial_sort(applications.begin(), applications.begin() + std::ptrdiff_t(count), applications.end(),
                      [](const ApplicationUsage* a, const ApplicationUsage* b) { return a->memory > b->memory; });
    std::vector<ApplicationFigure> largest;
    for (std::size_t i = 0; i < count; ++i)
        largest.push_back({applications[i]->id, applications[i]->memory / 1024});
    return largest;
}

void WatchingSession::keepHistoryIn(const QString& path)
{
    historyPath_ = path;
    historyFileRead_ = false;
}

void WatchingSession::readHistoryFile(uint32_t time)
{
    const HistoryFile::LoadResult loaded = HistoryFile::load(historyPath_, time, history_);
    if (!loaded.notice.isEmpty())
        std::fprintf(stderr, "kestro: %s\n", qPrintable(platform::escapedLine(loaded.notice)));
    historyFileRead_ = true;
    // The first writing then comes kSaveSeconds after the reading.
    lastSaved_ = time;
}

void WatchingSession::writeHistoryFile()
{
    const platform::SaveResult saved = HistoryFile::save(historyPath_, history_);
    // A failing save is printed once, and again only after a save has worked.
    if (!saved && !saveFailed_)
        std::fprintf(stderr, "kestro: %s\n", qPrintable(platform::escapedLine(saved.reason)));
    saveFailed_ = !saved;
}

void WatchingSession::saveHistory()
{
    if (!historyFileRead_)
        return;
    // The minute under way is closed first so that its seconds are written too.
    history_.closeCurrentMinute();
    writeHistoryFile();
}

#pragma once

#include "core/applications/ApplicationList.h"
#include "core/watching/ClosedApplications.h"
#include "core/watching/LowMemoryMonitor.h"
#include "core/watching/MemoryHistory.h"
#include "core/watching/MemorySampler.h"
#include "platform/os/Cgroups.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class ApplicationReader;
struct ApplicationRead;

// What Kestro watches, whatever window shows it: the memory history, sampled once a
// second, and the low-memory watch that rides on the same sample. It keeps no clock
// of its own: its owner's timer calls tick() once a second (the main window's, which
// wakes once a second while hidden). The applications are read off the interface
// thread by one reader, made when first needed, which the memory details share; a
// warning is given (lowMemory) once the applications it names have been read. Each
// read of the applications, whoever asked for it, gives the minute its largest ones;
// the session asks for none to that end.
// Each sample also asks that reader for the kill counts of the user's application
// units, and takes those the sample before asked for (so the reader's thread wakes
// nothing here): an application the system closed for want of memory is told
// (applicationClosed) and kept for the history's marks.
//
// Kept in a file (keepHistoryIn), the day's history is read at the first tick, and
// written when the ticks' time has gone kSaveSeconds past the last writing (or the
// reading), and by saveHistory().
class WatchingSession : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kSaveSeconds = 10 * 60;

    // The application list to read with, made when the reader is first needed and
    // again when the names' language changes.
    using MakeApplicationList = std::function<ApplicationList()>;

    // appSlice: where the list's applications are units (the kill counts are asked of
    // the reader only where there is one; elsewhere no reader is made for them).
    WatchingSession(const QString& kernelRoot, platform::UserAppSlice appSlice, MakeApplicationList makeList,
                    QObject* parent = nullptr);
    ~WatchingSession() override;

    // One second: a sample of the memory (time in seconds since the epoch) into the
    // history and, while the watch is on, to the low-memory watch.
    void tick(uint32_t time);

    const MemoryHistory& history() const { return history_; }
    // The day's history is kept in the file at path from now on (HistoryFile).
    void keepHistoryIn(const QString& path);
    // Writes the history now, the minute under way closed into it: at the end. Nothing
    // is written before the file has been read (before the first tick).
    void saveHistory();
    // The largest applications of rows (at most MemoryHistory::kLargestApplications,
    // largest first): the applications and programs, not the session or the system.
    static std::vector<ApplicationFigure> largestApplications(const std::vector<ApplicationUsage>& rows);
    // The reader of the applications, made now if it was not yet.
    ApplicationReader& applications();
    // Whether the reader has been made (by a window, a warning or the kill counts).
    bool readsApplications() const { return reader_ != nullptr; }
    // The list is made again (with the language now in use) for the reads to come.
    void applicationNamesChanged();

    // The low-memory watch is on unless the user turned it off; off, it forgets what
    // it kept.
    void setWarningsOn(bool on);
    bool warningsOn() const { return warningsOn_; }
    // The last sample while low memory has lasted long enough to warn of; nothing
    // otherwise (the tray's line says so while it lasts).
    std::optional<WatchSample> lastingLowMemory() const;

    // The applications closed for want of memory since the session began, oldest
    // first; the last kMaxClosed of them.
    static constexpr std::size_t kMaxClosed = 32;
    // How long a machine whose applications are no units waits to be asked again.
    static constexpr uint32_t kNoUnitsWait = 60;
    const std::deque<ApplicationClosed>& closedApplications() const { return closed_; }
    // systemd-oomd ended cgroup (see platform::SystemdOomd): told where it was one of
    // the user's applications.
    void systemdOomdKilled(const QString& cgroup, uint32_t time);

signals:
    void lowMemory(const LowMemoryWarning& warning);
    void applicationClosed(const ApplicationClosed& closed);

private:
    void applicationsRead(const ApplicationRead& read);
    void readHistoryFile(uint32_t time);
    void writeHistoryFile();
    // The kill counts asked for at the last sample, where they have been read.
    void takeKillCounts();
    void tell(const ApplicationClosed& closed);

    MemorySampler sampler_;
    MemoryHistory history_;
    MakeApplicationList makeList_;
    std::unique_ptr<ApplicationReader> reader_;
    bool warningsOn_ = true;
    std::unique_ptr<LowMemoryMonitor> lowMemory_;
    std::optional<WatchSample> lastWatched_;
    // The read that answers the monitor's ask: rows of an earlier read are older.
    uint64_t awaitedRead_ = 0;
    QString historyPath_; // empty: the history is kept in no file
    bool historyFileRead_ = false;
    uint32_t lastSaved_ = 0;
    bool saveFailed_ = false; // said once until a save works again
    ClosedApplicationsDetector closedDetector_;
    std::deque<ApplicationClosed> closed_;
    platform::UserAppSlice appSlice_;
    uint32_t countsAskedAt_ = 0;
    // Where applications are no units, the counts are asked for again once a minute.
    uint32_t nextCountsAsk_ = 0;
};

#pragma once

#include "core/applications/ApplicationList.h"
#include "core/watching/LowMemoryMonitor.h"
#include "core/watching/MemoryHistory.h"
#include "core/watching/MemorySampler.h"

#include <QObject>
#include <QString>
#include <cstdint>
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

    WatchingSession(const QString& kernelRoot, MakeApplicationList makeList, QObject* parent = nullptr);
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
    // The list is made again (with the language now in use) for the reads to come.
    void applicationNamesChanged();

    // The low-memory watch is on unless the user turned it off; off, it forgets what
    // it kept.
    void setWarningsOn(bool on);
    bool warningsOn() const { return warningsOn_; }
    // The last sample while low memory has lasted long enough to warn of; nothing
    // otherwise (the tray's line says so while it lasts).
    std::optional<WatchSample> lastingLowMemory() const;

signals:
    void lowMemory(const LowMemoryWarning& warning);

private:
    void applicationsRead(const ApplicationRead& read);
    void readHistoryFile(uint32_t time);
    void writeHistoryFile();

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
};

#pragma once

#include "details/ApplicationUsage.h"
#include "details/DesktopEntries.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <sys/types.h>
#include <vector>

// The "Pss:" (and Pss_Anon, Pss_File, Pss_Shmem, SwapPss) of /proc/PID/smaps_rollup, in bytes.
struct ProportionalSizes {
    bool valid = false;
    uint64_t pss = 0;
    uint64_t anon = 0;
    uint64_t file = 0; // file-backed and shared memory
    uint64_t swap = 0;
    static ProportionalSizes parse(const QByteArray& smapsRollup);
};

// What /proc/PID/stat tells of a process: when it started (clock ticks after boot; a
// process that ended and left its pid to a new one has another) and how many pages it
// has resident, the count statm gives too.
struct ProcessStat {
    bool valid = false;
    uint64_t startTime = 0;
    uint64_t residentPages = 0;
    static ProcessStat parse(const QByteArray& stat);
};

// Reads who uses the memory, under a root folder ("/" on the machine, a fake tree in
// tests):
// - where the memory controller is on cgroup v2 and the user has a user manager,
//   one row per application unit under its app.slice, with one row for the rest of
//   the session and one for the system;
// - elsewhere, one row per executable: the user's own processes measured by PSS
//   (pages shared between them counted once), other users' by RSS.
// Processes that end while they are read, and files that cannot be read, are
// left out without a word. Rows come sorted by memory, largest first.
//
// Reading a process's smaps_rollup walks its whole address space, so a list that is
// read again and again (the details window, once a second) keeps each process's PSS
// while its resident size and its start time (both in /proc/PID/stat, one small
// read) stay the same, and reads it again when either changes, or when it is 10 s old (pages it shares change hands
// without its own resident size moving).
class ApplicationList {
public:
    enum class Source { Cgroups, Processes };

    // How long a process's PSS is kept at most while its resident size stays the same.
    static constexpr int32_t kPssKeptMs = 10'000;

    ApplicationList(QString root, uid_t uid, DesktopEntries entries);
    // This machine, this user, the standard data folders, names in language ("es"/"en").
    static ApplicationList forThisUser(const QString& language);

    std::vector<ApplicationUsage> read();
    // How the last read() told applications apart.
    Source source() const { return source_; }
    const QString& root() const { return root_; }
    uid_t uid() const { return uid_; }

    // The processes of one row: pid, command line, memory; largest first.
    std::vector<ProcessUsage> processesOf(const ApplicationUsage& application) const;

private:
    // A process's proportional sizes as last read, with what tells whether they still hold.
    struct KnownSizes {
        uint64_t startTime = 0;
        uint64_t residentPages = 0;
        int32_t readAtMs = 0;
        ProportionalSizes sizes;
    };

    // The user's app.slice folder when applications are units, else empty.
    QString appSliceFolder() const;
    std::vector<ApplicationUsage> readUnits(const QString& appSlice);
    std::vector<ApplicationUsage> readProcesses();
    void addSessionAndSystem(const QString& appSlice, std::vector<ApplicationUsage>& rows) const;
    ProcessUsage measureProcess(int pid, bool own) const;
    // The sizes of the user's own process from its smaps_rollup, or as kept from an
    // earlier read while they still hold; recorded in known for the next read.
    ProportionalSizes proportionalSizes(int pid, const QByteArray& folder, const ProcessStat& stat, int32_t now,
                                        QHash<int, KnownSizes>& known) const;
    // The kept sizes of a process whose resident size and start time are unchanged.
    const KnownSizes* keptSizes(int pid, const ProcessStat& stat, int32_t now) const;
    bool ownedByUser(int pid) const;
    QByteArray procPath(int pid, const char* file) const;

    QString root_;
    QByteArray proc_;
    uid_t uid_;
    DesktopEntries entries_;
    Source source_ = Source::Processes;
    QHash<int, KnownSizes> known_; // by pid, the processes of the last read
};

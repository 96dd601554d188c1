#pragma once

#include "details/ApplicationUsage.h"
#include "details/DesktopEntries.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <vector>

// Reads who uses the memory, under a root folder ("/" on the machine, a fake tree in
// tests):
// - where the memory controller is on cgroup v2 and the user has a user manager,
//   one row per application unit under its app.slice, with one row for the rest of
//   the session and one for the system;
// - elsewhere, one row per executable: the user's own processes measured by PSS
//   (pages shared between them counted once), other users' by RSS.
// Processes that end while they are read, and files that cannot be read, are
// left out without a word. Rows come sorted by memory, largest first.
class ApplicationList {
public:
    enum class Source { Cgroups, Processes };

    ApplicationList(QString root, uid_t uid, DesktopEntries entries);
    // This machine, this user, the standard data folders, names in language ("es"/"en").
    static ApplicationList forThisUser(const QString& language);

    std::vector<ApplicationUsage> read();
    // How the last read() told applications apart.
    Source source() const { return source_; }

    // The processes of one row: pid, command line, memory; largest first.
    std::vector<ProcessUsage> processesOf(const ApplicationUsage& application) const;

private:
    // The user's app.slice folder when applications are units, else empty.
    QString appSliceFolder() const;
    std::vector<ApplicationUsage> readUnits(const QString& appSlice);
    std::vector<ApplicationUsage> readProcesses() const;
    void addSessionAndSystem(const QString& appSlice, std::vector<ApplicationUsage>& rows) const;
    ProcessUsage measureProcess(int pid, bool own) const;
    bool ownedByUser(int pid) const;
    QByteArray procPath(int pid, const char* file) const;

    QString root_;
    QByteArray proc_;
    uid_t uid_;
    DesktopEntries entries_;
    Source source_ = Source::Processes;
};

// The "Pss:" (and Pss_Anon, Pss_File, Pss_Shmem, SwapPss) of /proc/PID/smaps_rollup, in bytes.
struct ProportionalSizes {
    bool valid = false;
    uint64_t pss = 0;
    uint64_t anon = 0;
    uint64_t file = 0; // file-backed and shared memory
    uint64_t swap = 0;
    static ProportionalSizes parse(const QByteArray& smapsRollup);
};

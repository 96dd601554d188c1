#pragma once

#include "core/applications/ApplicationUsage.h"
#include "core/applications/DesktopEntries.h"
#include "platform/os/CgroupMemoryEvents.h"
#include "platform/os/Cgroups.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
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

// What /proc/PID/stat tells of a process: its name (as in comm), when it started (clock
// ticks after boot; a process that ended and left its pid to a new one has another) and
// how many pages it has resident, the count statm gives too.
struct ProcessStat {
    bool valid = false;
    QByteArray name;
    uint64_t startTime = 0;
    uint64_t residentPages = 0;
    static ProcessStat parse(const QByteArray& stat);
};

// The out-of-memory kills counted in the user's application units, read at one time.
struct UnitKillCounts {
    struct Unit {
        QString path; // below app.slice: "app-graphical.slice/app-gnome-firefox-1234.scope"
        QString id;   // its app id
        QString name; // from the desktop entry, else the id
        platform::OomKills kills;
    };
    // False where applications are no units here (cgroup v1, no user manager): nothing read.
    bool units = false;
    // app.slice's own counts, which take in those of every unit below it, gone ones too.
    platform::OomKills slice;
    std::vector<Unit> unitCounts;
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
// A list that is read again and again (the details window, once a second) keeps what
// it read of each process (its owner, its executable, its PSS; reading smaps_rollup
// walks the whole address space) while the process's name, start time and resident
// size, all in /proc/PID/stat, stay the same: one small read a process a second. A
// process is read again when one of them changes, or 30 s after it was read (pages it
// shares change hands without its own resident size moving; a process may change its
// user without running another program). The pages one program's processes share
// change hands most when one of them starts or ends: then each of that program's
// processes is read again at once.
class ApplicationList {
public:
    enum class Source { Cgroups, Processes };

    // How long what was read of a process is kept at most while it looks the same.
    static constexpr int32_t kKeptMs = 30'000;

    ApplicationList(QString root, uid_t uid, DesktopEntries entries);
    // This machine, this user, the standard data folders, names in English or Spanish.
    static ApplicationList forThisUser();

    std::vector<ApplicationUsage> read();
    // The kill counts of the units under the user's app.slice, in the order of their
    // names; a read of one small file a unit (memory.events), for the once-a-second sample.
    UnitKillCounts readKillCounts();
    // What the rows of the last read() hold of page cache, shared memory and kernel
    // memory: the top-level cgroups' memory.stat where applications are units, the
    // rows' file-backed PSS elsewhere.
    const ChargedMemory& charged() const { return charged_; }
    // How the last read() told applications apart.
    Source source() const { return source_; }
    const QString& root() const { return root_; }
    uid_t uid() const { return uid_; }

    // The processes of one row: pid, command line, memory; largest first. Where the
    // last read() listed processes, their figures are that read's, so they add up to
    // the row's; a command line is read once for each process.
    std::vector<ProcessUsage> processesOf(const ApplicationUsage& application);

private:
    // What one process holds, as far as it can be read.
    struct ProcessMeasure {
        bool byRss = false; // resident size, for another user's process
        uint64_t memory = 0;
        std::optional<uint64_t> anon;
        std::optional<uint64_t> file;
        std::optional<uint64_t> swap;
    };
    // One process as it was read, with what tells whether that still holds.
    struct KnownProcess {
        ProcessStat stat;
        int32_t readAtMs = 0;
        bool readThisTime = false; // by the read going on, not kept from an earlier one
        bool own = false;
        QByteArray executable;
        QByteArray rowKey; // the row it is counted in: its executable, and whose it is
        ProcessMeasure measure;
        QString commandLine; // read when the process is first listed by processesOf
    };

    // Takes the user's app.slice folder (and the unified hierarchy's) when
    // applications are units; else appSlice_ is left empty.
    void findAppSlice();
    std::vector<ApplicationUsage> readUnits();
    std::vector<ApplicationUsage> readProcesses();
    void addSessionAndSystem(std::vector<ApplicationUsage>& rows);
    // The slice of the user's sessions and user manager, above its app.slice.
    QString userSlice() const;
    // A row's processes: its own, or for the session and the system, those of their
    // cgroups, listed when asked for (not on every read).
    std::vector<int> pidsOf(const ApplicationUsage& application) const;
    // A process as kept from an earlier read while it still looks the same, else read
    // now, and recorded in kept. Null when it ended, or holds no memory (a kernel thread).
    KnownProcess* currentProcess(int pid, int32_t now, QHash<int, KnownProcess>& kept) const;
    const KnownProcess* keptProcess(int pid, const ProcessStat& stat, int32_t now) const;
    // Its owner, executable and memory; false when it ended or holds no memory.
    bool readProcess(int pid, KnownProcess& process) const;
    ProcessMeasure measure(int pid, bool own) const;
    // A new row for a process's program.
    static ApplicationUsage programRow(const KnownProcess& process);
    static void addToRow(ApplicationUsage& row, const ProcessMeasure& measure, bool first);
    QByteArray procPath(int pid, const char* file) const;

    QString root_;
    QByteArray proc_;
    uid_t uid_;
    DesktopEntries entries_;
    Source source_ = Source::Processes;
    platform::UserAppSlice userAppSlice_; // found once, again when it goes
    QString appSlice_;                    // of the last read, where applications are units
    QString unifiedRoot_;                 // the cgroup2 hierarchy's folder, with appSlice_
    QHash<int, KnownProcess> known_;      // by pid, the processes of the last read
    QHash<QByteArray, qsizetype> rowSizes_; // by row key, how many processes the last read counted
    ChargedMemory charged_;               // of the last read
};

/*
 * Lists what uses memory, as rows sorted from most to least. When the user's application cgroup
 * slice is found, there is one row per application id summed over its units, plus a session row
 * and a system row. Otherwise there is one row per executable, summed from each process's
 * proportional set size, or from its resident pages. read() picks the source on each call, and
 * pidsOf() and processesOf() depend on what it found. known_ caches processes between calls and is
 * reused only while their stat line is unchanged. rowSizes_ and charged_ carry totals from the
 * last read.
 */
#include "core/applications/ApplicationList.h"
#include "core/applications/UnitName.h"
#include "core/language/Language.h"

#include "platform/os/Clock.h"
#include "platform/os/KernelFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Deep enough for a unit of another user's applications, seen from the top of the
// hierarchy.
constexpr int kMaxCgroupDepth = 8;

// The pids in one cgroup itself.
void readCgroupPids(const QString& cgroup, std::vector<int>& pids)
{
    QByteArray text;
    // A cgroup that ended or cannot be read adds no pids; reads are capped at 16 MiB.
    if (!platform::readKernelFile(QFile::encodeName(cgroup + QStringLiteral("/cgroup.procs")), text, 16 * 1024 * 1024))
        return;
    for (const QByteArray& line : text.split('\n')) {
        bool ok = false;
        const int pid = line.toInt(&ok);
        // Lines that are not a positive number, including the empty one after the final newline,
        // are skipped.
        if (ok && pid > 0)
            pids.push_back(pid);
    }
}

// The pids of a cgroup and of the cgroups below it, levels deep at most, leaving out
// the cgroup leftOut (and what lies below it).
void collectPids(const QString& cgroup, int levels, std::vector<int>& pids, const QString& leftOut = QString())
{
    if (cgroup == leftOut)
        return;
    readCgroupPids(cgroup, pids);
    // Returning false at leftOut keeps the walk out of that folder; every other cgroup reached
    // within levels has its pids read.
    platform::walkCgroups(cgroup, levels, [&](const QString& folder, const QString&, int) {
        if (folder == leftOut)
            return false;
        readCgroupPids(folder, pids);
        return true;
    });
}

std::vector<int> listPids(const QByteArray& proc)
{
    std::vector<int> pids;
    DIR* dir = ::opendir(proc.constData());
    if (!dir)
        return pids;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Only names starting with 1 to 9 can be pids; entries such as "self" and any leading zero
        // are skipped.
        if (*name < '1' || *name > '9')
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name, &end, 10);
        // The whole name must parse, so "12x" is rejected; the upper bound makes the int cast
        // lossless.
        if (*end == '\0' && pid > 0 && pid <= INT32_MAX)
            pids.push_back(static_cast<int>(pid));
    }
    ::closedir(dir);
    // In rising order as the kernel lists them, whatever order a folder keeps.
    std::sort(pids.begin(), pids.end());
    return pids;
}

long pageSize()
{
    // Read once per run; a failing sysconf (-1) falls back to 4096-byte pages.
    static const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? size : 4096;
}

// A sum that stays known only while every part is known. first takes the part as it is; after
// that, one missing part clears the sum, and it stays cleared. Parts 5, 7 and none give 5, then
// 12, then none.
void addOptional(std::optional<uint64_t>& sum, const std::optional<uint64_t>& part, bool first)
{
    if (first)
        sum = part;
    else if (sum && part)
        *sum += *part;
    else
        sum.reset();
}

QString commandLineOf(const QByteArray& cmdlinePath, const QByteArray& commPath)
{
    QByteArray text;
    if (platform::readKernelFile(cmdlinePath, text, 8192) && !text.isEmpty()) {
        // cmdline holds the arguments separated by NULs: trailing ones are dropped, the rest
        // become spaces, so "a\0-b\0" reads "a -b".
        while (text.endsWith('\0'))
            text.chop(1);
        text.replace('\0', ' ');
        return QString::fromLocal8Bit(text);
    }
    // An empty cmdline falls back to the name in comm, in brackets; an empty result tells callers
    // the process ended.
    if (platform::readKernelFile(commPath, text, 256) && !text.trimmed().isEmpty())
        return QLatin1Char('[') + QString::fromLocal8Bit(text.trimmed()) + QLatin1Char(']');
    return {};
}

void sortByMemory(std::vector<ApplicationUsage>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const ApplicationUsage& a, const ApplicationUsage& b) {
        // Ties on memory go by id, so equal rows keep the same order from read to read.
        return a.memory != b.memory ? a.memory > b.memory : a.id < b.id;
    });
}

} // namespace

ProportionalSizes ProportionalSizes::parse(const QByteArray& smapsRollup)
{
    ProportionalSizes sizes;
    uint64_t shmem = 0;
    bool split = false;
    for (const QByteArray& line : smapsRollup.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Lines with no name before a colon are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        uint64_t* field = name == "Pss"         ? &sizes.pss
                          : name == "Pss_Anon"  ? &sizes.anon
                          : name == "Pss_File"  ? &sizes.file
                          : name == "Pss_Shmem" ? &shmem
                          : name == "SwapPss"   ? &sizes.swap
                                                : nullptr;
        if (!field)
            continue;
        bool ok = false;
        // The first word after the colon is the size in kB; a line whose number does not parse
        // leaves that field as it was.
        const uint64_t kb = line.mid(colon + 1).trimmed().split(' ').first().toULongLong(&ok);
        if (!ok)
            continue;
        *field = kb * 1024;
        // The result is valid only once a Pss line was read; split records whether the kernel gave
        // Pss_Anon.
        sizes.valid |= field == &sizes.pss;
        split |= field == &sizes.anon;
    }
    // Shared memory mapped counts as file-backed.
    sizes.file += shmem;
    // Kernels before 5.13 give no split: all of it is counted as anonymous then.
    if (!split)
        sizes.anon = sizes.pss > sizes.file ? sizes.pss - sizes.file : 0;
    // Without a split, Pss 400 kB and no file lines give anon 400 kB. The subtraction stops at 0
    // when file exceeds pss.
    return sizes;
}

ProcessStat ProcessStat::parse(const QByteArray& stat)
{
    // The name in parentheses may hold spaces and parentheses of its own; the fields
    // after its last ')' start with the third. Field 22 is the start time, 24 the
    // resident pages.
    ProcessStat result;
    const qsizetype open = stat.indexOf('(');
    qsizetype at = stat.lastIndexOf(')');
    // With no name in parentheses, the result returns as constructed, never marked valid.
    if (open < 0 || at < open)
        return result;
    result.name = stat.mid(open + 1, at - open - 1);
    const auto fieldAfter = [&](int field) {
        for (int skipped = 0; skipped < field && at >= 0; ++skipped)
            at = stat.indexOf(' ', at + 1);
        // Each call moves at forward past field spaces; a missing field reads as 0.
        return at < 0 ? 0 : std::strtoull(stat.constData() + at + 1, nullptr, 10);
    };
    // The calls must run in rising field order: the second counts two spaces on from field 22,
    // reaching field 24.
    result.startTime = fieldAfter(22 - 2);
    result.residentPages = fieldAfter(24 - 22);
    // Valid needs both fields present and a nonzero start time.
    result.valid = at >= 0 && result.startTime != 0;
    return result;
}

// Every kernel path is taken below root_, so a different root can stand for the real file system.
ApplicationList::ApplicationList(QString root, uid_t uid, DesktopEntries entries)
    : root_(std::move(root))
    , proc_(QFile::encodeName(QDir(root_).filePath(QStringLiteral("proc"))))
    , uid_(uid)
    , entries_(std::move(entries))
    , userAppSlice_(root_, uid)
{
}

// The real root, the calling user, and desktop entries in the current language.
ApplicationList ApplicationList::forThisUser()
{
    return ApplicationList(QStringLiteral("/"), ::getuid(),
                           DesktopEntries(DesktopEntries::standardDataFolders(), Language::code()));
}

QByteArray ApplicationList::procPath(int pid, const char* file) const
{
    return proc_ + '/' + QByteArray::number(pid) + '/' + file;
}

std::vector<ApplicationUsage> ApplicationList::read()
{
    // The slice is looked up again on every read, so one that appears or goes switches the source
    // at the next read.
    findAppSlice();
    // source_ tells processesOf() whether known_ already holds every listed process.
    source_ = appSlice_.isEmpty() ? Source::Processes : Source::Cgroups;
    std::vector<ApplicationUsage> rows = appSlice_.isEmpty() ? readProcesses() : readUnits();
    sortByMemory(rows);
    return rows;
}

void ApplicationList::findAppSlice()
{
    appSlice_ = userAppSlice_.folder();
    unifiedRoot_ = userAppSlice_.unifiedRoot();
}

std::vector<ApplicationUsage> ApplicationList::readUnits()
{
    std::vector<ApplicationUsage> rows;
    QHash<QString, size_t> rowOfId;
    // Several units can share one application id; rowOfId merges them into the row the first one
    // made.
    for (const QString& path : UnitName::unitsBelow(appSlice_)) {
        const QString unit = appSlice_ + QLatin1Char('/') + path;
        const std::optional<uint64_t> current = platform::readKernelNumber(unit + QStringLiteral("/memory.current"));
        if (!current) // ended meanwhile, or not a unit with memory accounting
            continue;
        const platform::CgroupMemoryStat stat = platform::readCgroupMemoryStat(unit);
        const QString id = UnitName::appId(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        const auto known = rowOfId.constFind(id);
        const bool first = known == rowOfId.constEnd();
        if (first) {
            rowOfId.insert(id, rows.size());
            ApplicationUsage row;
            row.kind = ApplicationUsage::Kind::Application;
            row.id = id;
            const DesktopEntries::Entry& entry = entries_.find(id);
            // Without a desktop entry, the id serves as the name.
            row.name = entry.found ? entry.name : id;
            row.icon = entry.icon;
            rows.push_back(row);
        }
        // A new row is always the last one pushed.
        ApplicationUsage& row = rows[first ? rows.size() - 1 : *known];
        row.memory += *current;
        // Each of these sums stays known only while every unit of the id provides it.
        addOptional(row.anon, stat.anon, first);
        addOptional(row.file, stat.file, first);
        addOptional(row.zswapped, stat.zswapped, first);
        addOptional(row.zswap, stat.zswap, first);
        addOptional(row.swap, platform::readKernelNumber(unit + QStringLiteral("/memory.swap.current")), first);
        collectPids(unit, platform::kMaxSliceDepth, row.pids);
    }
    // Session and system rows are appended after the applications; read() sorts them all together.
    addSessionAndSystem(rows);
    return rows;
}

UnitKillCounts ApplicationList::readKillCounts()
{
    findAppSlice();
    UnitKillCounts counts;
    // Without an application slice, the counts come back as constructed, with units left unset.
    if (appSlice_.isEmpty())
        return counts;
    counts.units = true;
    counts.slice = platform::readOomKills(appSlice_);
    // Unlike readUnits(), units sharing an id are not merged here: each keeps its own kill count.
    for (const QString& path : UnitName::unitsBelow(appSlice_)) {
        UnitKillCounts::Unit unit;
        unit.path = path;
        unit.id = UnitName::appId(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        const DesktopEntries::Entry& entry = entries_.find(unit.id);
        unit.name = entry.found ? entry.name : unit.id;
        unit.kills = platform::readOomKills(appSlice_ + QLatin1Char('/') + path);
        counts.unitCounts.push_back(std::move(unit));
    }
    return counts;
}

QString ApplicationList::userSlice() const
{
    // The user's slice holds the user manager and the login sessions.
    const QString userService = QFileInfo(appSlice_).path();
    // For .../user-N.slice/S/A, the user slice is .../user-N.slice; if the grandparent is not
    // named "user-…", the parent S is used instead.
    const QString userSlice = QFileInfo(userService).path();
    return QFileInfo(userSlice).fileName().startsWith(QLatin1String("user-")) ? userSlice : userService;
}

void ApplicationList::addSessionAndSystem(std::vector<ApplicationUsage>& rows)
{
    const auto current = [](const QString& folder) {
        return platform::readKernelNumber(folder + QStringLiteral("/memory.current"));
    };
    const QString& unified = unifiedRoot_;
    const QString userSlice = this->userSlice();
    // An unreadable application slice counts as 0.
    const uint64_t apps = current(appSlice_).value_or(0);
    if (const std::optional<uint64_t> user = current(userSlice)) {
        ApplicationUsage session;
        session.kind = ApplicationUsage::Kind::Session;
        session.id = QStringLiteral("session");
        // Session is the user slice minus the applications, floored at 0 because the two are read
        // at different moments: 900 MB and 700 MB give 200 MB.
        session.memory = *user > apps ? *user - apps : 0;
        rows.push_back(session);
    }
    // Everything else: the top-level cgroups, with the other users' part of user.slice.
    ApplicationUsage system;
    system.kind = ApplicationUsage::Kind::System;
    system.id = QStringLiteral("system");
    bool any = false;
    // The top-level cgroups hold every row's charge: what of it meminfo counts elsewhere.
    ChargedMemory charged{0, 0, 0, 0};
    // Each top-level cgroup with readable memory.current counts; the others are skipped.
    for (const QString& name : platform::childCgroups(unified)) {
        const std::optional<uint64_t> top = current(unified + QLatin1Char('/') + name);
        if (!top)
            continue;
        any = true;
        const platform::CgroupMemoryStat stat = platform::readCgroupMemoryStat(unified + QLatin1Char('/') + name);
        // Sums start from known zeros with first false, so one missing stat makes that total
        // unknown.
        addOptional(charged.file, stat.file, false);
        addOptional(charged.shmem, stat.shmem, false);
        addOptional(charged.zswap, stat.zswap, false);
        // Kernel memory is slab, kernel stacks and page tables together.
        addOptional(charged.kernel, stat.slab, false);
        addOptional(charged.kernel, stat.kernelStack, false);
        addOptional(charged.kernel, stat.pageTables, false);
        uint64_t part = *top;
        // The top-level cgroup holding the user's slice gives up the user's part: 1.5 GB with 1.2
        // GB ours counts 0.3 GB.
        if (userSlice.startsWith(unified + QLatin1Char('/') + name + QLatin1Char('/'))) {
            const uint64_t ours = current(userSlice).value_or(0);
            part = part > ours ? part - ours : 0;
        }
        system.memory += part;
    }
    if (any)
        rows.push_back(system);
    // When no top-level cgroup was read, charged_ is reset and no system row is added.
    charged_ = any ? charged : ChargedMemory{};
}

std::vector<ApplicationUsage> ApplicationList::readProcesses()
{
    const int32_t now = platform::milliseconds();
    // Replaces known_ at the end, so processes that were not listed this time drop out of the
    // cache.
    QHash<int, KnownProcess> keptNow; // the processes of this read only: the ended ones go
    keptNow.reserve(known_.size());
    std::vector<ApplicationUsage> rows;
    std::vector<QByteArray> keys; // each row's
    QHash<QByteArray, size_t> rowOfKey;
    for (const int pid : listPids(proc_)) {
        // Null for kernel threads, ended processes and unreadable ones.
        const KnownProcess* process = currentProcess(pid, now, keptNow);
        if (!process)
            continue;
        const auto known = rowOfKey.constFind(process->rowKey);
        const bool first = known == rowOfKey.constEnd();
        if (first) {
            rowOfKey.insert(process->rowKey, rows.size());
            rows.push_back(programRow(*process));
            keys.push_back(process->rowKey);
        }
        ApplicationUsage& row = rows[first ? rows.size() - 1 : *known];
        addToRow(row, process->measure, first);
        row.pids.push_back(pid);
    }
    // A program whose processes came or went shares its pages out anew among them:
    // the ones kept from before are read again, and the row summed anew.
    QHash<QByteArray, qsizetype> rowSizes;
    rowSizes.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        ApplicationUsage& row = rows[i];
        const qsizetype size = qsizetype(row.pids.size());
        rowSizes.insert(keys[i], size);
        // A row whose process count is unchanged keeps its sums. So does a new row, since a
        // missing key yields the current size.
        if (rowSizes_.value(keys[i], size) == size)
            continue;
        // Proportional sizes split shared pages among sharers, so when a sharer comes or goes, the
        // earlier readings are stale. Those processes are measured again, and the row is summed
        // from scratch.
        row.memory = 0;
        bool first = true;
        for (const int pid : row.pids) {
            // Every pid of a row was inserted into keptNow by currentProcess().
            KnownProcess& process = keptNow[pid];
            if (!process.readThisTime) {
                process.measure = measure(pid, process.own);
                process.readAtMs = now;
            }
            addToRow(row, process.measure, first);
            first = false;
        }
    }
    known_ = std::move(keptNow);
    rowSizes_ = std::move(rowSizes);
    // PSS holds no kernel memory; its file part is page cache and shared memory mapped.
    ChargedMemory charged{0, 0, 0, 0};
    for (const ApplicationUsage& row : rows)
        addOptional(charged.file, row.file.value_or(0), false);
    charged_ = charged;
    return rows;
}

ApplicationUsage ApplicationList::programRow(const KnownProcess& process)
{
    ApplicationUsage row;
    row.kind = ApplicationUsage::Kind::Program;
    const QByteArray& executable = process.executable;
    const QString fileName = QFile::decodeName(executable.mid(executable.lastIndexOf('/') + 1));
    // Own and other users' copies of one program get separate ids. Rows are keyed by full path, so
    // same-named programs in different folders share an id.
    row.id = process.own ? fileName : fileName + QStringLiteral("@others");
    row.name = fileName;
    const qsizetype slash = executable.lastIndexOf('/');
    row.folder = slash > 0    ? QFile::decodeName(executable.left(slash))
                 : slash == 0 ? QStringLiteral("/")
                              : QString();
    row.otherUsers = !process.own;
    return row;
}

void ApplicationList::addToRow(ApplicationUsage& row, const ProcessMeasure& measure, bool first)
{
    // memory is always added; the optional parts follow addOptional()'s rule.
    row.memory += measure.memory;
    addOptional(row.anon, measure.anon, first);
    addOptional(row.file, measure.file, first);
    addOptional(row.swap, measure.swap, first);
}

ApplicationList::KnownProcess* ApplicationList::currentProcess(int pid, int32_t now,
                                                               QHash<int, KnownProcess>& kept) const
{
    QByteArray text;
    const ProcessStat stat = ProcessStat::parse(
        platform::readKernelFile(procPath(pid, "stat"), text, 64 * 1024, true) ? text : QByteArray());
    // Only a readable stat with zero resident pages is skipped here; an unreadable stat still gets
    // a fresh read.
    if (stat.valid && stat.residentPages == 0)
        return nullptr; // a kernel thread, a process that is ending, or one wholly in swap
    if (const KnownProcess* known = keptProcess(pid, stat, now)) {
        // A copy of the cached entry goes into kept; readThisTime false marks its measure as taken
        // at an earlier read.
        KnownProcess& process = *kept.insert(pid, *known);
        process.readThisTime = false;
        return &process;
    }
    KnownProcess process;
    process.stat = stat;
    process.readAtMs = now;
    process.readThisTime = true;
    if (!readProcess(pid, process))
        return nullptr;
    return &*kept.insert(pid, std::move(process));
}

const ApplicationList::KnownProcess* ApplicationList::keptProcess(int pid, const ProcessStat& stat, int32_t now) const
{
    const auto found = known_.constFind(pid);
    // Without a readable stat, or with no cached entry, the process is read anew.
    if (!stat.valid || found == known_.constEnd())
        return nullptr;
    const ProcessStat& before = found->stat;
    // A changed start time, resident page count or name means another process or changed memory.
    if (before.startTime != stat.startTime || before.residentPages != stat.residentPages || before.name != stat.name)
        return nullptr;
    // Unsigned subtraction keeps the age right when the millisecond counter wraps: read at
    // 2147483600 and now at -2147483596 gives 100. A negative age rejects the entry.
    const auto age = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(found->readAtMs));
    return age >= 0 && age < kKeptMs ? &*found : nullptr;
}

bool ApplicationList::readProcess(int pid, KnownProcess& process) const
{
    const QByteArray folder = proc_ + '/' + QByteArray::number(pid);
    struct stat info {};
    // The folder's owner decides whether the process counts as the user's own.
    if (::stat(folder.constData(), &info) != 0)
        return false; // ended
    process.own = info.st_uid == uid_;
    // The executable, or the process's name where its link cannot be read.
    char link[4096];
    QByteArray text;
    // readlink does not end the text with a NUL, so its length bounds the copy.
    const ssize_t length = ::readlink((folder + "/exe").constData(), link, sizeof link - 1);
    if (length > 0) {
        process.executable = QByteArray(link, length);
        if (process.executable.endsWith(" (deleted)"))
            process.executable.chop(10);
    } else if (platform::readKernelFile(folder + "/comm", text, 256) && !text.trimmed().isEmpty()) {
        process.executable = text.trimmed();
    } else {
        return false;
    }
    // The suffix keeps own and other users' processes of one executable apart.
    process.rowKey = process.own ? process.executable : process.executable + "\n@others";
    process.measure = measure(pid, process.own);
    return process.measure.memory > 0; // zero: ended, or a kernel thread
}

ApplicationList::ProcessMeasure ApplicationList::measure(int pid, bool own) const
{
    ProcessMeasure measure;
    QByteArray text;
    // Own processes use smaps_rollup's proportional sizes when it reads and has a Pss line.
    if (own && platform::readKernelFile(procPath(pid, "smaps_rollup"), text, 64 * 1024, true)) {
        const ProportionalSizes sizes = ProportionalSizes::parse(text);
        if (sizes.valid) {
            measure.memory = sizes.pss;
            measure.anon = sizes.anon;
            measure.file = sizes.file;
            measure.swap = sizes.swap;
            return measure;
        }
    }
    // Another user's process, or one whose smaps_rollup cannot be read: statm's
    // resident and shared (file-backed and shared memory) pages.
    measure.byRss = true;
    // On any failure below, memory stays 0 with byRss set, so readProcess() drops the process.
    if (!platform::readKernelFile(procPath(pid, "statm"), text, 64 * 1024, true))
        return measure;
    const QList<QByteArray> fields = text.trimmed().split(' ');
    if (fields.size() < 3)
        return measure;
    bool okResident = false;
    bool okShared = false;
    // statm's second and third fields are resident and shared pages.
    const uint64_t resident = fields[1].toULongLong(&okResident) * uint64_t(pageSize());
    const uint64_t shared = fields[2].toULongLong(&okShared) * uint64_t(pageSize());
    if (!okResident || !okShared)
        return measure;
    measure.memory = resident;
    measure.file = std::min(shared, resident);
    // Resident 1000 pages with 300 shared, at 4096 bytes, give 4096000 bytes, file 1228800 and
    // anon 2867200. The min keeps anon from going below zero.
    measure.anon = resident - *measure.file;
    return measure;
}

std::vector<int> ApplicationList::pidsOf(const ApplicationUsage& application) const
{
    const bool session = application.kind == ApplicationUsage::Kind::Session;
    const bool system = application.kind == ApplicationUsage::Kind::System;
    // Application and program rows carry their pids from read(); so does every row when no slice
    // was found.
    if (appSlice_.isEmpty() || (!session && !system))
        return application.pids;
    std::vector<int> pids;
    const QString userSlice = this->userSlice();
    if (session) {
        // The session is the user slice without the application slice below it.
        collectPids(userSlice, kMaxCgroupDepth, pids, appSlice_);
    } else {
        // The top-level cgroups, as the row's memory counts them; the root's own
        // processes are the kernel's threads.
        for (const QString& name : platform::childCgroups(unifiedRoot_))
            collectPids(unifiedRoot_ + QLatin1Char('/') + name, kMaxCgroupDepth - 1, pids, userSlice);
    }
    // System pids start one level below the root, so they go one level less deep, and the user's
    // slice is left out.
    return pids;
}

std::vector<ProcessUsage> ApplicationList::processesOf(const ApplicationUsage& application)
{
    // Processes grouped by executable were all read by the last read(); the processes
    // of units, the session and the system are read here, and kept until the next call.
    const bool listedByRead = source_ == Source::Processes;
    const int32_t now = platform::milliseconds();
    QHash<int, KnownProcess> keptNow;
    std::vector<ProcessUsage> processes;
    for (const int pid : pidsOf(application)) {
        KnownProcess* process = nullptr;
        if (listedByRead) {
            const auto found = known_.find(pid);
            // A pid no longer in known_ ended after the read and is skipped.
            process = found == known_.end() ? nullptr : &*found;
        } else {
            process = currentProcess(pid, now, keptNow);
        }
        if (!process)
            continue; // ended
        if (process->commandLine.isEmpty())
            process->commandLine = commandLineOf(procPath(pid, "cmdline"), procPath(pid, "comm"));
        if (process->commandLine.isEmpty())
            continue; // ended
        processes.push_back(ProcessUsage{pid, process->commandLine, process->measure.memory, process->measure.byRss});
    }
    // Replaces the cache with this row's processes, dropping the rest.
    if (!listedByRead)
        known_ = std::move(keptNow);
    std::sort(processes.begin(), processes.end(), [](const ProcessUsage& a, const ProcessUsage& b) {
        // Most memory first; ties go by pid, so the order is stable.
        return a.memory != b.memory ? a.memory > b.memory : a.pid < b.pid;
    });
    return processes;
}

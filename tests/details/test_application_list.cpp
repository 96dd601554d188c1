/*
 * Tests the per-application memory list over a FakeProcTree. When the process's cgroup line names
 * a v1 memory hierarchy, rows come from /proc grouped by executable: the user's processes are
 * measured by PSS from smaps_rollup, and other users' by statm RSS under an "@others" id. On
 * cgroup v2, with a memory controller and a user manager's app.slice, there is one row per app id,
 * plus session and system rows. Each test builds the tree first, then calls read() on a list made
 * by listOf; processesOf later expands a row into its processes. Repeated reads show when a kept
 * PSS figure is reused. ApplicationHistory and TopCommand are tested on hand-built rows and
 * figures, and finally on a fake machine.
 */
#include "support/InLanguage.h"
#include "FakeProcTree.h"

#include <core/applications/ApplicationHistory.h>
#include <core/applications/ApplicationList.h>
#include <details/TopCommand.h>

#include <support/ManualClock.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {
using namespace details_test;

// Returns a pointer into rows, valid only while that vector lives, or null when no row has the id.
const ApplicationUsage* rowOf(const std::vector<ApplicationUsage>& rows, const QString& id)
{
    for (const ApplicationUsage& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// The list is read as user kUser. Desktop entries are looked up in the given folders in order and
// in the given language; no folders means no entries.
ApplicationList listOf(const FakeProcTree& tree, QStringList dataFolders = {}, const QString& language = "en")
{
    return ApplicationList(tree.root(), kUser, DesktopEntries(std::move(dataFolders), language));
}

// A cgroup-v1 machine (as the test machines are): only /proc counts.
void cgroupV1(FakeProcTree& tree)
{
    tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/user.slice\n0::/user.slice/user-4242.slice\n");
}

TEST(ApplicationListByProcess, GroupsByExecutableCountingSharedPagesOnce)
{
    FakeProcTree tree;
    cgroupV1(tree);
    // statm and the RSS figures count pages, so the expected bytes use this machine's page size.
    const long page = ::sysconf(_SC_PAGESIZE);
    // A browser of the user's: a parent and three children sharing 64 MB; each one's
    // PSS holds its share of it, so the sum is what the family holds.
    tree.process(100, kUser, "/usr/lib/firefox/firefox", 16 * 1024 + 40 * 1024, 30000, 0, 50 * 1024, 8);
    // Parent: PSS 56 MB (16 + 40), anonymous 50 MB, swap 8 kB. Each child: 17 MB, of which 1 MB is
    // anonymous.
    for (int pid : {101, 102, 103})
        tree.process(pid, kUser, "/usr/lib/firefox/firefox", 16 * 1024 + 1024, 20000, 0, 1024);
    // An editor whose executable was replaced while it runs.
    tree.process(200, kUser, "/usr/bin/gedit (deleted)", 30 * 1024, 9000);
    // Another user's processes: RSS from statm, whatever their smaps would say.
    tree.process(300, kOther, "/usr/bin/firefox-other", -1, 1000, 250);
    // Two processes of another user, each with 1000 resident pages of which 250 are shared.
    tree.process(301, kOther, "/usr/bin/firefox-other", -1, 1000, 250);
    // A process of another user whose exe link cannot be read: its name from comm.
    tree.process(302, kOther, "", -1, 512, 0);
    // A kernel thread: no executable, no memory.
    tree.process(2, 0, "", -1, 0);

    ApplicationList list = listOf(tree);
    const std::vector<ApplicationUsage> rows = list.read();
    EXPECT_EQ(list.source(), ApplicationList::Source::Processes);
    // Four rows: firefox, gedit, and the two "@others" programs. The kernel thread, owned by root
    // with no executable or memory, gives none.
    ASSERT_EQ(rows.size(), 4u);

    // At 107 MB firefox is the largest and comes first; gedit has 30 MB.
    const ApplicationUsage& firefox = rows[0];
    EXPECT_EQ(firefox.id, QStringLiteral("firefox"));
    EXPECT_EQ(firefox.kind, ApplicationUsage::Kind::Program);
    // 56 + 3 × 17 = 107 MB of memory, written as 4 × 16 + 40 + 3. Anonymous is 50 + 3 × 1 = 53 MB,
    // and file memory is whatever is not anonymous.
    EXPECT_EQ(firefox.memory, 4 * 16 * kMB + 40 * kMB + 3 * kMB);
    EXPECT_EQ(firefox.anon, 50 * kMB + 3 * kMB);
    EXPECT_EQ(firefox.file, firefox.memory - *firefox.anon);
    // Swap is counted in bytes: the parent's 8 kB times 1024. The children report none.
    EXPECT_EQ(firefox.swap, 8u * 1024);
    EXPECT_EQ(firefox.pids, (std::vector<int>{100, 101, 102, 103}));
    EXPECT_FALSE(firefox.otherUsers);
    // The row's folder is the executable's directory.
    EXPECT_EQ(firefox.folder, QStringLiteral("/usr/lib/firefox"));

    // The " (deleted)" suffix of the exe link is not part of the id.
    const ApplicationUsage* gedit = rowOf(rows, QStringLiteral("gedit"));
    ASSERT_TRUE(gedit);
    EXPECT_EQ(gedit->memory, 30 * kMB);

    // Other users' processes go into one row whose id has "@others" appended; its name is the
    // plain program name.
    const ApplicationUsage* others = rowOf(rows, QStringLiteral("firefox-other@others"));
    ASSERT_TRUE(others);
    EXPECT_TRUE(others->otherUsers);
    EXPECT_EQ(others->name, QStringLiteral("firefox-other"));
    // Both processes' RSS is summed: 2 × 1000 pages. The shared pages count as file memory and the
    // remaining 750 per process as anonymous.
    EXPECT_EQ(others->memory, 2 * 1000 * uint64_t(page));
    EXPECT_EQ(others->file, 2 * 250 * uint64_t(page));
    EXPECT_EQ(others->anon, 2 * 750 * uint64_t(page));
    EXPECT_FALSE(others->swap) << "another user's swap cannot be read";

    // With no readable exe link the name comes from comm, which the fake tree writes as "kworker"
    // for an empty exe.
    const ApplicationUsage* unnamed = rowOf(rows, QStringLiteral("kworker@others"));
    ASSERT_TRUE(unnamed) << "named after its comm";
    EXPECT_EQ(unnamed->memory, 512 * uint64_t(page));

    // Its processes: pid, command line, PSS, largest first.
    const std::vector<ProcessUsage> processes = list.processesOf(firefox);
    // Largest first: pid 100 at 56 MB. The NUL-separated cmdline is shown with spaces.
    ASSERT_EQ(processes.size(), 4u);
    EXPECT_EQ(processes[0].pid, 100);
    EXPECT_EQ(processes[0].memory, 56 * kMB);
    EXPECT_EQ(processes[0].commandLine, QStringLiteral("/usr/lib/firefox/firefox --pid 100"));
    EXPECT_FALSE(processes[0].measuredByRss);
    const std::vector<ProcessUsage> theirs = list.processesOf(*others);
    ASSERT_EQ(theirs.size(), 2u);
    // Another user's processes are marked as measured by RSS, since their smaps cannot be read.
    EXPECT_TRUE(theirs[0].measuredByRss);
}

TEST(ApplicationListByProcess, SkipsProcessesThatEndWhileTheyAreRead)
{
    FakeProcTree tree;
    cgroupV1(tree);
    tree.process(10, kUser, "/usr/bin/stays", 1024, 300);
    // Listed, then gone: a folder left with nothing in it, one whose memory files
    // went before its link, and a name that is no process.
    QDir(tree.root()).mkpath(QStringLiteral("proc/11"));
    // This process has no smaps_rollup, and its statm is removed, so there is nothing to measure
    // and it is dropped.
    tree.process(12, kUser, "/usr/bin/ending", -1, 0);
    QFile::remove(tree.path(QStringLiteral("proc/12/statm")));
    // Neither "self" nor "0x13" is a decimal pid, so neither is taken for a process.
    QDir(tree.root()).mkpath(QStringLiteral("proc/self"));
    QDir(tree.root()).mkpath(QStringLiteral("proc/0x13"));
    // A process of the user's whose smaps_rollup cannot be read is measured by RSS.
    tree.process(14, kUser, "/usr/bin/guarded", -1, 256);

    ApplicationList list = listOf(tree);
    std::vector<ApplicationUsage> rows = list.read();
    // Only pid 14, measured by RSS, and pid 10 remain.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, QStringLiteral("guarded"));
    // Without smaps_rollup the swap stays unknown rather than zero.
    EXPECT_FALSE(rows[0].swap);
    EXPECT_EQ(rows[1].id, QStringLiteral("stays"));

    // A process listed in a row that has ended since is left out of its processes.
    ApplicationUsage stale = rows[1];
    // Pid 99 has no folder in /proc, so only pid 10 is listed.
    stale.pids.push_back(99);
    EXPECT_EQ(list.processesOf(stale).size(), 1u);

    // No /proc at all: nothing, without a word.
    FakeProcTree empty;
    // A tree with no proc folder reads as an empty list, with no error.
    EXPECT_TRUE(listOf(empty).read().empty());
}

// The window reads the list once a second: a process's PSS is read again only when
// its resident size or its start time changed, a process of its program started or
// ended, or 30 s after it was read.
TEST(ApplicationListByProcess, ReadsAProcessesPssAgainWhenItsResidentSizeChanges)
{
    // clock.now counts milliseconds; the steps below add 29 900 and then 100 to reach 30 s.
    ManualClock clock;
    FakeProcTree tree;
    cgroupV1(tree);
    tree.process(100, kUser, "/usr/bin/editor", 40 * 1024, 10000);
    tree.process(200, kUser, "/usr/bin/shell", 4 * 1024, 1000);
    QFile::remove(tree.path(QStringLiteral("proc/200/stat"))); // no start time: never kept
    // Rewrites only smaps_rollup. Unless stat changes too, the list may keep the PSS it read
    // before.
    const auto setPss = [&](int pid, long kb) {
        tree.write(QStringLiteral("proc/%1/smaps_rollup").arg(pid),
                   "Pss: " + QByteArray::number(qlonglong(kb)) + " kB\nPss_Anon: " + QByteArray::number(qlonglong(kb))
                       + " kB\n");
    };
    // Keeps the start time at 1000 + pid and changes only the resident pages.
    const auto setResident = [&](int pid, long pages) { tree.stat(pid, 1000 + pid, pages); };
    ApplicationList list = listOf(tree);
    // Each call reads the whole list, as the window does each second. A missing row gives 0, and
    // the figure is whole MB.
    const auto memoryOf = [&](const QString& id) {
        const std::vector<ApplicationUsage> rows = list.read();
        const ApplicationUsage* row = rowOf(rows, id);
        return row ? row->memory / kMB : 0;
    };
    ASSERT_EQ(memoryOf(QStringLiteral("editor")), 40u);

    // The steps share one list and one tree in order, so each expectation depends on the steps
    // before it. Step 5 expects 60 = 55 + 5 MB of two editors. Step 7 keeps step 2's 12000 pages
    // and changes only the start time.
    struct Step {
        const char* what;
        std::function<void()> change;
        uint64_t editorMB;
    } steps[] = {
        {"same resident size: the PSS read before", [&] { setPss(100, 50 * 1024); }, 40},
        {"resident size changed: read again", [&] { setResident(100, 12000); }, 50},
        {"29.9 s later, unchanged: kept",
         [&] {
             setPss(100, 60 * 1024);
             // Together with the next step this makes 30 s since step 2, when the PSS was last
             // read.
             clock.now += 29'900;
         },
         50},
        {"30 s after it was read: read again", [&] { clock.now += 100; }, 60},
        {"a second editor starts: the first one's PSS is read again with it",
         [&] {
             setPss(100, 55 * 1024);
             // The new process joins the editor row, and the first editor's changed PSS is read
             // along with it.
             tree.process(101, kUser, "/usr/bin/editor", 5 * 1024, 500);
         },
         60},
        {"the second one ends: the first one's PSS is read again",
         [&] {
             setPss(100, 58 * 1024);
             QDir(tree.path(QStringLiteral("proc/101"))).removeRecursively();
         },
         58},
        {"its pid taken by a new process of the same size",
         [&] {
             setPss(100, 20 * 1024);
             // The same size as before but a new start time: taken for a new process, so its 20 MB
             // is read.
             tree.stat(100, 99999, 12000);
         },
         20},
        {"it ran another program: same pid, start time and size, another name",
         [&] {
             QFile::remove(tree.path(QStringLiteral("proc/100/exe")));
             // Replaces the exe symlink so that the process now belongs to viewer.
             QFile::link(QStringLiteral("/usr/bin/viewer"), tree.path(QStringLiteral("proc/100/exe")));
             // With the exe and stat name both now viewer, the editor row is gone and memoryOf
             // gives 0.
             tree.stat(100, 99999, 12000, "viewer");
         },
         0},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(memoryOf(QStringLiteral("editor")), step.editorMB) << step.what;
    }

    // Without a start time to tell it from a new process, it is read every time.
    setPss(200, 8 * 1024);
    // Pid 200 has no stat file, so its new 8 MB shows at once, with no waiting for a change or for
    // 30 s.
    EXPECT_EQ(memoryOf(QStringLiteral("shell")), 8u);
    // The process list of the window's selected row shows the same figure as its row.
    setPss(100, 30 * 1024);
    // Nothing about pid 100 changed since step 8 and 30 s have not passed, so its row keeps 20 MB,
    // not the 30 MB now in the file. The process list shows the same kept figure.
    std::vector<ApplicationUsage> rows = list.read();
    ASSERT_TRUE(rowOf(rows, QStringLiteral("viewer")));
    ASSERT_EQ(rowOf(rows, QStringLiteral("viewer"))->memory, 20 * kMB);
    const std::vector<ProcessUsage> processes = list.processesOf(*rowOf(rows, QStringLiteral("viewer")));
    ASSERT_EQ(processes.size(), 1u);
    EXPECT_EQ(processes[0].memory, 20 * kMB);
}

TEST(ApplicationListByProcess, ReadsTenThousandProcesses)
{
    FakeProcTree tree;
    cgroupV1(tree);
    // Pid parity matches the parity of pid % 50, so each of the 50 worker names belongs to one
    // owner only. That gives 25 user rows and 25 "@others" rows, 200 processes each.
    for (int pid = 1000; pid < 11000; ++pid)
        tree.process(pid, pid % 2 ? kUser : kOther, "/usr/bin/worker" + QByteArray::number(pid % 50), 100, 100);
    const std::vector<ApplicationUsage> rows = listOf(tree).read();
    ASSERT_EQ(rows.size(), 50u);
    size_t processes = 0;
    for (const ApplicationUsage& row : rows)
        processes += row.pids.size();
    EXPECT_EQ(processes, 10000u);
    // The first row is at least as large as the last.
    EXPECT_GE(rows.front().memory, rows.back().memory);
}

// A cgroup-v2 machine whose user has a user manager.
class CgroupMachine {
public:
    // The process's cgroup lies in the user manager's app.slice, and the memory controller is on.
    // The figures are system 900, init 10, user.slice 2000, the user's slice 1800, the service
    // 1500 and app.slice 1200 MB.
    CgroupMachine()
    {
        tree.write(QStringLiteral("proc/self/cgroup"), "0::/" + service.toUtf8() + "/app.slice/app-kestro.scope\n");
        tree.write(QStringLiteral("sys/fs/cgroup/cgroup.controllers"), "cpuset cpu io memory pids\n");
        tree.cgroup(QStringLiteral("system.slice"), 900 * kMB);
        tree.cgroup(QStringLiteral("init.scope"), 10 * kMB);
        tree.cgroup(QStringLiteral("user.slice"), 2000 * kMB);
        tree.cgroup(QStringLiteral("user.slice/user-4242.slice"), 1800 * kMB);
        tree.cgroup(service, 1500 * kMB);
        tree.cgroup(app(""), 1200 * kMB);
    }
    // Gives app.slice itself for an empty argument, otherwise a cgroup below it.
    QString app(const QString& below) const
    {
        return service + QStringLiteral("/app.slice") + (below.isEmpty() ? QString() : QLatin1Char('/') + below);
    }
    FakeProcTree tree;
    const QString service = QStringLiteral("user.slice/user-4242.slice/user@4242.service");
};

TEST(ApplicationListByUnit, OneRowPerAppIdWithItsUnitsFiguresAndTheRest)
{
    CgroupMachine machine;
    FakeProcTree& tree = machine.tree;
    // The child cgroup "tab" adds its pid 502 to the row, while the row's memory comes from the
    // unit's 600 MB. memory.stat's "kernel" line does not enter the anonymous or file figures.
    tree.cgroup(machine.app("app-gnome-firefox-1234.scope"), 600 * kMB, "anon 400000000\nfile 150000000\nkernel 5\n",
                10 * kMB, {500, 501});
    tree.cgroup(machine.app("app-gnome-firefox-1234.scope/tab"), 0, {}, -1, {502});
    // A second launch of the same application joins its row.
    tree.cgroup(machine.app("app-firefox-99.scope"), 100 * kMB, "anon 50000000\nfile 50000000\n", 0, {600});
    // The expected id turns \x2d into '-' and leaves out the "@8ab1" part and ".service".
    tree.cgroup(machine.app(R"(app-org.gnome.Terminal\x2dpreferences@8ab1.service)"), 300 * kMB, "anon 1\nfile 2\n", -1,
                {700});
    // Units in a slice below app.slice, and one whose memory is not accounted.
    tree.cgroup(machine.app("app-graphical.slice/app-gnome-org.gnome.Calculator-4.scope"), 50 * kMB, {}, -1, {800});
    // A unit folder with no memory files gives no row.
    QDir(tree.root()).mkpath(QStringLiteral("sys/fs/cgroup/") + machine.app("app-ended-5.scope"));
    // Their desktop entries: a localized name and an icon.
    tree.write(QStringLiteral("data/applications/firefox.desktop"),
               "[Desktop Entry]\nType=Application\nName=Firefox Web Browser\nName[es]=Navegador Firefox\n"
               "Icon=firefox\n[Desktop Action new-window]\nName=New Window\n");
    // The earlier data folder's entry has no Name, so the next folder's entry is used.
    tree.write(QStringLiteral("home/applications/firefox.desktop"), "[Desktop Entry]\nNoDisplay=true\n");

    ApplicationList list =
        listOf(tree, {tree.path(QStringLiteral("home")), tree.path(QStringLiteral("data"))}, QStringLiteral("es"));
    const std::vector<ApplicationUsage> rows = list.read();
    EXPECT_EQ(list.source(), ApplicationList::Source::Cgroups);

    QStringList ids;
    for (const ApplicationUsage& row : rows)
        ids << row.id;
    // Largest first: system 1110, firefox 700, session 600, terminal 300, calculator 50 MB.
    EXPECT_EQ(ids,
              (QStringList{"system", "firefox", "session", "org.gnome.Terminal-preferences", "org.gnome.Calculator"}));

    const ApplicationUsage* firefox = rowOf(rows, QStringLiteral("firefox"));
    ASSERT_TRUE(firefox);
    EXPECT_EQ(firefox->kind, ApplicationUsage::Kind::Application);
    EXPECT_EQ(firefox->name, QStringLiteral("Navegador Firefox")) << "a file without a name is passed over";
    EXPECT_EQ(firefox->icon, QStringLiteral("firefox"));
    // Both firefox units are added: 600 + 100 MB. Anonymous is 400000000 + 50000000 bytes, file is
    // 150000000 + 50000000, and swap is 10 MB + 0.
    EXPECT_EQ(firefox->memory, 700 * kMB);
    EXPECT_EQ(firefox->anon, 450000000u);
    EXPECT_EQ(firefox->file, 200000000u);
    EXPECT_EQ(firefox->swap, 10 * kMB);
    EXPECT_EQ(firefox->pids, (std::vector<int>{600, 500, 501, 502}));

    const ApplicationUsage* terminal = rowOf(rows, QStringLiteral("org.gnome.Terminal-preferences"));
    ASSERT_TRUE(terminal);
    // Without a desktop entry the app id is the name.
    EXPECT_EQ(terminal->name, terminal->id) << "no desktop entry: the app id";
    EXPECT_FALSE(terminal->swap) << "no swap accounting";
    EXPECT_FALSE(rowOf(rows, QStringLiteral("org.gnome.Calculator"))->anon) << "no memory.stat";

    // The session: the user's slice less its applications; the system: everything else.
    EXPECT_EQ(rowOf(rows, QStringLiteral("session"))->memory, 600 * kMB);
    EXPECT_EQ(rowOf(rows, QStringLiteral("system"))->memory, 900 * kMB + 10 * kMB + 200 * kMB);

    // Their processes are listed when asked for: the session's from its login session and
    // the user manager's other units, the system's from every other cgroup, another
    // user's applications included; no application's process is in either.
    tree.cgroup(machine.service + QStringLiteral("/session.slice/org.gnome.Shell@wayland.service"), 400 * kMB, {}, -1,
                {900});
    // A login-session scope directly under the user's slice; its pid goes to the session row.
    tree.cgroup(QStringLiteral("user.slice/user-4242.slice/session-2.scope"), 10 * kMB, {}, -1, {901});
    tree.cgroup(QStringLiteral("system.slice/dbus.service"), 5 * kMB, {}, -1, {902});
    // Another user's application unit; it falls to the system row.
    tree.cgroup(QStringLiteral("user.slice/user-4343.slice/user@4343.service/app.slice/app-editor-1.scope"), kMB, {},
                -1, {903});
    for (const int pid : {500, 900, 901})
        tree.process(pid, kUser, "/usr/bin/program" + QByteArray::number(pid), 1024, 256);
    // Other users' processes have no smaps, so they are measured by RSS.
    for (const int pid : {902, 903})
        tree.process(pid, kOther, "/usr/bin/program" + QByteArray::number(pid), -1, 256);
    const auto pidsOf = [&](const std::vector<ProcessUsage>& processes) {
        std::vector<int> pids;
        for (const ProcessUsage& process : processes)
            pids.push_back(process.pid);
        std::sort(pids.begin(), pids.end());
        return pids;
    };
    // The list is read again so that the cgroups added since are seen.
    const std::vector<ApplicationUsage> again = list.read();
    EXPECT_EQ(pidsOf(list.processesOf(*rowOf(again, QStringLiteral("session")))), (std::vector<int>{900, 901}));
    const std::vector<ProcessUsage> system = list.processesOf(*rowOf(again, QStringLiteral("system")));
    EXPECT_EQ(pidsOf(system), (std::vector<int>{902, 903}));
    EXPECT_TRUE(system[0].measuredByRss);
    // The firefox row holds pids 600, 500, 501 and 502, but only 500 has a /proc folder.
    EXPECT_EQ(pidsOf(list.processesOf(*rowOf(again, QStringLiteral("firefox")))), (std::vector<int>{500}))
        << "processes that ended are left out";
}

TEST(ApplicationListByUnit, FallsBackToProcessesWithoutAUserManagerOrMemoryController)
{
    CgroupMachine noMemory;
    // Without the memory controller the units have no figures, so rows come from /proc: one row
    // for pid 5.
    noMemory.tree.write(QStringLiteral("sys/fs/cgroup/cgroup.controllers"), "cpu io pids\n");
    noMemory.tree.process(5, kUser, "/usr/bin/editor", 100, 50);
    ApplicationList list = listOf(noMemory.tree);
    EXPECT_EQ(list.read().size(), 1u);
    EXPECT_EQ(list.source(), ApplicationList::Source::Processes);

    CgroupMachine noManager;
    // Without app.slice there is no user manager's application tree, so the source is processes
    // even though there are no processes.
    QDir(noManager.tree.path(QStringLiteral("sys/fs/cgroup/") + noManager.app(""))).removeRecursively();
    ApplicationList other = listOf(noManager.tree);
    other.read();
    EXPECT_EQ(other.source(), ApplicationList::Source::Processes);
}

TEST(ApplicationHistory, GivesTheChangeOverTenMinutesOnceItKnowsIt)
{
    // One row with the id "browser"; key() of such a row names it in the history.
    const auto rows = [](uint64_t browser) {
        std::vector<ApplicationUsage> list(1);
        list[0].id = QStringLiteral("browser");
        list[0].memory = browser;
        return list;
    };
    ApplicationHistory history;
    const QString browser = rows(0)[0].key();
    const int64_t start = 1'000'000;
    for (int64_t t = start; t <= start + 540; t += 1)
        history.record(t, rows(100 * kMB + uint64_t(t - start) * kMB));
    EXPECT_FALSE(history.change(browser, 800 * kMB, start + 540)) << "nine minutes known";
    history.record(start + 600, rows(700 * kMB));
    // 700 MB now against 100 MB at start gives 600 MB.
    EXPECT_EQ(history.change(browser, 700 * kMB, start + 600), int64_t(600 * kMB));
    // An id missing from the history changes by its whole memory.
    EXPECT_EQ(history.change(QStringLiteral("new"), 5 * kMB, start + 600), int64_t(5 * kMB)) << "started since";
    // A minute on, the snapshot of a minute later is the one 10 minutes old.
    history.record(start + 660, rows(50 * kMB));
    // 50 MB against the 160 MB recorded at start + 60 gives -110 MB.
    EXPECT_EQ(history.change(browser, 50 * kMB, start + 660), int64_t(50 * kMB) - int64_t(160 * kMB));
    // After a long gap (the window closed), there is no snapshot of 10 minutes ago.
    EXPECT_FALSE(history.change(browser, 50 * kMB, start + 5000));
}

TEST(TopCommand, PrintsTheLargestApplicationsAsJsonAndAsATable)
{
    TopCommand::Figures figures;
    figures.memory.total = 8ull << 30;
    figures.memory.available = 5ull << 30;
    figures.apps.resize(3);
    figures.apps[0].id = QStringLiteral("firefox");
    figures.apps[0].name = QStringLiteral("Firefox");
    figures.apps[0].memory = 700 * kMB;
    figures.apps[0].anon = 500 * kMB;
    figures.apps[0].file = 200 * kMB;
    figures.apps[0].pids = {1, 2, 3};
    figures.apps[1].kind = ApplicationUsage::Kind::Session;
    figures.apps[1].id = QStringLiteral("session");
    figures.apps[1].memory = 300 * kMB;
    figures.apps[2].id = QStringLiteral("small");
    figures.apps[2].memory = kMB;

    // Only the 2 largest apps are kept. The pressure status was never set to Known, so it is null.
    QJsonObject json = inLanguage(true, [&] { return TopCommand::json(figures, 2); });
    EXPECT_EQ(json.value("total").toDouble(), double(8ull << 30));
    EXPECT_EQ(json.value("available").toDouble(), double(5ull << 30));
    EXPECT_TRUE(json.value("pressure").isNull());
    const QJsonArray apps = json.value("apps").toArray();
    ASSERT_EQ(apps.size(), 2);
    const QJsonObject first = apps[0].toObject();
    // QJsonObject lists its keys in sorted order.
    EXPECT_EQ(first.keys(), (QStringList{"anon", "change_10min", "file", "id", "memory", "name", "processes", "swap",
                                         "zswap", "zswapped"}));
    EXPECT_EQ(first.value("id").toString(), QStringLiteral("firefox"));
    EXPECT_EQ(first.value("memory").toDouble(), double(700 * kMB));
    EXPECT_EQ(first.value("anon").toDouble(), double(500 * kMB));
    EXPECT_TRUE(first.value("swap").isNull());
    EXPECT_TRUE(first.value("change_10min").isNull());
    // The count is the row's three pids.
    EXPECT_EQ(first.value("processes").toInt(), 3);
    EXPECT_EQ(apps[1].toObject().value("name").toString(), QStringLiteral("Session"));
    EXPECT_TRUE(apps[1].toObject().value("processes").isNull()) << "the session's processes are not counted";
    // No compressed swap: said as null, not as zero; no breakdown read.
    EXPECT_TRUE(json.value("swap").toObject().value("compressed").isNull());
    EXPECT_TRUE(json.value("breakdown").toArray().isEmpty());

    figures.pressure.status = platform::PressureReading::Status::Known;
    figures.pressure.someAvg10 = 1.5;
    // A limit of 10 keeps all 3 apps. The session's name follows the language.
    json = inLanguage(false, [&] { return TopCommand::json(figures, 10); });
    EXPECT_EQ(json.value("pressure").toObject().value("some_avg10").toDouble(), 1.5);
    EXPECT_EQ(json.value("apps").toArray().size(), 3);
    EXPECT_EQ(json.value("apps").toArray()[1].toObject().value("name").toString(), QStringLiteral("Sesión"));

    const QString english = inLanguage(true, [&] { return TopCommand::table(figures, 2); });
    EXPECT_TRUE(english.startsWith(QStringLiteral("Total 8.0 GB, available 5.0 GB\n"))) << english.toStdString();
    // Computed before any swap is set, so there is no swap line.
    EXPECT_EQ(english.count(QLatin1Char('\n')), 4) << "the total, the heading and two rows";

    // zram and zswap: what the compressed swap stands for and what it takes, each kind
    // apart, and the swap line says how much of the swap in use is compressed in RAM.
    figures.memory.swapTotal = 4ull << 30;
    figures.memory.swapFree = 2ull << 30;
    figures.compressed.zram = platform::CompressedFigures{1536 * kMB, 400 * kMB};
    figures.compressed.zswap = platform::CompressedFigures{100 * kMB, 30 * kMB};
    figures.breakdown.total = 8ull << 30;
    figures.breakdown.rows = {{MemoryBreakdown::Part::Applications, 3ull << 30},
                              {MemoryBreakdown::Part::Unattributed, 5ull << 30}};
    json = inLanguage(true, [&] { return TopCommand::json(figures, 1); });
    const QJsonObject swap = json.value("swap").toObject();
    EXPECT_EQ(swap.value("used").toDouble(), double(2ull << 30));
    const QJsonObject compressed = swap.value("compressed").toObject();
    // zram plus zswap: 1536 + 100 = 1636 MB stored, taking 400 + 30 = 430 MB of RAM.
    EXPECT_EQ(compressed.value("stored").toDouble(), double(1636 * kMB));
    EXPECT_EQ(compressed.value("ram").toDouble(), double(430 * kMB));
    EXPECT_EQ(compressed.value("zswap").toObject().value("ram").toDouble(), double(30 * kMB));
    const QJsonArray parts = json.value("breakdown").toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toObject().value("part").toString(), QStringLiteral("unattributed"));
    EXPECT_EQ(parts[1].toObject().value("bytes").toDouble(), double(5ull << 30));
    const QString withSwap = inLanguage(true, [&] { return TopCommand::table(figures, 2); });
    // 1636 MB is shown as 1.6 GB.
    EXPECT_TRUE(withSwap.contains(QStringLiteral("Swap in use 2.0 GB: 1.6 GB of it is compressed in RAM, where it "
                                                 "takes 430 MB (zram, zswap)\n")))
        << withSwap.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("700 MB"))) << english.toStdString();
    const QString spanish = inLanguage(false, [&] { return TopCommand::table(figures, 2); });
    // Spanish writes the decimal point as a comma.
    EXPECT_TRUE(spanish.startsWith(QStringLiteral("Total 8,0 GB, disponible 5,0 GB\n"))) << spanish.toStdString();
    EXPECT_TRUE(spanish.contains(QStringLiteral("Aplicación")));
}

// What --top reads of a machine: its compressed swap where zram is swap, null where
// nothing is compressed, and a breakdown that adds up to the total either way.
TEST(TopCommand, ReadsTheCompressedSwapAndTheBreakdownOfTheMachine)
{
    FakeProcTree tree;
    cgroupV1(tree);
    tree.process(100, kUser, "/usr/bin/browser", 64 * 1024, 100);
    // MemTotal 4194304 kB is 4096 MB. SwapTotal less SwapFree is 512 MB used.
    tree.write(QStringLiteral("proc/meminfo"),
               "MemTotal: 4194304 kB\nMemFree: 1048576 kB\nMemAvailable: 2097152 kB\nBuffers: 1024 kB\n"
               "Cached: 524288 kB\nSwapTotal: 1048576 kB\nSwapFree: 524288 kB\nShmem: 2048 kB\n"
               "SReclaimable: 1000 kB\nSUnreclaim: 1000 kB\nKernelStack: 100 kB\nPageTables: 100 kB\n");
    const auto breakdownSum = [](const QJsonObject& json) {
        double sum = 0;
        for (const QJsonValue& part : json.value("breakdown").toArray())
            sum += part.toObject().value("bytes").toDouble();
        return sum;
    };

    QJsonObject json = TopCommand::json(TopCommand::readMachine(tree.root()), 10);
    EXPECT_TRUE(json.value("swap").toObject().value("compressed").isNull());
    EXPECT_EQ(json.value("swap").toObject().value("used").toDouble(), double(512 * kMB));
    EXPECT_EQ(breakdownSum(json), double(4096 * kMB));
    // Under cgroup v1 no app has a unit, so its zswap is unknown.
    EXPECT_TRUE(json.value("apps").toArray()[0].toObject().value("zswap").isNull()) << "no unit: not known";

    // /dev/zram0 listed in /proc/swaps makes zram count as swap.
    tree.write(QStringLiteral("proc/swaps"), "Filename Type Size Used Priority\n/dev/zram0 partition 1048576 "
                                             "524288 100\n");
    tree.write(QStringLiteral("sys/block/zram0/mm_stat"), "536870912 100000000 120000000 0 0 0 0 0 0\n");
    json = TopCommand::json(TopCommand::readMachine(tree.root()), 10);
    const QJsonObject compressed = json.value("swap").toObject().value("compressed").toObject();
    EXPECT_EQ(compressed.value("stored").toDouble(), 536870912.0);
    // The RAM zram takes is the third field of mm_stat.
    EXPECT_EQ(compressed.value("zram").toObject().value("ram").toDouble(), 120000000.0);
    EXPECT_TRUE(compressed.value("zswap").isNull());
    // With compressed swap known, the breakdown still adds up to the 4096 MB total.
    EXPECT_EQ(breakdownSum(json), double(4096 * kMB));
}

} // namespace

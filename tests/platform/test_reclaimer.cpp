/*
 * Checks Reclaimer, which asks the kernel to reclaim memory from the user's own cgroups by writing
 * byte counts to their memory.reclaim files. Most tests run it over a FakeSystem file tree with a
 * FakeKernel that records each write with its path, text and owner. The fake answers chosen
 * cgroups with error numbers and moves a fake clock and stall counter forward per write. runOn
 * wires the two into a Reclaimer. The tests cover which cgroups are written, the size and order of
 * the steps, and what ends one cgroup or the whole run. They also cover the reason given when
 * nothing can be reclaimed, the parsing of process cgroups and pressure, and the writer's refusal
 * of files not owned by the user or reached through a link.
 */
#include "platform/os/Reclaimer.h"

#include <platform/os/MemoryPressure.h>
#include <support/FakeCgroupTree.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using platform::CgroupReclaim;
using platform::Reclaimer;
using platform::ReclaimLimits;
using platform::ReclaimReport;
using platform::ReclaimUnavailable;

namespace {

using support::FakeKernel;
using support::FakeSystem;
using support::kUser;
using support::kUserService;
using support::MB;

// The Reclaimer reads the fake tree under system.root(), works for kUser, writes through the fake
// kernel and tells time from kernel.now, so a write moves its clock.
ReclaimReport runOn(FakeSystem& system, FakeKernel& kernel, ReclaimLimits limits = {})
{
    Reclaimer reclaimer(
        system.root(), kUser, kernel, [&kernel] { return kernel.now; }, limits);
    return reclaimer.run();
}

// Returns the report's entry for a path relative to the user manager's cgroup, or nullptr when the
// run left it out.
const CgroupReclaim* find(const ReclaimReport& report, const char* path)
{
    for (const CgroupReclaim& cgroup : report.cgroups)
        if (cgroup.path == QLatin1String(path))
            return &cgroup;
    return nullptr;
}

} // namespace

TEST(Reclaimer, WritesOnlyToTheTopmostCgroupsTheUserOwns)
{
    FakeSystem system;
    // userCgroup makes a cgroup under the user manager, owned by kUser, holding the given amount.
    system.userCgroup(QStringLiteral("app.slice"), 40 * MB);
    system.userCgroup(QStringLiteral("app.slice/app-editor.scope"), 40 * MB); // reached through app.slice
    system.userCgroup(QStringLiteral("session.slice"), 20 * MB);
    // Not the user's: a root-owned folder, and an owned folder whose memory.reclaim is root's.
    system.cgroup(kUserService + QStringLiteral("/root.slice"), getuid(), 50 * MB);
    // The last argument gives memory.reclaim a different owner from the folder, so this cgroup is
    // not the user's.
    system.cgroup(kUserService + QStringLiteral("/init.scope"), kUser, 50 * MB, getuid());
    // An owned cgroup under a root-owned one is the user's all the same.
    system.cgroup(kUserService + QStringLiteral("/root.slice/mine.scope"), kUser, 10 * MB);
    // A link to a cgroup elsewhere is never followed.
    QFile::link(system.cgroupFile(QStringLiteral("user.slice"), ""), system.cgroupFile(kUserService, "linked.slice"));

    FakeKernel kernel(system);
    const ReclaimReport report = runOn(system, kernel);

    ASSERT_TRUE(report.ran());
    QStringList written;
    for (const auto& w : kernel.writes) {
        EXPECT_EQ(w.owner, kUser);
        // QFileInfo::path drops the memory.reclaim file name, and the section keeps the cgroup
        // path below the user manager.
        written << QFileInfo(w.path).path().section(QStringLiteral("user@4242.service/"), 1);
    }
    // One cgroup gets several steps, so each name is kept once.
    written.removeDuplicates();
    // app-editor.scope is not written itself because app.slice, above it, is.
    EXPECT_EQ(written, (QStringList{"app.slice", "root.slice/mine.scope", "session.slice"}));
    EXPECT_EQ(system.current(kUserService), 300 * MB);
    EXPECT_EQ(system.current(kUserService + QStringLiteral("/init.scope")), 50 * MB);
    EXPECT_EQ(system.current(kUserService + QStringLiteral("/root.slice")), 50 * MB);
    // 70 MB is app.slice's 40, session.slice's 20 and mine.scope's 10; init.scope and root.slice
    // keep their 50 each.
    EXPECT_EQ(report.freedBytes(), 70 * MB);
}

// Each case: the user's cgroups with what they hold, how the fake kernel answers, and
// what the stage must do.
struct StageCase {
    // name also names the generated test.
    const char* name;
    // Runs after the kernel exists, so it can set the kernel's answers as well as build the tree.
    std::function<void(FakeSystem&, FakeKernel&)> arrange;
    ReclaimLimits limits;
    // cgroup -> the texts written to it, in order
    std::map<QString, QByteArrayList> expectedWrites;
    // Only the cgroups listed here have their end checked.
    std::map<QString, CgroupReclaim::End> expectedEnds;
    ReclaimReport::Stop expectedStop;
};

// A parameterised fixture, so each StageCase runs as a test of its own.
class ReclaimerStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(ReclaimerStage, StepsAndStops)
{
    const StageCase& c = GetParam();
    FakeSystem system;
    FakeKernel kernel(system);
    // The kernel must exist before arrange, which may give it answers per cgroup.
    c.arrange(system, kernel);
    const ReclaimReport report = runOn(system, kernel, c.limits);

    ASSERT_TRUE(report.ran());
    std::map<QString, QByteArrayList> written;
    for (const auto& w : kernel.writes)
        written[QFileInfo(w.path).path().section(QStringLiteral("user@4242.service/"), 1)] << w.text;
    EXPECT_EQ(written, c.expectedWrites);
    for (const auto& [path, end] : c.expectedEnds) {
        const CgroupReclaim* cgroup = find(report, path.toUtf8().constData());
        ASSERT_TRUE(cgroup) << path.toStdString();
        // The enums are cast to int so gtest can print them on failure.
        EXPECT_EQ(static_cast<int>(cgroup->end), static_cast<int>(end)) << path.toStdString();
    }
    EXPECT_EQ(static_cast<int>(report.stop), static_cast<int>(c.expectedStop));
    // The report's figures are the tree's own.
    for (const CgroupReclaim& cgroup : report.cgroups)
        EXPECT_EQ(cgroup.currentAfter, system.current(kUserService + QLatin1Char('/') + cgroup.path));
}

using End = CgroupReclaim::End;
using Stop = ReclaimReport::Stop;
const QString kApp = QStringLiteral("app.slice");
const QString kSession = QStringLiteral("session.slice");
// A request of mb megabytes with swappiness=0 appended; plain below is the same count with no key.
QByteArray cache(uint64_t mb)
{
    return QByteArray::number(static_cast<qulonglong>(mb * MB)) + " swappiness=0";
}
QByteArray plain(uint64_t mb)
{
    return QByteArray::number(static_cast<qulonglong>(mb * MB));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReclaimerStage,
    ::testing::Values(StageCase{"BoundedStepsUpToWhatEachHeld",
                                [](FakeSystem& s, FakeKernel&) {
                                    // Steps are at most 64 MB: app.slice's 150 MB goes as 64 + 64
                                    // + 22, and session.slice's 10 goes in one.
                                    s.userCgroup(kApp, 150 * MB);
                                    s.userCgroup(kSession, 10 * MB);
                                },
                                {},
                                {{kApp, {cache(64), cache(64), cache(22)}}, {kSession, {cache(10)}}},
                                {{kApp, End::Bound}, {kSession, End::Bound}},
                                Stop::Finished},
                      StageCase{"EagainEndsThatCgroupOnly",
                                [](FakeSystem& s, FakeKernel& k) {
                                    s.userCgroup(kApp, 500 * MB);
                                    s.userCgroup(kSession, 10 * MB);
                                    // An answer is keyed by the cgroup folder without its trailing
                                    // slash and gets the number of the write to that cgroup; the
                                    // 2nd write returns EAGAIN, which ends app.slice alone.
                                    k.answers[s.cgroupFile(kUserService + "/app.slice", "").chopped(1)] = [](int n) {
                                        return n == 2 ? EAGAIN : 0;
                                    };
                                },
                                {},
                                {{kApp, {cache(64), cache(64)}}, {kSession, {cache(10)}}},
                                {{kApp, End::Exhausted}, {kSession, End::Bound}},
                                Stop::Finished},
                      StageCase{"RefusalEndsThatCgroupOnly",
                                [](FakeSystem& s, FakeKernel& k) {
                                    s.userCgroup(kApp, 100 * MB);
                                    s.userCgroup(kSession, 10 * MB);
                                    // Every write to app.slice is refused, so after its first step
                                    // that cgroup ends as Refused while session.slice is still
                                    // reclaimed.
                                    k.answers[s.cgroupFile(kUserService + "/app.slice", "").chopped(1)] = [](int) {
                                        return EACCES;
                                    };
                                },
                                {},
                                {{kApp, {cache(64)}}, {kSession, {cache(10)}}},
                                {{kApp, End::Refused}, {kSession, End::Bound}},
                                Stop::Finished},
                      StageCase{"PressurePastTheLimitStopsEverything",
                                [](FakeSystem& s, FakeKernel& k) {
                                    s.userCgroup(kApp, 500 * MB);
                                    s.userCgroup(kSession, 10 * MB);
                                    // Each write moves the clock 100 ms and the stall count 20000
                                    // µs, which is over the default limit, so the run stops after
                                    // its first write and session.slice is never written.
                                    k.msPerWrite = 100;
                                    k.stallPerWrite = 20000; // 20 ms stalled per 100 ms: 20 %
                                },
                                {},
                                {{kApp, {cache(64)}}},
                                {{kApp, End::Stopped}, {kSession, End::Stopped}},
                                Stop::Pressure},
                      StageCase{"PressureUnderTheLimitGoesOn",
                                [](FakeSystem& s, FakeKernel& k) {
                                    s.userCgroup(kApp, 100 * MB);
                                    // 5 % stays under the limit, so app.slice's 100 MB goes as 64
                                    // + 36.
                                    k.msPerWrite = 100;
                                    k.stallPerWrite = 5000; // 5 %
                                },
                                {},
                                {{kApp, {cache(64), cache(36)}}},
                                {{kApp, End::Bound}},
                                Stop::Finished},
                      StageCase{"TimeLimitStopsEverything",
                                [](FakeSystem& s, FakeKernel& k) {
                                    // Three steps start within the default time limit; the next
                                    // would start at 2100 ms, so session.slice is never reached.
                                    s.userCgroup(kApp, 1000 * MB);
                                    s.userCgroup(kSession, 10 * MB);
                                    k.msPerWrite = 700; // writes start at 0, 700, 1400 ms; 2100 is past 2 s
                                },
                                {},
                                {{kApp, {cache(64), cache(64), cache(64)}}},
                                {{kApp, End::Stopped}, {kSession, End::Stopped}},
                                Stop::TimeLimit},
                      StageCase{"OlderKernelWithoutTheKeyGetsPlainRequests",
                                [](FakeSystem& s, FakeKernel& k) {
                                    s.userCgroup(kApp, 100 * MB);
                                    // The first request, which carries the key, reclaims nothing
                                    // here, so the whole 100 MB is then asked for as plain 64 and
                                    // 36.
                                    k.knowsSwappinessKey = false;
                                },
                                {},
                                {{kApp, {cache(64), plain(64), plain(36)}}},
                                {{kApp, End::Bound}},
                                Stop::Finished},
                      StageCase{"WithSwapAnonymousMemoryComesAfterThePageCache",
                                [](FakeSystem& s, FakeKernel& k) {
                                    // Swap is present (SwapTotal 1000 kB), which opens a second
                                    // pass of plain requests for anonymous memory after every
                                    // cgroup's page cache.
                                    s.write(
                                        QStringLiteral("proc/meminfo"),
                                        "MemFree: 1 kB\nMemAvailable: 2 kB\nSwapTotal: 1000 kB\nSwapFree: 1000 kB\n");
                                    s.userCgroup(kApp, 300 * MB);
                                    s.userCgroup(kSession, 100 * MB);
                                    k.answers[s.cgroupFile(kUserService + "/app.slice", "").chopped(1)] = [](int n) {
                                        return n == 2 ? EAGAIN : 0; // the page cache runs out at the 2nd step
                                    };
                                },
                                {},
                                // app.slice: 64 taken, then EAGAIN (the fake takes half of that step);
                                // session.slice: all of it is cache; then anonymous from app.slice.
                                {{kApp, {cache(64), cache(64), plain(64), plain(64), plain(64), plain(44)}},
                                 {kSession, {cache(64), cache(36)}}},
                                {{kApp, End::Bound}, {kSession, End::Bound}},
                                Stop::Finished}),
    [](const ::testing::TestParamInfo<StageCase>& param) { return std::string(param.param.name); });

// Machines where nothing can be reclaimed: each says why, writes nothing and frees nothing.
TEST(Reclaimer, ReportsWhyNothingCanBeReclaimed)
{
    // Each case builds one machine and names the reason the run must report.
    struct Case {
        const char* name;
        std::function<void(FakeSystem&)> arrange;
        ReclaimUnavailable expected;
    };
    const Case cases[] = {
        {"memory controller on v1 (hybrid)",
         [](FakeSystem& s) { s.write("proc/self/cgroup", "4:memory:/user.slice\n1:cpu:/\n0::/user.slice\n"); },
         ReclaimUnavailable::MemoryNotOnV2},
        {"v2 mounted without the memory controller",
         [](FakeSystem& s) { s.write("sys/fs/cgroup/cgroup.controllers", "cpu io pids\n"); },
         ReclaimUnavailable::MemoryNotOnV2},
        {"no cgroup v2 at all",
         [](FakeSystem& s) {
             // With no cgroup.controllers and only a named v1 hierarchy, there is no v2 tree.
             QFile::remove(s.root() + "/sys/fs/cgroup/cgroup.controllers");
             s.write("proc/self/cgroup", "1:name=systemd:/\n");
         },
         ReclaimUnavailable::MemoryNotOnV2},
        {"no /proc/self/cgroup", [](FakeSystem& s) { QFile::remove(s.root() + "/proc/self/cgroup"); },
         ReclaimUnavailable::NoCgroupInfo},
        {"no user@UID.service",
         [](FakeSystem& s) { QDir(s.root() + "/sys/fs/cgroup/" + kUserService).removeRecursively(); },
         ReclaimUnavailable::NoUserCgroup},
        {"nothing under it is the user's",
         [](FakeSystem& s) { s.cgroup(kUserService + "/app.slice", getuid(), 10 * MB); },
         ReclaimUnavailable::NoOwnedCgroup},
        {"memory not delegated", [](FakeSystem& s) { s.cgroup(kUserService + "/app.slice", kUser, 0, -1, false); },
         ReclaimUnavailable::MemoryNotDelegated},
        {"kernel without memory.reclaim",
         [](FakeSystem& s) {
             s.userCgroup("app.slice", 10 * MB);
             // A user's cgroup with no memory.reclaim file stands for a kernel that lacks it.
             QFile::remove(s.cgroupFile(kUserService + "/app.slice", "memory.reclaim"));
         },
         ReclaimUnavailable::NoMemoryReclaim},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        c.arrange(system);
        FakeKernel kernel(system);
        const ReclaimReport report = runOn(system, kernel);
        EXPECT_EQ(static_cast<int>(report.unavailable), static_cast<int>(c.expected)) << c.name;
        EXPECT_FALSE(report.ran()) << c.name;
        EXPECT_TRUE(kernel.writes.empty()) << c.name;
        EXPECT_EQ(report.freedBytes(), 0u) << c.name;
        // Memory is still measured before and after even when nothing runs.
        EXPECT_TRUE(report.before.valid && report.after.valid) << c.name;
    }
}

TEST(Reclaimer, FindsTheUserManagerFromTheProcessOrWhereSystemdPutsIt)
{
    platform::ProcessCgroups process =
        platform::parseProcessCgroups("0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-kestro.scope\n");
    EXPECT_EQ(platform::userManagerCgroup(process, 1000), "user.slice/user-1000.slice/user@1000.service");
    // From a session scope outside the manager, the path is still built for uid 1000.
    process = platform::parseProcessCgroups("0::/user.slice/user-1000.slice/session-3.scope\n");
    EXPECT_EQ(platform::userManagerCgroup(process, 1000), "user.slice/user-1000.slice/user@1000.service");
    // Another user's manager above us is not ours.
    process = platform::parseProcessCgroups("0::/user.slice/user-7.slice/user@7.service/app.slice\n");
    EXPECT_EQ(platform::userManagerCgroup(process, 1000), "user.slice/user-1000.slice/user@1000.service");
}

TEST(Reclaimer, ReadsPressure)
{
    using platform::PressureReading;
    // someTotalMicros comes from the total field of the "some" line; the "full" line's 9 is not
    // used.
    EXPECT_EQ(PressureReading::parse("some avg10=1.00 avg60=0 avg300=0 total=1234\nfull total=9\n").someTotalMicros,
              1234u);
    // With no "some" line there is no value at all.
    EXPECT_FALSE(PressureReading::parse("full avg10=0 total=9\n").someTotalMicros.has_value());
}

// The kernel writer checks the open file's owner itself and never follows a link.
TEST(Reclaimer, KernelWriterWritesOnlyTheOwnersPlainFile)
{
    QTemporaryDir dir;
    const QByteArray mine = QFile::encodeName(dir.filePath("mine"));
    const QByteArray theirs = QFile::encodeName(dir.filePath("theirs"));
    const QByteArray link = QFile::encodeName(dir.filePath("link"));
    for (const QByteArray& path : {mine, theirs}) {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // mine is given to kUser; theirs keeps the test's own owner.
    ASSERT_EQ(::chown(mine.constData(), kUser, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::symlink(mine.constData(), link.constData()), 0);

    platform::ReclaimWriter& writer = platform::kernelReclaimWriter();
    // write returns 0 on success and an errno value on failure.
    EXPECT_EQ(writer.write(mine, "1048576", kUser), 0);
    EXPECT_EQ(writer.write(theirs, "1048576", kUser), EPERM);
    // The link points at mine, a file kUser owns, yet it is not followed.
    EXPECT_EQ(writer.write(link, "1048576", kUser), ELOOP);
    EXPECT_EQ(writer.write(QFile::encodeName(dir.filePath("missing")), "1", kUser), ENOENT);
    QFile written(QFile::decodeName(mine));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "1048576");
    QFile untouched(QFile::decodeName(theirs));
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    // The refused write left theirs empty.
    EXPECT_TRUE(untouched.readAll().isEmpty());
}

// On the machine the test runs on: a measured reclaim where the kernel lets this user
// reclaim, else a plain reason and nothing written.
TEST(Reclaimer, OnThisKernelDoesWhatItAllows)
{
    // A default-constructed reclaimer works on the real machine, so either branch below may run.
    Reclaimer reclaimer;
    // The plan's reason must be the one the run then reports.
    const Reclaimer::Plan plan = reclaimer.plan();
    const ReclaimReport report = reclaimer.run();
    EXPECT_TRUE(report.before.valid);
    EXPECT_TRUE(report.after.valid);
    EXPECT_EQ(static_cast<int>(report.unavailable), static_cast<int>(plan.unavailable));
    if (plan.unavailable == ReclaimUnavailable::None) {
        EXPECT_TRUE(report.ran());
        // The run reports one entry for each cgroup the plan targeted.
        EXPECT_EQ(report.cgroups.size(), plan.targets.size());
        EXPECT_FALSE(report.cgroups.empty());
    } else {
        EXPECT_TRUE(report.cgroups.empty());
        EXPECT_EQ(report.freedBytes(), 0u);
    }
}

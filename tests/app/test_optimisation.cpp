/*
 * Tests MemoryOptimiser alone through a scripted allocator, then the frmindex window that runs it
 * through opmitiza or Enter on the optimise button. A pass claims memory in pairs, a moveable
 * block and then a fixed one. It stops when the allocator refuses, when a limit worked out from
 * cgroup room and available memory is reached, or at 32768 pairs. It then releases the handles
 * newest pair first, with one callback per pair. ScriptedAllocator logs each call so
 * expectReleasedNewestFirst can rebuild the expected release order. The window tests also cover
 * the busy indicator, resetting the tray icon, requests that arrive during the release, and hiding
 * behind the tray icon.
 */
#include <app/MemoryOptimiser.h>
#include <app/frmindex.h>

#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <tray/modSystray.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <controls/button/ctlButton.h>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// An allocator that refuses the allocations a test names (counted from 1) and
// records every call, so the order of claims and releases can be checked.
class ScriptedAllocator : public platform::Allocator {
public:
    // Every claim must ask for 40000 bytes. onAllocate runs before the refusal decision, so a test
    // can look at the window in the middle of a claim.
    uintptr_t allocate(Kind kind, size_t bytes) override
    {
        ++allocations;
        EXPECT_EQ(bytes, 40000u);
        if (onAllocate)
            onAllocate();
        // With refuseFrom 7 and refuseCount 1, only the 7th call is refused. refuseFrom 0 never
        // refuses.
        const bool refused = refuseFrom > 0 && allocations >= refuseFrom && allocations < refuseFrom + refuseCount;
        // Handles start at 1 and advance only on success, so 0 always marks a refusal.
        const uintptr_t handle = refused ? 0 : nextHandle++;
        log.push_back({true, kind, handle});
        return handle;
    }
    // Release is not given the kind, so Fixed is logged; released() reads only the handle.
    void release(uintptr_t handle) override { log.push_back({false, Kind::Fixed, handle}); }

    struct Call {
        bool allocate;
        Kind kind;
        uintptr_t handle;
        // A defaulted equality lets whole logs be compared, kind and handle included.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> log;
    std::vector<uintptr_t> released() const
    {
        std::vector<uintptr_t> out;
        for (const Call& c : log)
            if (!c.allocate)
                out.push_back(c.handle);
        return out;
    }
    std::vector<uintptr_t> handedOut() const
    {
        std::vector<uintptr_t> out;
        for (const Call& c : log)
            if (c.allocate)
                out.push_back(c.handle);
        return out;
    }
    int refuseFrom = 0;
    int refuseCount = 1;
    int allocations = 0;
    uintptr_t nextHandle = 1;
    std::function<void()> onAllocate;
};

// Every handle is released exactly once, newest pair first, moveable before fixed.
void expectReleasedNewestFirst(const ScriptedAllocator& a)
{
    // Handles [1,2,3,4,5,6] give the expected release order [5,6,3,4,1,2]. Within a pair the
    // moveable handle, handed out first, comes first, and refused 0 handles count like any other.
    const auto out = a.handedOut();
    std::vector<uintptr_t> expected;
    // Counts down over whole pairs; size()/2 rounds down, so an odd last handle would have no
    // expected release.
    for (size_t pair = out.size() / 2; pair-- > 0;) {
        expected.push_back(out[pair * 2]);
        expected.push_back(out[pair * 2 + 1]);
    }
    EXPECT_EQ(a.released(), expected);
}

// The pass on its own, with no window.

TEST(MemoryOptimiser, FirstMoveableRefusedStillMakesTheFixedBlockAndFreesBoth)
{
    ScriptedAllocator allocator;
    // The first claim, a moveable block, is refused.
    allocator.refuseFrom = 1;
    MemoryOptimiser optimiser(allocator, noMemoryLimits());
    const auto result = optimiser.run({});
    EXPECT_EQ(result.pairsClaimed, 1);
    EXPECT_EQ(result.stoppedBy, MemoryOptimiser::StopReason::Refused);
    // The fixed block is still claimed after the refusal. The pass counts as one pair, and both
    // handles, 0 included, are released in claim order.
    ASSERT_EQ(allocator.log.size(), 4u);
    EXPECT_EQ(allocator.log[0], (ScriptedAllocator::Call{true, platform::Allocator::Kind::Moveable, 0}));
    EXPECT_EQ(allocator.log[1], (ScriptedAllocator::Call{true, platform::Allocator::Kind::Fixed, 1}));
    EXPECT_EQ(allocator.released(), (std::vector<uintptr_t>{0, 1}));
}

TEST(MemoryOptimiser, RefusalAtAnyPairEndsThatPassAndReleasesEverythingWithACallbackPerPair)
{
    for (int refusedAllocation : {2, 7, 200}) {
        ScriptedAllocator allocator;
        allocator.refuseFrom = refusedAllocation;
        int callbacks = 0;
        size_t releasedAtLastCallback = 0;
        MemoryOptimiser optimiser(allocator, noMemoryLimits());
        const auto result = optimiser.run([&] {
            ++callbacks;
            releasedAtLastCallback = allocator.released().size();
        });
        // Odd-numbered claims are moveable blocks. A refusal at 7 falls on the moveable block of
        // pair 4, giving (7+1)/2 = 4. A refusal at 2 is pair 1's fixed block, giving 1.
        const int pairs = (refusedAllocation + 1) / 2; // the failing pass is counted
        EXPECT_EQ(result.pairsClaimed, pairs) << refusedAllocation;
        EXPECT_EQ(result.stoppedBy, MemoryOptimiser::StopReason::Refused);
        // Each counted pair made both claims, even the pair that was refused.
        EXPECT_EQ(allocator.allocations, pairs * 2) << refusedAllocation;
        EXPECT_EQ(callbacks, pairs);
        EXPECT_EQ(releasedAtLastCallback, static_cast<size_t>(pairs * 2)); // after the pair, not before
        expectReleasedNewestFirst(allocator);
    }
}

TEST(MemoryOptimiser, AnAllocatorThatNeverRefusesStopsAtTheIndexLimit)
{
    ScriptedAllocator allocator;
    MemoryOptimiser optimiser(allocator, noMemoryLimits());
    const auto result = optimiser.run({});
    // Without refusals or limits, the pass ends at 32768 pairs, which is 65536 claims.
    EXPECT_EQ(result.pairsClaimed, 32768);
    EXPECT_EQ(result.stoppedBy, MemoryOptimiser::StopReason::IndexLimit);
    EXPECT_EQ(allocator.allocations, 32768 * 2);
    expectReleasedNewestFirst(allocator);
}

TEST(MemoryOptimiser, TheClaimStopsBeforeThePairThatWouldComeWithinAMarginOfALimit)
{
    using Reason = MemoryOptimiser::StopReason;
    constexpr uint64_t pair = MemoryOptimiser::kPairCost;
    constexpr uint64_t cgroup = MemoryOptimiser::kCgroupMargin;
    constexpr uint64_t avail = MemoryOptimiser::kAvailableMargin;
    constexpr uint64_t plenty = uint64_t{1} << 40;
    // A missing reading sets no limit, and a pair counts only when all of its cost fits above the
    // margin. Room of margin + 10 pairs + (pair − 1) bytes still gives 10, room equal to the
    // margin gives 0, and the smaller count decides the reason.
    const struct {
        std::optional<uint64_t> cgroupRoom, available;
        int pairs;
        Reason reason;
    } cases[] = {
        {std::nullopt, std::nullopt, 32768, Reason::IndexLimit},
        {plenty, plenty, 32768, Reason::IndexLimit},
        {cgroup + 10 * pair, plenty, 10, Reason::CgroupLimit},
        {cgroup + 10 * pair + pair - 1, std::nullopt, 10, Reason::CgroupLimit},
        {cgroup, plenty, 0, Reason::CgroupLimit},
        {0, plenty, 0, Reason::CgroupLimit},
        {plenty, avail + 3 * pair, 3, Reason::LowMemory},
        {std::nullopt, avail - 1, 0, Reason::LowMemory},
        // the nearer limit decides
        {cgroup + 5 * pair, avail + 4 * pair, 4, Reason::LowMemory},
        {cgroup + 4 * pair, avail + 5 * pair, 4, Reason::CgroupLimit},
    };
    for (const auto& c : cases) {
        // Worked out from the two readings alone; no allocator is involved.
        const auto limit = MemoryOptimiser::pairLimit({c.cgroupRoom, c.available});
        EXPECT_EQ(limit.pairsClaimed, c.pairs) << c.cgroupRoom.value_or(0) << " " << c.available.value_or(0);
        EXPECT_EQ(limit.stoppedBy, c.reason) << c.pairs;
    }
}

// A cgroup v1 tree as the kernel shows it, with room for exactly 7 pairs beyond the
// margin: the pass claims 7 pairs, as if the 8th were refused, and frees them all.
TEST(MemoryOptimiser, ReadsTheLimitOfTheProcesssCgroupWhenTheRunStarts)
{
    QTemporaryDir root;
    auto write = [&](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Two lines: a v1 memory controller entry naming /app and a v2 entry at the root. The limit
    // files below sit under the v1 path.
    write(QStringLiteral("proc/self/cgroup"), "4:memory:/app\n0::/\n");
    const uint64_t usage = 100u << 20;
    // The limit minus the usage is the margin plus 7 pairs plus one byte, so 7 pairs fit and an
    // 8th would not.
    const uint64_t limit = usage + MemoryOptimiser::kCgroupMargin + 7 * MemoryOptimiser::kPairCost + 1;
    write(QStringLiteral("sys/fs/cgroup/memory/app/memory.limit_in_bytes"), QByteArray::number(limit) + "\n");
    write(QStringLiteral("sys/fs/cgroup/memory/app/memory.usage_in_bytes"), QByteArray::number(usage) + "\n");

    ScriptedAllocator allocator;
    // Limits are read under the temporary root instead of the real filesystem root.
    MemoryOptimiser optimiser(allocator, platform::MemoryLimits(root.path()));
    const auto first = optimiser.run({});
    EXPECT_EQ(first.pairsClaimed, 7);
    EXPECT_EQ(first.stoppedBy, MemoryOptimiser::StopReason::CgroupLimit);
    expectReleasedNewestFirst(allocator);

    // The next run reads the cgroup again.
    write(QStringLiteral("sys/fs/cgroup/memory/app/memory.usage_in_bytes"), QByteArray::number(limit) + "\n");
    // Usage raised to the limit leaves no room, so this second run claims nothing; the limits are
    // read again for each run.
    EXPECT_EQ(optimiser.run({}).pairsClaimed, 0);
}

class OptimisationTest : public ::testing::Test {
protected:
    OptimisationTest()
    {
        modSystray::TrayIconData = {};
        // Stopped so no timer tick starts a run of its own during a test.
        window.Timerpbar->stop();
    }

    ScopedEventPump pump;
    RecordingTrayHost tray;
    FakeMemory memory;
    RecordingWebOpener web;
    ScriptedAllocator allocator;
    // noMemoryLimits leaves refusals by the scripted allocator as the only stop before the index
    // limit.
    frmindex window{memory, web, allocator, noMemoryLimits()};
};

TEST_F(OptimisationTest, BusyPictureShowsWhileAllocatingAndIconIsResetAtTheEnd)
{
    bool shownWhileAllocating = true;
    // The 5th claim is refused, so the run makes 3 pairs.
    allocator.refuseFrom = 5;
    // Checked at every claim; one hidden moment turns the flag false.
    allocator.onAllocate = [&] { shownWhileAllocating &= !window.ProcessIndicator->isHidden(); };
    window.setWindowState(Qt::WindowMinimized); // behind the icon
    // Switching to the working picture first makes the reset at the end of the run visible.
    modSystray::ChangeTrayIcon(QIcon(QStringLiteral(":/assets/app/working_icon.png")));
    window.opmitiza();
    EXPECT_TRUE(shownWhileAllocating);
    EXPECT_TRUE(window.ProcessIndicator->isHidden());
    ASSERT_FALSE(tray.requests.isEmpty());
    // The last tray request is a modify that puts the window's own icon back.
    EXPECT_EQ(tray.requests.last().action, modSystray::NIM_MODIFY);
    EXPECT_EQ(tray.shownIcon.cacheKey(), window.windowIcon().cacheKey());
}

// Puts the desktop's own notification-area host in place of the recording one for
// its lifetime.
class DesktopTrayHost {
public:
    // Keeps the host that was in use before, which setTrayHost returns, to restore in the
    // destructor.
    DesktopTrayHost()
        : previous_(platform::setTrayHost(nullptr))
    {
    }
    ~DesktopTrayHost() { platform::setTrayHost(previous_); }
    // Copying is deleted so only one object restores the previous host.
    DesktopTrayHost(const DesktopTrayHost&) = delete;
    DesktopTrayHost& operator=(const DesktopTrayHost&) = delete;
    // Asks platform::trayHost() for the current host on each call.
    platform::TrayHost& host() const { return platform::trayHost(); }

private:
    platform::TrayHost* previous_;
};

// A run ends by setting the icon's picture back, also while the window is shown and
// no icon stands: that must not bring one back. Watched on the desktop's own host,
// after the window was once hidden behind an icon and brought back.
TEST_F(OptimisationTest, ShownWindowLeavesNoIconBehind)
{
    const DesktopTrayHost desktop;
    // Adding and then removing an icon leaves the host as it is after an icon once stood.
    modSystray::AddTrayIcon(&window, window.programIcon(), QStringLiteral("Kestro"));
    ASSERT_TRUE(desktop.host().showsIcon());
    modSystray::RemoveTrayIcon();
    ASSERT_FALSE(desktop.host().showsIcon());
    window.show();

    // The 3rd claim is refused, so the run ends after 2 pairs.
    allocator.refuseFrom = 3;
    window.opmitiza();
    // Setting the picture back at the end of the run, or later, must not bring an icon back while
    // the window is shown.
    EXPECT_FALSE(desktop.host().showsIcon());
    modSystray::ChangeTrayIcon(QIcon(QStringLiteral(":/assets/app/working_icon.png"))); // as a minute's run does
    EXPECT_FALSE(desktop.host().showsIcon());
}

// A click or a minute tick handled in the release phase joins the run under way:
// no second pass is claimed inside the first, and the busy picture stays up until
// the run ends.
TEST_F(OptimisationTest, ARequestDuringTheReleaseJoinsTheRunUnderWay)
{
    allocator.refuseFrom = 7; // pairs 0..3
    int requests = 0;
    bool busyShownAfterRequest = true;
    // The callback runs each time events are pumped during the run, and makes both kinds of
    // request from inside it.
    ScopedEventPump requestPump([&] {
        ++requests;
        window.opmitiza();
        window.cmd_optimizar->keyDown(ctlButton::kEnterKey);
        busyShownAfterRequest &= !window.ProcessIndicator->isHidden();
    });
    window.opmitiza();
    // One pump per released pair; the claim count stays at 8, so neither request started a pass of
    // its own.
    EXPECT_EQ(requests, 4);
    EXPECT_EQ(allocator.allocations, 8);
    expectReleasedNewestFirst(allocator);
    EXPECT_TRUE(busyShownAfterRequest);
    EXPECT_TRUE(window.ProcessIndicator->isHidden());

    // Once it has ended, the next request is a run of its own.
    allocator.refuseFrom = allocator.allocations + 1;
    ScopedEventPump quiet;
    window.opmitiza();
    // The next run's first claim, the 9th, is refused, but its fixed block is still claimed, so
    // the count reaches 10.
    EXPECT_EQ(allocator.allocations, 10);
}

TEST_F(OptimisationTest, ClickAndOpmitizaMakeIdenticalRuns)
{
    allocator.refuseFrom = 9;
    window.opmitiza();
    ScriptedAllocator clicked;
    clicked.refuseFrom = 9;
    frmindex other(memory, web, clicked, noMemoryLimits());
    // Stopped as in the fixture, so only the key press starts a run on this window.
    other.Timerpbar->stop();
    other.cmd_optimizar->keyDown(ctlButton::kEnterKey);
    // Equal logs mean the same kinds, handles and order of claims and releases.
    EXPECT_EQ(clicked.log, allocator.log);
}

class TrayWindowTest : public OptimisationTest {};

TEST_F(TrayWindowTest, MinimisingHidesBehindOneIconAndALeftPressBringsTheWindowBack)
{
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(tray.iconShown);
    // The tip's first seven characters are the program name followed by its terminating zero.
    EXPECT_EQ(modSystray::TrayIconData.szTip.left(7), QStringLiteral("Kestro") + QChar(0));

    // None of these messages brings the window back or removes the icon.
    for (int message : {0x202, 0x203, 0x204, 0x205, 0x206, 0x200}) {
        platform::deliverTrayMessage(&window, message);
        EXPECT_TRUE(window.isHidden()) << message;
        EXPECT_TRUE(tray.iconShown) << message;
    }
    // Only 0x201 restores the window, clears the minimised state and removes the icon.
    platform::deliverTrayMessage(&window, 0x201);
    EXPECT_FALSE(window.isHidden());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(tray.iconShown);
}

TEST_F(TrayWindowTest, WithoutANotificationAreaMinimisingKeepsTheWindowOnTheTaskBar)
{
    // Built with false. The test expects the window to stay minimised on the task bar, with no
    // requests sent to this host.
    RecordingTrayHost noTray(false);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(window.isHidden());
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(noTray.requests.isEmpty());
}

} // namespace

#include <app/frmindex.h>

#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <tray/modSystray.h>

#include <QLabel>
#include <controls/button/ctlButton.h>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// An allocator that refuses the allocations a test names (counted from 1) and
// records every call, so the order of claims and releases can be checked.
class ScriptedAllocator : public platform::Allocator {
public:
    uintptr_t allocate(Kind kind, size_t bytes) override
    {
        ++allocations;
        EXPECT_EQ(bytes, 40000u);
        if (onAllocate)
            onAllocate();
        const bool refused = refuseFrom > 0 && allocations >= refuseFrom && allocations < refuseFrom + refuseCount;
        const uintptr_t handle = refused ? 0 : nextHandle++;
        log.push_back({true, kind, handle});
        return handle;
    }
    void release(uintptr_t handle) override { log.push_back({false, Kind::Fixed, handle}); }

    struct Call {
        bool allocate;
        Kind kind;
        uintptr_t handle;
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

class OptimisationTest : public ::testing::Test {
protected:
    OptimisationTest()
    {
        modSystray::TrayIconData = {};
        window.Timerpbar->stop();
    }

    ScopedEventPump pump;
    RecordingTrayHost tray;
    FakeMemory memory;
    RecordingWebOpener web;
    ScriptedAllocator allocator;
    frmindex window{memory, web, allocator};
};

// Every handle is released exactly once, newest pair first, moveable before fixed.
void expectReleasedNewestFirst(const ScriptedAllocator& a)
{
    const auto out = a.handedOut();
    std::vector<uintptr_t> expected;
    for (size_t pair = out.size() / 2; pair-- > 0;) {
        expected.push_back(out[pair * 2]);
        expected.push_back(out[pair * 2 + 1]);
    }
    EXPECT_EQ(a.released(), expected);
}

TEST_F(OptimisationTest, FirstMoveableRefusedStillMakesTheFixedBlockAndFreesBoth)
{
    allocator.refuseFrom = 1;
    window.opmitiza();
    ASSERT_EQ(allocator.log.size(), 4u);
    EXPECT_EQ(allocator.log[0], (ScriptedAllocator::Call{true, platform::Allocator::Kind::Moveable, 0}));
    EXPECT_EQ(allocator.log[1], (ScriptedAllocator::Call{true, platform::Allocator::Kind::Fixed, 1}));
    EXPECT_EQ(allocator.released(), (std::vector<uintptr_t>{0, 1}));
}

TEST_F(OptimisationTest, RefusalAtAnyPairEndsThatPassAndReleasesEverything)
{
    for (int refusedAllocation : {2, 7, 200}) {
        ScriptedAllocator a;
        a.refuseFrom = refusedAllocation;
        frmindex w(memory, web, a);
        w.Timerpbar->stop();
        w.opmitiza();
        const int pairs = (refusedAllocation + 1) / 2; // the failing pass is counted
        EXPECT_EQ(a.allocations, pairs * 2) << refusedAllocation;
        expectReleasedNewestFirst(a);
    }
}

TEST_F(OptimisationTest, AnAllocatorThatNeverRefusesStopsAtTheIndexLimit)
{
    window.opmitiza();
    EXPECT_EQ(allocator.allocations, 32768 * 2);
    expectReleasedNewestFirst(allocator);
}

TEST_F(OptimisationTest, BusyPictureShowsWhileAllocatingAndIconIsResetAtTheEnd)
{
    bool shownWhileAllocating = true;
    allocator.refuseFrom = 5;
    allocator.onAllocate = [&] { shownWhileAllocating &= !window.ProcessIndicator->isHidden(); };
    window.setWindowState(Qt::WindowMinimized); // behind the icon
    modSystray::ChangeTrayIcon(QIcon(QStringLiteral(":/assets/app/working_icon.png")));
    window.opmitiza();
    EXPECT_TRUE(shownWhileAllocating);
    EXPECT_TRUE(window.ProcessIndicator->isHidden());
    ASSERT_FALSE(tray.requests.isEmpty());
    EXPECT_EQ(tray.requests.last().action, modSystray::NIM_MODIFY);
    EXPECT_EQ(tray.shownIcon.cacheKey(), window.windowIcon().cacheKey());
}

TEST_F(OptimisationTest, ShownWindowLeavesNoIconBehind)
{
    allocator.refuseFrom = 3;
    window.opmitiza();
    EXPECT_FALSE(tray.iconShown);
}

TEST_F(OptimisationTest, ARunStartedDuringTheReleaseCompletesBeforeTheOuterGoesOn)
{
    allocator.refuseFrom = 5; // outer: pairs 0..2 (allocations 1..6, the 5th refused)
    allocator.refuseCount = 1;
    bool nested = false;
    size_t logBeforeNested = 0, logAfterNested = 0;
    ScopedEventPump nestedPump([&] {
        if (nested)
            return;
        nested = true;
        logBeforeNested = allocator.log.size();
        allocator.refuseFrom = allocator.allocations + 3; // inner: two pairs
        window.opmitiza();
        logAfterNested = allocator.log.size();
    });
    window.opmitiza();
    ASSERT_TRUE(nested);
    // The outer run released its newest pair, then the whole nested run ran...
    const auto& log = allocator.log;
    EXPECT_FALSE(log[logBeforeNested - 1].allocate);
    for (size_t i = logBeforeNested; i < logBeforeNested + 4; ++i)
        EXPECT_TRUE(log[i].allocate);
    for (size_t i = logBeforeNested + 4; i < logAfterNested; ++i)
        EXPECT_FALSE(log[i].allocate);
    // ...and then the outer release went on with its older pairs.
    EXPECT_EQ(log.size() - logAfterNested, 4u);
    std::vector<uintptr_t> released = allocator.released();
    std::sort(released.begin(), released.end());
    std::vector<uintptr_t> handed = allocator.handedOut();
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(released, handed);
}

TEST_F(OptimisationTest, ClickAndOpmitizaMakeIdenticalRuns)
{
    allocator.refuseFrom = 9;
    window.opmitiza();
    ScriptedAllocator clicked;
    clicked.refuseFrom = 9;
    frmindex other(memory, web, clicked);
    other.Timerpbar->stop();
    other.cmd_optimizar->keyDown(ctlButton::kEnterKey);
    EXPECT_EQ(clicked.log, allocator.log);
}

class TrayWindowTest : public OptimisationTest {};

TEST_F(TrayWindowTest, MinimisingHidesBehindOneIconAndALeftPressBringsTheWindowBack)
{
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(tray.iconShown);
    EXPECT_EQ(modSystray::TrayIconData.szTip.left(7), QStringLiteral("Kestro") + QChar(0));

    for (int message : {0x202, 0x203, 0x204, 0x205, 0x206, 0x200}) {
        platform::deliverTrayMessage(&window, message);
        EXPECT_TRUE(window.isHidden()) << message;
        EXPECT_TRUE(tray.iconShown) << message;
    }
    platform::deliverTrayMessage(&window, 0x201);
    EXPECT_FALSE(window.isHidden());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(tray.iconShown);
}

TEST_F(TrayWindowTest, WithoutANotificationAreaMinimisingKeepsTheWindowOnTheTaskBar)
{
    RecordingTrayHost noTray(false);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(window.isHidden());
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(noTray.requests.isEmpty());
}

} // namespace

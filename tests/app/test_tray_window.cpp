/*
 * Drives frmindex through its notification-area icon using fakes: FakeMemory supplies the memory
 * figures, RecordingTrayHost records each icon request and the menu source, and CountingAllocator
 * counts optimise runs. The fixture stops Timerpbar, so figures change only when a test calls
 * GetMemoryStatus or Timerpbar_Timer. The tests check the tip's text and language, the menu being
 * built only when first needed, the slow tick while hidden, and the menu's Show and Optimize
 * actions.
 */
#include <app/frmindex.h>

#include "platform/forms/Screen.h"
#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <tray/TrayMenu.h>
#include <tray/modSystray.h>

#include <QAction>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CountingAllocator : public platform::Allocator {
public:
    // Counts only Moveable requests and hands back 0, so no memory is ever really taken.
    uintptr_t allocate(Kind kind, size_t) override
    {
        runs += kind == Kind::Moveable;
        return 0;
    }
    void release(uintptr_t) override {}
    int runs = 0;
};

// The main window behind its notification-area icon, its refreshes driven by the test.
class TrayWindowFiguresTest : public ::testing::Test {
protected:
    TrayWindowFiguresTest()
    {
        // Fixed twips per pixel make sizes the same on every machine. The destructor resets them
        // to 0.
        platform::setTwipsPerPixelForTesting(15, 15);
        // The icon data is static, so it is cleared to keep one test's icon from leaking into the
        // next.
        modSystray::TrayIconData = {};
        window.Timerpbar->stop();
        memory.current = {1ull << 30, 1ull << 29}; // 1028.5 MB, 514.2 MB free
    }
    ~TrayWindowFiguresTest() override { platform::setTwipsPerPixelForTesting(0, 0); }

    void refresh()
    {
        // One hundred calls, because the Spanish part of the first test shows 99 calls send no
        // tray request and the 100th does.
        for (int i = 0; i < 100; ++i)
            window.GetMemoryStatus();
    }
    // The tip is NUL-padded, so only the text before the first NUL is compared.
    QString tip() const { return tray.requests.last().data.szTip.section(QChar(0), 0, 0); }
    QStringList menuTexts()
    {
        TrayMenu* menu = window.trayMenu();
        return {menu->showAction->text(), menu->optimiseAction->text(), menu->quitAction->text()};
    }
    void hideBehindIcon()
    {
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(tray.iconShown);
    }

    ScopedEventPump pump;
    RecordingTrayHost tray;
    FakeMemory memory;
    RecordingWebOpener web;
    CountingAllocator allocator;
    // Declared last, so the fakes it takes by reference are built before it and destroyed after
    // it.
    frmindex window{memory, web, allocator};
};

TEST_F(TrayWindowFiguresTest, TheTipFollowsTheRefreshInTheInterfaceLanguageAndTheMenuItsTexts)
{
    window.english();
    refresh();
    hideBehindIcon();
    EXPECT_EQ(tip(), QStringLiteral("Kestro\nIn use: 514 MB of 1028 MB (50 %)"));
    // The menu is built when the icon first needs it, in the language shown then.
    EXPECT_EQ(window.findChild<TrayMenu*>(), nullptr);
    ASSERT_TRUE(tray.menuSource);
    EXPECT_EQ(tray.menuSource(), window.trayMenu());
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("Show"), QStringLiteral("Optimize"), QStringLiteral("Quit")}));

    window.spanish();
    EXPECT_EQ(menuTexts(),
              (QStringList{QStringLiteral("Mostrar"), QStringLiteral("Optimizar"), QStringLiteral("Salir")}));
    memory.current.availPhys = 1ull << 27; // 128.5 MB free: 87 % in use
    const int before = tray.requests.size();
    for (int i = 0; i < 99; ++i)
        window.GetMemoryStatus();
    EXPECT_EQ(tray.requests.size(), before); // nothing between refreshes
    window.GetMemoryStatus();
    EXPECT_EQ(tip(), QStringLiteral("Kestro\nEn uso: 900 MB de 1028 MB (87 %)"));
}

TEST_F(TrayWindowFiguresTest, HiddenEverySlowTickRefreshesTheTip)
{
    window.english();
    refresh();
    hideBehindIcon();
    // While hidden, the timer runs at one second, and a single tick refreshes the tip without the
    // 100 calls.
    EXPECT_EQ(window.Timerpbar->interval(), 1000);
    memory.current.availPhys = 1ull << 27;
    window.Timerpbar_Timer();
    EXPECT_EQ(tip(), QStringLiteral("Kestro\nIn use: 900 MB of 1028 MB (87 %)"));
}

TEST_F(TrayWindowFiguresTest, TheMenuShowsTheWindowAndOptimisesAsTheButtonDoes)
{
    window.english();
    hideBehindIcon();
    // Optimizing from the menu runs the allocator once while the window stays hidden and the icon
    // stays up.
    window.trayMenu()->optimiseAction->trigger();
    EXPECT_EQ(allocator.runs, 1);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(tray.iconShown);

    // Show restores the window from minimized and takes the icon down.
    window.trayMenu()->showAction->trigger();
    EXPECT_FALSE(window.isHidden());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(tray.iconShown);
}

} // namespace

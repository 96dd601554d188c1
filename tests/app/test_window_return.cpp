#include <app/frmconfig.h>
#include <app/frmindex.h>
#include <tray/modSystray.h>

#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <support/ScopedExecutableFolder.h>

#include <QCoreApplication>
#include <QTimer>
#include <controls/button/ctlButton.h>
#include <gtest/gtest.h>

namespace {

// The ways back to a window: from the icon, from a second start, from a
// minimised settings window; and the web-site button without a browser.
class WindowReturnTest : public ::testing::Test {
protected:
    WindowReturnTest()
    {
        modSystray::TrayIconData = {};
        window.Timerpbar->stop();
        window.Form_Load();
        window.settingsWindow()->timer_optimiza->stop();
    }

    ScopedExecutableFolder programFolder;
    ScopedEventPump pump;
    RecordingTrayHost tray;
    RecordingMessageBox messages;
    FakeMemory memory;
    RecordingWebOpener web;
    frmindex window{memory, web};
};

TEST_F(WindowReturnTest, StartingHiddenLeavesOnlyTheIconAndAShowRequestBringsTheWindowBack)
{
    window.startHidden();
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(tray.iconShown);
    window.restoreWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(tray.iconShown);

    window.setWindowState(Qt::WindowMinimized); // hidden behind the icon again
    ASSERT_TRUE(window.isHidden());
    window.restoreWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(tray.iconShown);
}

TEST_F(WindowReturnTest, WithoutANotificationAreaStartingHiddenShowsTheWindow)
{
    RecordingTrayHost noTray(false);
    window.startHidden();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(noTray.requests.isEmpty());
}

// The settings window blocks the main one while it is open, so it may not
// disappear into a minimised state with nothing left to return to.
TEST_F(WindowReturnTest, AMinimisedSettingsWindowComesBackAndARestoreRaisesItToo)
{
    window.show();
    frmconfig* settings = window.settingsWindow();
    bool minimisedWhileOpen = false;
    bool cameBack = false;
    QTimer::singleShot(0, settings, [&] {
        settings->setWindowState(Qt::WindowMinimized);
        minimisedWhileOpen = bool(settings->windowState() & Qt::WindowMinimized);
        QCoreApplication::processEvents();
        cameBack = !(settings->windowState() & Qt::WindowMinimized) && settings->isVisible();
        // minimised again, with the main window behind its icon: restoring the
        // main window brings the settings window back as well
        settings->setWindowState(Qt::WindowMinimized);
        window.setWindowState(Qt::WindowMinimized);
        window.restoreWindow();
        EXPECT_FALSE(settings->windowState() & Qt::WindowMinimized);
        settings->cmd_aceptar_Click();
    });
    window.cmd_configuracion_Click(); // modal until accepted
    EXPECT_TRUE(minimisedWhileOpen);
    EXPECT_TRUE(cameBack);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowReturnTest, TheWebSiteButtonWithoutABrowserShowsTheAddressToCopy)
{
    window.cmd_acercade->keyDown(ctlButton::kEnterKey);
    EXPECT_TRUE(messages.texts.isEmpty());
    web.browserMissing = true;
    window.cmd_acercade->keyDown(ctlButton::kEnterKey);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("No se pudo abrir ningún navegador web")));
    EXPECT_TRUE(messages.texts[0].contains(frmindex::kProductAddress));
    EXPECT_EQ(web.opened.size(), 2);
}

} // namespace

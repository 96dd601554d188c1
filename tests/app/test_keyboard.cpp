/*
 * Drives the main and settings windows with key and mouse events sent straight to widgets, and
 * checks the Tab order, which keys click, the Escape close and the focus mark. Each test builds a
 * frmindex over fake memory, a recording web opener and an allocator that refuses every claim. The
 * recorders and fakes are fields declared before the window, so they exist first and outlive it.
 * The fixture stops the window's timers around Form_Load so no tick fires while a test pumps
 * events. activate still shows and activates the window, because setting focus needs a live
 * window.
 */
#include <app/frmconfig.h>
#include <app/frmindex.h>

#include "platform/forms/Screen.h"
#include <controls/button/ctlButton.h>
#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <support/ScopedExecutableFolder.h>
#include <tray/modSystray.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers every allocation with handle 0 and ignores releases; handle 0 is also what the
// optimisation tests' allocator returns for a refusal.
class RefusingAllocator : public platform::Allocator {
public:
    uintptr_t allocate(Kind, size_t) override { return 0; }
    void release(uintptr_t) override {}
};

// Sends a press and then a release to the widget, with no window system in between; text carries
// the character for keys such as Space and Return.
void pressKey(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Tab from the focused widget, as many times as asked; the names reached, in order.
QStringList walkTabs(QWidget* window, int presses)
{
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        QWidget* focused = window->focusWidget();
        // Stops early when nothing has focus, so the list can be shorter than the number of
        // presses asked for.
        if (!focused)
            break;
        pressKey(focused, Qt::Key_Tab);
        names << (window->focusWidget() ? window->focusWidget()->objectName() : QStringLiteral("<none>"));
    }
    return names;
}

// Processes pending events after activation, so focus set next lands on a shown, active window.
void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest()
    {
        // A fixed scale keeps twip-based sizes the same on any display; the destructor sets 0, 0
        // back.
        platform::setTwipsPerPixelForTesting(15, 15);
        // Tray state lives in modSystray and is shared by all tests, so it is cleared first.
        modSystray::TrayIconData = {};
        // Timerpbar is stopped before Form_Load and the settings timer after it, so no timer fires
        // while the tests pump events.
        window.Timerpbar->stop();
        window.Form_Load();
        window.settingsWindow()->timer_optimiza->stop();
    }
    ~KeyboardTest() override { platform::setTwipsPerPixelForTesting(0, 0); }

    ScopedExecutableFolder programFolder;
    ScopedEventPump pump;
    RecordingTrayHost tray;
    RecordingMessageBox messages;
    FakeMemory memory;
    RecordingWebOpener web;
    RefusingAllocator allocator;
    // Declared last, so the fakes it takes by reference are built before it and destroyed after
    // it.
    frmindex window{memory, web, allocator};
};

TEST_F(KeyboardTest, TabWalksTheMainWindowsButtonsInReadingOrderAndEnterClicksSpaceDoesNot)
{
    activate(&window);
    // Starting at the settings button, three presses go round all three buttons and return to it.
    window.cmd_configuracion->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(walkTabs(&window, 3), (QStringList{QStringLiteral("cmd_acercade"), QStringLiteral("cmd_optimizar"),
                                                 QStringLiteral("cmd_configuracion")}));

    // A fourth press lands on the about button again, ready for the key checks.
    pressKey(window.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), window.cmd_acercade);
    // Space must not click this button: the web recorder stays empty. Return does, and opens
    // exactly one page.
    pressKey(window.cmd_acercade, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(web.opened.isEmpty());
    pressKey(window.cmd_acercade, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(web.opened.size(), 1);
}

TEST_F(KeyboardTest, TheFocusMarkShowsOnTheScreenOnlyAfterTabAndLeavesTheFaceAlone)
{
    activate(&window);
    ctlButton* button = window.cmd_optimizar;
    // Focus given by mouse shows no mark, so this grab is the baseline.
    window.cmd_acercade->setFocus(Qt::MouseFocusReason);
    // The button's own drawn face, copied now so it can be compared after the mark appears.
    const QImage face = button->surface().image().copy();
    // Both grabs are converted to RGB32 so the pixel comparison does not depend on the grab's
    // format.
    const QImage unfocused = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(button->showsFocusMark());

    // Tab, a keyboard focus change, moves focus to the optimise button, which must now show the
    // mark.
    pressKey(window.cmd_acercade, Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), button);
    EXPECT_TRUE(button->showsFocusMark());
    const QImage focused = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(focused.size(), unfocused.size());
    // The mark runs along a ring three pixels inside the edge; nothing else changes.
    const QRect ring = button->rect().adjusted(3, 3, -3, -3);
    // For a 100 by 30 button the ring is the outline of the rectangle from (3, 3) to (96, 26),
    // because QRect's right and bottom are inclusive.
    int changedOnRing = 0, ringPixels = 0, changedElsewhere = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            // A pixel is on the ring only if it is inside the inset rectangle and on one of its
            // four edges.
            const bool onRing =
                ring.contains(x, y) && (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom());
            const bool changed = focused.pixel(x, y) != unfocused.pixel(x, y);
            ringPixels += onRing;
            changedOnRing += onRing && changed;
            changedElsewhere += !onRing && changed;
        }
    // More than a third of the ring must change, so the mark need not be solid, and no pixel off
    // the ring may change.
    EXPECT_GT(changedOnRing, ringPixels / 3);
    EXPECT_EQ(changedElsewhere, 0);
    // The mark is drawn only onto the screen: the button's surface image is untouched.
    EXPECT_EQ(button->surface().image(), face);

    // A mouse press hands over from the keyboard: the mark goes.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // A right-button press at (5, 5) is enough to hand focus display back to the mouse.
    QCoreApplication::sendEvent(button, &press);
    EXPECT_FALSE(button->showsFocusMark());
    // With the mark gone, the button looks exactly as it did before Tab.
    EXPECT_EQ(button->grab().toImage().convertToFormat(QImage::Format_RGB32), unfocused);
}

TEST_F(KeyboardTest, TheSettingsWindowTabsThroughItsFieldsAndLanguagesAndEscapeClosesWithoutWriting)
{
    // The settings file would go into the test's temporary program folder; its absence at the end
    // shows that nothing was saved.
    const QString config = programFolder.folder.filePath(QStringLiteral("config.ini"));
    QStringList order;
    bool englishByKey = false;
    bool closedByEscape = false;
    // Queued before keyDown below, so it runs once events are processed while the settings window
    // is up. Results go into locals that are read after keyDown returns.
    QTimer::singleShot(0, [&] {
        frmconfig* settings = window.settingsWindow();
        activate(settings);
        settings->check_iniciarconwindows()->setFocus(Qt::OtherFocusReason);
        // Seven presses from the startup box lead back to that box, naming every stop on the way.
        order = walkTabs(settings, 7);
        // The English label has the focus after four presses; Enter chooses it.
        settings->lbl_english()->setFocus(Qt::TabFocusReason);
        // Return on the English label switches the language, which shows in the main settings
        // button's caption.
        pressKey(settings->lbl_english(), Qt::Key_Return, QStringLiteral("\r"));
        englishByKey = window.cmd_configuracion->Caption() == QStringLiteral("Configuration");
        pressKey(settings->focusWidget(), Qt::Key_Escape);
        closedByEscape = !settings->isVisible();
        // Closes the window if Escape did not, so the remaining checks run with it gone.
        if (settings->isVisible())
            settings->close();
    });
    // Enter on the settings button opens the settings window, which runs the queued checks.
    window.cmd_configuracion->keyDown(ctlButton::kEnterKey);

    // The percentage field is skipped while its box is clear.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("check_umbral"), QStringLiteral("check_avisar"), QStringLiteral("txt_min"),
                           QStringLiteral("lbl_spanish"), QStringLiteral("lbl_english"), QStringLiteral("cmd_aceptar"),
                           QStringLiteral("check_iniciarconwindows")}));
    EXPECT_TRUE(englishByKey);
    EXPECT_TRUE(closedByEscape);
    EXPECT_FALSE(QFile::exists(config));         // nothing written
    EXPECT_EQ(window.settingsWindow(), nullptr); // unloaded, as by its close box
}

} // namespace

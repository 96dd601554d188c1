/*
 * Tests the settings window as the main window drives it: reading the settings file at start-up,
 * writing it back on accept, showing the window modally, unloading it on close, running
 * optimisations from minute ticks and from a memory-use threshold, filtering what is typed into
 * the minutes field, keeping the autostart entry, and reporting files that cannot be written. The
 * fixture builds a main window over fake memory, a recording web opener and a run-counting
 * allocator. It points XDG_CONFIG_HOME into the temporary program folder before that window
 * exists. Tests call load() or Form_Load, drive ticks by hand through tick(), and act inside the
 * modal show through showSettings. Messages are caught by the recording message box, so any
 * unexpected report fails the checks on messages.texts.
 */
#include <core/settings/SettingsFile.h>
#include <app/frmconfig.h>
#include <app/frmindex.h>

#include "platform/os/Autostart.h"
#include "platform/forms/Screen.h"
#include <support/FakeMemory.h>
#include <support/ManualClock.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <support/ScopedExecutableFolder.h>
#include <support/Unprivileged.h>
#include <tray/modSystray.h>
#include <controls/button/ctlButton.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Refuses every block, so each optimisation is one pair; counts the runs.
class RunCountingAllocator : public platform::Allocator {
public:
    // Only Moveable requests are counted, so runs is the number of optimisation runs the tests
    // compare against. onRun fires from inside the run, which lets a test act while an
    // optimisation is under way, such as opening and closing the settings window or sampling the
    // tray icon.
    uintptr_t allocate(Kind kind, size_t) override
    {
        if (kind == Kind::Moveable) {
            ++runs;
            if (onRun)
                onRun();
        }
        // Returning 0 refuses every request, so no memory is ever handed out.
        return 0;
    }
    // Nothing was ever handed out, so there is nothing to give back.
    void release(uintptr_t) override {}
    int runs = 0;
    // Tests that must act only once clear this from inside the callback itself, so later runs do
    // not repeat the action.
    std::function<void()> onRun;
};

// The "<missing>" marker keeps a missing file distinct from an empty one. A comparison against
// expected bytes then fails visibly instead of matching by accident.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates an existing file, so each call replaces the whole content. ASSERT_TRUE
// inside a void helper returns only from this helper, not from the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Both captions must be English, the main window's button and the settings window's accept button.
// The settings window must be loaded, because it is dereferenced here.
bool speaksEnglish(frmindex& window)
{
    return window.cmd_configuracion->Caption() == QStringLiteral("Configuration")
           && window.settingsWindow()->cmd_aceptar()->Caption() == QStringLiteral("Ok");
}

// sendEvent delivers synchronously, so the widget has handled both press and release before this
// returns, and no event loop is needed.
void typeKey(QWidget* widget, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

void typeText(QLineEdit* field, const QString& text)
{
    for (const QChar c : text) {
        // Character 8 becomes Backspace. Letters and digits use the uppercase code, which is Qt's
        // key code for them; for example 'a' is sent as Qt::Key_A with text "a". Other characters
        // are sent under their own code, and the text always carries the character itself.
        const int key = c == QChar(8)          ? int(Qt::Key_Backspace)
                        : c.isLetterOrNumber() ? int(c.toUpper().unicode())
                                               : int(c.unicode());
        typeKey(field, key, QString(c));
    }
}

void clickLabel(QLabel* label)
{
    // The point (2, 2) lies inside any label at least three pixels wide. The release reports
    // NoButton because the left button is no longer held.
    const QPointF inside(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, label->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, label->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(label, &release);
}

// A main window whose executable lives in a temporary folder, with its own
// autostart folder; ticks and optimisations are driven by the test.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
        : savedConfigHome_(qgetenv("XDG_CONFIG_HOME"))
    {
        // Twips and XDG_CONFIG_HOME are set before the window is built, so its sizes and its
        // autostart folder (under xdg/autostart) come from them. Clearing TrayIconData keeps an
        // earlier test's tray state out of this one.
        platform::setTwipsPerPixelForTesting(15, 15);
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("xdg")).toUtf8());
        modSystray::TrayIconData = {};
        window = std::make_unique<frmindex>(memory, web, allocator, noMemoryLimits());
        // Memory sampling stays off unless a test starts it, so FakeMemory reads happen only where
        // a test asks for them.
        window->Timerpbar->stop();
    }
    ~SettingsTest() override
    {
        // The window goes first, and deferred deletes are flushed while the environment still
        // points at the temporary folder. Only then is XDG_CONFIG_HOME restored.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        platform::setTwipsPerPixelForTesting(0, 0);
    }

    // The executable lives in the test's own temporary folder, so the settings file is kept beside
    // it.
    QString configPath() const { return folder.filePath(QStringLiteral("config.ini")); }
    // This is nullptr while the settings window is unloaded, for example after its close box or
    // before the first paint.
    frmconfig* settings() const { return window->settingsWindow(); }
    void load()
    {
        window->Form_Load();
        // The automatic minute timer is stopped so that only tick() advances the count.
        settings()->timer_optimiza->stop();
    }
    void tick(int times)
    {
        // Each call stands for one elapsed minute of timer_optimiza.
        for (int i = 0; i < times; ++i)
            settings()->timer_optimiza_Timer();
    }
    // Clicks the settings button and runs `whileShown` inside the modal show. A
    // window still shown afterwards is closed, so the test never hangs.
    void showSettings(const std::function<void(frmconfig&)>& whileShown)
    {
        // The zero-delay timer is queued before the click and fires inside the modal show's own
        // event loop, while the window is on screen. whileShown is captured by reference, which
        // holds because keyDown does not return until the modal show ends.
        QTimer::singleShot(0, [&] {
            frmconfig* shown = settings();
            whileShown(*shown);
            if (shown->isVisible())
                shown->close();
        });
        // Enter on the button opens the settings window modally. This returns once that window is
        // hidden.
        window->cmd_configuracion->keyDown(ctlButton::kEnterKey);
    }

    // Declaration order matters here. The folder exists before the window, and memory, web and
    // allocator are declared before window, so they outlive the window that holds references to
    // them.
    ScopedExecutableFolder programFolder;
    QTemporaryDir& folder = programFolder.folder;
    ScopedEventPump pump;
    RecordingTrayHost tray;
    RecordingMessageBox messages;
    FakeMemory memory;
    RecordingWebOpener web;
    RunCountingAllocator allocator;
    std::unique_ptr<frmindex> window;

private:
    QByteArray savedConfigHome_;
};

TEST_F(SettingsTest, EachSettingsFileLoadsAndIsWrittenBackByTheNextAccept)
{
    const QByteArray megabytes(5 * 1024 * 1024, 'x');
    const QByteArray longInterval(40000, '7');
    // Each row gives the file's bytes (or no file), the box state, minutes text, language key and
    // threshold the load must show, and the exact bytes accept must write. For example,
    // "1\n\r15\r\nenglish\r\n" reads as the lines "1", "", "15", "english", so the minutes are
    // empty, the key is "15", and accept writes "1\r\n\r\n15\r\n". In the threshold rows, 50 and
    // 85 are kept, while 0, 49, 100 and "8x" are dropped.
    const struct {
        const char* name;
        std::optional<QByteArray> file;
        Qt::CheckState box;
        QString minutes;
        bool english;
        QString key;
        int threshold;
        QByteArray written;
    } cases[] = {
        {"no file", std::nullopt, Qt::Unchecked, "0", false, "spanish", 0, "0\r\n0\r\nspanish\r\n"},
        {"1, 15, english", "1\r\n15\r\nenglish\r\n", Qt::Checked, "15", true, "english", 0, "1\r\n15\r\nenglish\r\n"},
        {"capital English", "0\r\n5\r\nEnglish\r\n", Qt::Unchecked, "5", false, "English", 0, "0\r\n5\r\nEnglish\r\n"},
        {"two lines", "1\r\n15\r\n", Qt::Unchecked, "0", false, "spanish", 0, "0\r\n0\r\nspanish\r\n"},
        {"first line x", "x\r\n7\r\nenglish\r\n", Qt::Unchecked, "7", false, "spanish", 0, "0\r\n7\r\nspanish\r\n"},
        {"greyed 2", "2\r\n1\r\nenglish\r\n", Qt::PartiallyChecked, "1", true, "english", 0, "2\r\n1\r\nenglish\r\n"},
        {"first line 3", "3\r\n9\r\nenglish\r\n", Qt::Unchecked, "9", false, "spanish", 0, "0\r\n9\r\nspanish\r\n"},
        // Line ends as Linux, old Mac and Windows editors write them, and mixed.
        {"LF alone", "1\n15\nenglish\n", Qt::Checked, "15", true, "english", 0, "1\r\n15\r\nenglish\r\n"},
        {"LF, no last end", "1\n15\nenglish", Qt::Checked, "15", true, "english", 0, "1\r\n15\r\nenglish\r\n"},
        {"CR alone, no last end", "1\r20\renglish", Qt::Checked, "20", true, "english", 0, "1\r\n20\r\nenglish\r\n"},
        {"mixed ends", "0\r\n7\renglish\n", Qt::Unchecked, "7", true, "english", 0, "0\r\n7\r\nenglish\r\n"},
        {"LF CR is two ends", "1\n\r15\r\nenglish\r\n", Qt::Checked, "", false, "15", 0, "1\r\n\r\n15\r\n"},
        // A stored interval is kept whole; only typing is limited to 3 characters.
        {"line 2 longer than 3", "0\r\n12345\r\nenglish\r\n", Qt::Unchecked, "12345", true, "english", 0,
         "0\r\n12345\r\nenglish\r\n"},
        {"line 2 of 40000 digits", "0\r\n" + longInterval + "\r\nenglish\r\n", Qt::Unchecked,
         QString::fromLatin1(longInterval), true, "english", 0, "0\r\n" + longInterval + "\r\nenglish\r\n"},
        // A control character makes its line invalid: nothing of it is kept or written back.
        {"NUL in line 2",
         QByteArray("0\r\n1\0"
                    "5\r\nenglish\r\n",
                    17),
         Qt::Unchecked, "0", false, "spanish", 0, "0\r\n0\r\nspanish\r\n"},
        {"tab in line 1", "1\t\r\n15\r\nenglish\r\n", Qt::Unchecked, "0", false, "spanish", 0, "0\r\n0\r\nspanish\r\n"},
        {"escape in line 3", "1\r\n15\r\neng\x1blish\r\n", Qt::Unchecked, "0", false, "spanish", 0,
         "0\r\n0\r\nspanish\r\n"},
        {"DEL in line 3", "1\r\n15\r\nenglish\x7f\r\n", Qt::Unchecked, "0", false, "spanish", 0,
         "0\r\n0\r\nspanish\r\n"},
        {"bytes above 127", "0\r\n\xe9\xb1\r\nespa\xf1ol\r\n", Qt::Unchecked, QStringLiteral("\u00e9\u00b1"), false,
         QStringLiteral("espa\u00f1ol"), 0, "0\r\n\xe9\xb1\r\nespa\xf1ol\r\n"},
        {"empty file", "", Qt::Unchecked, "0", false, "spanish", 0, "0\r\n0\r\nspanish\r\n"},
        {"megabytes after three lines", "0\r\n15\r\nenglish\r\n" + megabytes, Qt::Unchecked, "15", true, "english", 0,
         "0\r\n15\r\nenglish\r\n"},
        {"a line of megabytes", "0\r\n15\r\n" + megabytes + "\r\n", Qt::Unchecked, "0", false, "spanish", 0,
         "0\r\n0\r\nspanish\r\n"},
        // The fourth line: the memory-use percentage, off when absent or out of range.
        {"threshold 85", "1\r\n15\r\nenglish\r\n85\r\n", Qt::Checked, "15", true, "english", 85,
         "1\r\n15\r\nenglish\r\n85\r\n"},
        {"threshold 50, LF", "0\n0\nspanish\n50", Qt::Unchecked, "0", false, "spanish", 50,
         "0\r\n0\r\nspanish\r\n50\r\n"},
        {"threshold 0", "0\r\n0\r\nspanish\r\n0\r\n", Qt::Unchecked, "0", false, "spanish", 0, "0\r\n0\r\nspanish\r\n"},
        {"threshold 100", "0\r\n0\r\nspanish\r\n100\r\n", Qt::Unchecked, "0", false, "spanish", 0,
         "0\r\n0\r\nspanish\r\n"},
        {"threshold 49", "0\r\n0\r\nspanish\r\n49\r\n", Qt::Unchecked, "0", false, "spanish", 0,
         "0\r\n0\r\nspanish\r\n"},
        {"threshold x", "0\r\n0\r\nenglish\r\n8x\r\n", Qt::Unchecked, "0", true, "english", 0, "0\r\n0\r\nenglish\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed first so that a row without a file does not see the previous row's
        // file.
        QFile::remove(configPath());
        if (c.file)
            writeBytes(configPath(), *c.file);
        // A fresh main window for each row, loaded the default way, loads its settings window at
        // once.
        frmindex main(memory, web, allocator, noMemoryLimits());
        main.Timerpbar->stop();
        main.Form_Load();
        frmconfig& s = *main.settingsWindow();
        EXPECT_FALSE(s.isVisible());
        EXPECT_EQ(s.check_iniciarconwindows()->checkState(), c.box);
        EXPECT_EQ(s.txt_min()->text(), c.minutes);
        EXPECT_EQ(speaksEnglish(main), c.english);
        EXPECT_EQ(s.LanguageKey, c.key);
        EXPECT_EQ(s.usageThreshold(), c.threshold);
        EXPECT_EQ(s.check_umbral()->isChecked(), c.threshold != 0);

        // As the program starts: the main window shows the file's language from its
        // first frame, and the settings window, loaded once that frame is painted,
        // finds what the load above found.
        frmindex started(memory, web, allocator, noMemoryLimits());
        started.Timerpbar->stop();
        // With AfterFirstPaint the settings window is not loaded yet. The main window has still
        // applied the file's language, so its caption matches the window loaded above.
        started.Form_Load(frmindex::SettingsWindowLoad::AfterFirstPaint);
        EXPECT_EQ(started.settingsWindow(), nullptr);
        EXPECT_EQ(started.cmd_configuracion->Caption(), main.cmd_configuracion->Caption());
        started.show();
        QElapsedTimer waited;
        waited.start();
        // This polls events every 10 ms for up to one second, waiting for the first paint to load
        // the settings window.
        while (!started.settingsWindow() && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_NE(started.settingsWindow(), nullptr) << "no settings window after the first paint";
        // Never shown, it holds the settings without building its controls, and
        // its accept writes them as the window with controls does.
        frmconfig& later = *started.settingsWindow();
        EXPECT_FALSE(later.isVisible());
        // The box state maps to the stored first-line values: Checked is 1, PartiallyChecked is 2,
        // and anything else is 0.
        EXPECT_EQ(later.checkBoxValue(), c.box == Qt::Checked ? 1 : c.box == Qt::PartiallyChecked ? 2 : 0);
        EXPECT_EQ(later.minutesText(), c.minutes);
        EXPECT_EQ(later.LanguageKey, c.key);
        EXPECT_EQ(later.usageThreshold(), c.threshold);
        EXPECT_FALSE(later.hasControls());
        EXPECT_TRUE(later.findChildren<QWidget*>().isEmpty());
        // The file is removed so that the bytes read afterwards can only come from this accept.
        QFile::remove(configPath());
        later.cmd_aceptar_Click();
        EXPECT_EQ(readBytes(configPath()), c.written);
        EXPECT_FALSE(later.hasControls());
        EXPECT_EQ(later.check_iniciarconwindows()->checkState(), c.box);
        EXPECT_EQ(speaksEnglish(started), c.english);

        // The fully built window must write exactly the same bytes as the one without controls.
        QFile::remove(configPath());
        s.cmd_aceptar_Click();
        EXPECT_EQ(readBytes(configPath()), c.written);
    }
    // Invalid files fall back to defaults without a single message over all rows.
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

// A start behind the tray icon paints nothing: the settings window loads at once.
TEST_F(SettingsTest, AStartBehindTheTrayIconLoadsTheSettingsWindowAtOnce)
{
    writeBytes(configPath(), "0\r\n15\r\nenglish\r\n");
    // Starting behind the tray icon means no first paint ever comes, so startHidden itself must
    // load the settings window right after Form_Load.
    window->Form_Load(frmindex::SettingsWindowLoad::AfterFirstPaint);
    window->startHidden();
    ASSERT_NE(settings(), nullptr);
    EXPECT_EQ(settings()->txt_min()->text(), QStringLiteral("15"));
    EXPECT_TRUE(speaksEnglish(*window));
}

// Opened from its button before the first paint and closed with its close box, the
// settings window stays unloaded until its next show, as at any other time.
TEST_F(SettingsTest, ASettingsWindowClosedBeforeTheFirstPaintStaysUnloaded)
{
    window->Form_Load(frmindex::SettingsWindowLoad::AfterFirstPaint);
    bool shown = false;
    // whileShown leaves the window shown, so showSettings closes it, which is the same as the
    // close box.
    showSettings([&](frmconfig&) { shown = true; });
    ASSERT_TRUE(shown);
    // Flushing deferred deletes destroys the closed window, which is why settings() is nullptr
    // afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings(), nullptr);
    window->show();
    QElapsedTimer waited;
    waited.start();
    // This pumps events for 300 ms after showing the main window. The first paint must not load
    // the settings window again.
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(settings(), nullptr);
}

// Right after the start a click may land before the window is the active one (a
// click-to-focus window manager activates it with that very press; a loaded machine
// does so late): the activation gives the pressed button the focus, and the button
// stays pressed through it, so the release opens the settings window, whether that
// window has loaded since the first paint or not.
TEST_F(SettingsTest, AClickThatActivatesTheNewWindowOpensTheSettingsWindow)
{
    for (const bool painted : {false, true}) {
        SCOPED_TRACE(painted ? "after the first paint" : "before the first paint");
        // Each pass replaces the previous main window, so the two passes start alike.
        window = std::make_unique<frmindex>(memory, web, allocator, noMemoryLimits());
        window->Timerpbar->stop();
        window->Form_Load(frmindex::SettingsWindowLoad::AfterFirstPaint);
        window->show();
        if (painted) {
            QElapsedTimer waited;
            waited.start();
            while (!settings() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_NE(settings(), nullptr) << "no settings window after the first paint";
        }
        // Clearing the active window puts the window in the state a click lands in before
        // activation.
        QApplication::setActiveWindow(nullptr);
        ASSERT_FALSE(window->isActiveWindow());

        ctlButton* button = window->cmd_configuracion;
        const QPointF centre = QRectF(button->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        // The activation comes between press and release, and the button must keep the focus and
        // its pressed state through it.
        QApplication::setActiveWindow(window.get()); // the window manager's answer to the press
        ASSERT_EQ(QApplication::focusWidget(), button);

        bool opened = false;
        // The zero-delay timer is queued before the release. If the release opens the modal
        // window, the timer fires inside its loop and closes it. Otherwise it fires during the
        // processEvents below with opened still false.
        QTimer::singleShot(0, [&] {
            opened = settings() && settings()->isVisible();
            if (opened)
                settings()->close();
        });
        QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened) << "the click opened nothing";
        // This destroys the closed settings window before the next pass replaces the main window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SettingsTest, LanguageLabelsSwitchBothWindowsWhileTheSettingsWindowIsHidden)
{
    load();
    frmconfig& s = *settings();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Kestro"));
    EXPECT_EQ(s.size(), QSize(357, 202));
    EXPECT_EQ(s.lblconfig_mininfo()->text(), QStringLiteral("Min(s)."));
    EXPECT_EQ(s.lbl_english()->text(), QStringLiteral("English"));
    EXPECT_EQ(s.lbl_spanish()->text(), QStringLiteral("Espa\u00f1ol"));
    // our pictures are found: the flags, the working icon and the labels' pointer
    EXPECT_EQ(s.img_spanish()->pixmap().size(), QSize(16, 11));
    EXPECT_EQ(s.img_english()->pixmap().size(), QSize(16, 11));
    EXPECT_EQ(s.ico_optrabajando()->pixmap().size(), QSize(16, 16));
    // The working icon is hidden until an optimisation runs.
    EXPECT_FALSE(s.ico_optrabajando()->isVisibleTo(&s));
    for (QLabel* label : {s.lbl_spanish(), s.lbl_english()}) {
        EXPECT_EQ(label->cursor().pixmap().size(), QSize(32, 32));
        EXPECT_EQ(label->cursor().hotSpot(), QPoint(1, 1));
    }

    const struct {
        QLabel* label;
        QString key, title, box, minutes, accept, mainButton;
    } cases[] = {
        {s.lbl_english(), "english", "Configuration", "Start Kestro with the system",
         "Optimize automatically , for deactivate 0 Min(s).", "Ok", "Configuration"},
        {s.lbl_spanish(), "spanish", QStringLiteral("Configuraci\u00f3n"), "Iniciar Kestro con el sistema.",
         "Optimizar automaticamente , para desactivar 0 Min(s).", "Aceptar", "Configuracion"},
    };
    // English is clicked first and Spanish second, so the second row also checks switching back.
    // Each click changes the main window's button caption too.
    for (const auto& c : cases) {
        clickLabel(c.label);
        EXPECT_EQ(s.LanguageKey, c.key);
        EXPECT_EQ(s.lblconfiguracion_title()->text(), c.title);
        EXPECT_EQ(s.check_iniciarconwindows()->text(), c.box);
        EXPECT_EQ(s.lblconfiguracion_tiempodeop()->text(), c.minutes);
        EXPECT_EQ(s.cmd_aceptar()->Caption(), c.accept);
        EXPECT_EQ(window->cmd_configuracion->Caption(), c.mainButton);
        // auto-sized labels grow with their text
        EXPECT_GE(s.lblconfiguracion_tiempodeop()->width(),
                  s.lblconfiguracion_tiempodeop()->fontMetrics().horizontalAdvance(c.minutes));
    }
    // Language clicks only change the shown texts. The file is written only by accept.
    EXPECT_FALSE(QFile::exists(configPath())) << "only accept writes the file";
}

TEST_F(SettingsTest, SettingsButtonShowsTheWindowModallyWhileSamplingGoesOnAndAcceptWritesAndHides)
{
    load();
    QPointer<frmconfig> loaded = settings();
    showSettings([&](frmconfig& s) {
        EXPECT_EQ(QApplication::activeModalWidget(), &s);
        // Sampling is restarted inside the modal show. The nested loop then waits, polling every 5
        // ms, until at least three memory reads happen, and gives up after 10 seconds.
        window->Timerpbar->start();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (memory.reads >= 3)
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        window->Timerpbar->stop();
        EXPECT_GE(memory.reads, 3) << "sampling stopped under the modal window";

        s.txt_min()->setText(QStringLiteral("7"));
        clickLabel(s.lbl_english());
        EXPECT_TRUE(speaksEnglish(*window));
        // Enter on the accept button writes the file and hides the window. The box was never
        // touched, so the first stored line is 0.
        s.cmd_aceptar()->keyDown(ctlButton::kEnterKey);
        EXPECT_FALSE(s.isVisible());
    });
    // Accept only hides the window. The same object stays loaded afterwards.
    EXPECT_EQ(settings(), loaded.data()) << "accept keeps the window loaded";
    EXPECT_EQ(readBytes(configPath()), QByteArray("0\r\n7\r\nenglish\r\n"));
}

// Placed as a dialog without an owner is: about the middle of the screen and whole on
// it, at every show, unless the program itself moved it.
TEST_F(SettingsTest, EachShowPlacesTheWindowInTheMiddleOfTheScreenUnlessTheProgramMovedIt)
{
    load();
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    // A placement counts as the middle when the window lies whole inside the available area and
    // its centre is within 60 pixels (Manhattan distance) of the area's centre.
    const auto expectPlaced = [&](frmconfig& s) {
        const QRect placed(s.pos(), s.size());
        EXPECT_TRUE(desk.contains(placed));
        EXPECT_LE((placed.center() - desk.center()).manhattanLength(), 60)
            << "not about the middle: " << placed.x() << "," << placed.y() << " on " << desk.width() << "x"
            << desk.height();
    };
    showSettings([&](frmconfig& s) {
        expectPlaced(s);
        s.cmd_aceptar()->keyDown(ctlButton::kEnterKey);
    });
    showSettings([&](frmconfig& s) {
        expectPlaced(s);
        // The program moves the window to the top-left corner plus (3, 5). The next show must keep
        // that spot instead of centring again.
        s.move(desk.topLeft() + QPoint(3, 5));
        s.cmd_aceptar()->keyDown(ctlButton::kEnterKey);
    });
    showSettings([&](frmconfig& s) { EXPECT_EQ(s.pos(), desk.topLeft() + QPoint(3, 5)); });
}

TEST_F(SettingsTest, CloseBoxUnloadsWithoutWritingAndTheNextShowLoadsTheFileAgain)
{
    writeBytes(configPath(), "1\r\n15\r\nenglish\r\n");
    load();
    // The field reads 15, so three ticks leave the count at 3 without a run. The stored tick of 1
    // has already written the autostart entry at load.
    tick(3);
    QPointer<frmconfig> first = settings();
    const QString entry = platform::autostartEntryPath();
    ASSERT_TRUE(QFile::exists(entry));

    showSettings([&](frmconfig& s) {
        s.txt_min()->setText(QStringLiteral("9"));
        clickLabel(s.lbl_spanish());
        s.check_iniciarconwindows()->click(); // clears the box: the entry goes at once
        EXPECT_FALSE(QFile::exists(entry));
        // Closing is the close box. It unloads the window without writing the file, and the box
        // change has already removed the entry.
        s.close();
    });
    EXPECT_EQ(settings(), nullptr);
    ASSERT_FALSE(first.isNull());
    // The closed window still exists until deferred deletes run, but its timer must already be
    // stopped.
    EXPECT_FALSE(first->timer_optimiza->isActive()) << "an unloaded window's timer does not run";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(readBytes(configPath()), QByteArray("1\r\n15\r\nenglish\r\n"));
    EXPECT_EQ(window->cmd_configuracion->Caption(), QStringLiteral("Configuracion")) << "the language change stays";
    EXPECT_FALSE(QFile::exists(entry));

    // The next show builds a new window from the unchanged file. That restores 15, the tick, the
    // entry and English, while the minute count carries on from 3.
    showSettings([&](frmconfig& s) {
        EXPECT_NE(&s, first.data());
        EXPECT_EQ(s.txt_min()->text(), QStringLiteral("15"));
        EXPECT_EQ(s.check_iniciarconwindows()->checkState(), Qt::Checked);
        EXPECT_TRUE(QFile::exists(entry)) << "the stored tick writes the entry again";
        EXPECT_TRUE(speaksEnglish(*window));
        EXPECT_EQ(s.MinuteCount, 3) << "the count stood still while unloaded";
        EXPECT_TRUE(s.timer_optimiza->isActive());
    });
}

TEST_F(SettingsTest, ClosingTheSettingsWindowFromInsideItsOwnRunIsSafe)
{
    load();
    QPointer<frmconfig> running = settings();
    running->txt_min()->setText(QStringLiteral("1"));
    // The callback clears itself first, so the settings window shown from within the run does not
    // open again on later runs.
    allocator.onRun = [&] {
        allocator.onRun = nullptr;
        // the user opens the settings window and closes it while the run lets events in
        showSettings([](frmconfig& s) { s.close(); });
    };
    // The field reads 1, so this single tick runs an optimisation, and the callback opens and
    // closes the settings window in the middle of it.
    running->timer_optimiza_Timer();
    EXPECT_EQ(allocator.runs, 1);
    EXPECT_EQ(settings(), nullptr);
    // The window whose tick is still on the stack must only be scheduled for deletion. It goes
    // when deferred deletes are flushed, after the tick has returned.
    ASSERT_FALSE(running.isNull()) << "the window whose tick was running outlives the tick";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(running.isNull());
    showSettings([&](frmconfig& s) { EXPECT_EQ(s.MinuteCount, 0) << "the reset after the run still counts"; });
}

TEST_F(SettingsTest, MinuteTicksRunTheOptimisationWhenTheCountReachesTheFieldAsANumber)
{
    // Each row gives the field text and the ticks out of 20 at which a run must happen. For
    // example, "1.5" runs at 2, 4, 6 and so on, because the count first reaches 1.5 at 2 and then
    // starts again from 0. "0", negatives, "1e9" and unreadable text never run.
    const struct {
        const char* field;
        std::vector<int> runTicks; // within 20 ticks
    } cases[] = {
        {"1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"5", {5, 10, 15, 20}},
        {"20", {20}},
        {"05", {5, 10, 15, 20}},
        {"5.", {5, 10, 15, 20}},
        {"1.5", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"0", {}},
        {"-5", {}},
        {"-", {}},
        {".", {}},
        {"", {}},
        {"1e9", {}},
    };
    load();
    frmconfig& s = *settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The count is cleared for each row so that one row's leftover count does not shift the
        // next row's run ticks.
        s.MinuteCount = 0;
        s.txt_min()->setText(QString::fromLatin1(c.field));
        std::vector<int> runTicks;
        for (int t = 1; t <= 20; ++t) {
            // A tick counts as a run tick when the allocator's run count grew during it.
            const int before = allocator.runs;
            s.timer_optimiza_Timer();
            if (allocator.runs != before)
                runTicks.push_back(t);
        }
        EXPECT_EQ(runTicks, c.runTicks);
    }
}

// A settings window loaded at start-up and never shown counts its minutes from the
// file's field without building its controls.
TEST_F(SettingsTest, AHiddenSettingsWindowRunsItsTimerFromTheFileWithoutControls)
{
    // The file's field is 2, so the first tick leaves the count at 1 and the second reaches 2 and
    // runs, all without the window building its controls.
    writeBytes(configPath(), "0\r\n2\r\nspanish\r\n");
    load();
    tick(1);
    EXPECT_EQ(allocator.runs, 0);
    tick(1);
    EXPECT_EQ(allocator.runs, 1);
    EXPECT_FALSE(settings()->hasControls());
}

// The count is neither reset by a change of the field nor lost when the field drops
// below it: a field set below the count runs at the next tick.
TEST_F(SettingsTest, AFieldSetBelowTheCountRunsAtTheNextTickAndARaisedOneWhenTheCountReachesIt)
{
    load();
    frmconfig& s = *settings();
    s.txt_min()->setText(QStringLiteral("20"));
    tick(12);
    // After 12 ticks the count is 12. Lowering the field to 10 runs nothing by itself, and the
    // next tick finds the count of 13 at or above 10, so it runs and resets the count to 0.
    s.txt_min()->setText(QStringLiteral("10"));
    EXPECT_EQ(allocator.runs, 0);
    tick(1);
    EXPECT_EQ(allocator.runs, 1);
    EXPECT_EQ(s.MinuteCount, 0);
    tick(9);
    EXPECT_EQ(allocator.runs, 1);
    tick(1);
    EXPECT_EQ(allocator.runs, 2);

    // A field of 0 stops runs but not counting, so 12 ticks leave 12. Raising the field to 15 then
    // runs when the count reaches 15, three ticks later.
    s.txt_min()->setText(QStringLiteral("0"));
    tick(12);
    EXPECT_EQ(s.MinuteCount, 12);
    s.txt_min()->setText(QStringLiteral("15"));
    tick(2);
    EXPECT_EQ(allocator.runs, 2);
    tick(1);
    EXPECT_EQ(allocator.runs, 3);
}

TEST_F(SettingsTest, MemoryInUseAtTheThresholdRunsAtADisplayRefreshAtMostEveryTenMinutes)
{
    constexpr int32_t kMinute = 60 * 1000;
    ManualClock clock;
    load();
    frmconfig& s = *settings();
    // The comment gives 90 % in use, so the 85 set below is reached and the later 95 is not.
    memory.current = {1000ull << 20, 100ull << 20}; // 90 % in use
    // Each refresh makes 100 calls. The first refresh brings the call count to 100, so the 99
    // calls below stop one short of the next display refresh, and the single call after them
    // reaches it.
    auto refresh = [&] {
        for (int i = 0; i < 100; ++i)
            window->GetMemoryStatus();
    };
    refresh();
    EXPECT_EQ(allocator.runs, 0) << "off by default";
    EXPECT_FALSE(s.txt_umbral()->isEnabled());

    s.check_umbral()->setChecked(true);
    s.txt_umbral()->setValue(85);
    for (int i = 0; i < 99; ++i)
        window->GetMemoryStatus();
    EXPECT_EQ(allocator.runs, 0) << "checked at the display refresh only";
    window->GetMemoryStatus();
    EXPECT_EQ(allocator.runs, 1);
    // One millisecond short of ten minutes allows no second run, and the millisecond after it
    // does.
    clock.now += 10 * kMinute - 1;
    refresh();
    EXPECT_EQ(allocator.runs, 1);
    clock.now += 1;
    refresh();
    EXPECT_EQ(allocator.runs, 2);

    // 95 lies above the 90 % in use, so even 30 minutes later no run happens.
    s.txt_umbral()->setValue(95); // above the memory in use
    clock.now += 30 * kMinute;
    refresh();
    EXPECT_EQ(allocator.runs, 2);
    EXPECT_EQ(s.usageThreshold(), 95);
    // Unchecking the box turns the threshold off, which usageThreshold reports as 0.
    s.check_umbral()->setChecked(false);
    EXPECT_EQ(s.usageThreshold(), 0);
}

TEST_F(SettingsTest, TheTrayShowsTheWorkingIconDuringARunAndTheWindowIconAfterIt)
{
    load();
    frmconfig& s = *settings();
    // The tray icon stands in for the hidden window. RecordingTrayHost records what it is asked to
    // show.
    modSystray::AddTrayIcon(window.get(), window->windowIcon(), QStringLiteral("Kestro")); // window hidden behind it
    const QImage working =
        QImage(QStringLiteral(":/assets/app/working_icon.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage mainIcon = window->windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // The two images must differ, or the comparisons during and after the run would prove nothing.
    ASSERT_NE(working, mainIcon);

    QImage duringRun;
    qint64 countDuringRun = -1;
    // This samples the tray icon and the minute count from inside the run.
    allocator.onRun = [&] {
        duringRun = tray.shownIcon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        countDuringRun = s.MinuteCount;
    };
    s.txt_min()->setText(QStringLiteral("2"));
    tick(2);
    EXPECT_EQ(allocator.runs, 1);
    EXPECT_EQ(duringRun, working);
    // With a field of 2, the second tick runs while the count still reads 2. The count is reset to
    // 0 only after the run returns.
    EXPECT_EQ(countDuringRun, 2) << "the count is reset only after the run";
    EXPECT_EQ(s.MinuteCount, 0);
    EXPECT_EQ(tray.shownIcon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32), mainIcon);
}

TEST_F(SettingsTest, MinutesFieldLetsThroughDigitsPointsBackspaceAndALeadingMinusOnly)
{
    load();
    QLineEdit* field = settings()->txt_min();
    const struct {
        const char* start;
        int caret;
        QString typed;
        const char* result;
    } cases[] = {
        {"", 0, "-5", "-5"},
        {"5", 1, "-", "5"},
        {"15", 0, "-", "-15"},
        {"", 0, "1.5", "1.5"},
        {"", 0, "1234", "123"},
        {"1000", 4, "5", "1000"},              // a longer stored value takes no more typing...
        {"1000", 4, QString(QChar(8)), "100"}, // ...but can be shortened
        {"12", 1, "34", "132"},
        {"0", 1, "5", "05"},
        {"", 0, "a+ /:e", ""},
        {"", 0, QStringLiteral("\u00e9\u00bd"), ""},
        {"12", 2, QString(QChar(8)), "1"},
    };
    // Each row sets the start text and caret, types the characters one by one, and compares the
    // result. For example, "12" with the caret at 1 and "34" typed becomes "132", because the
    // three-character limit stops the 4.
    for (const auto& c : cases) {
        field->setText(QString::fromLatin1(c.start));
        field->setCursorPosition(c.caret);
        typeText(field, c.typed);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.result)) << c.start << " + " << c.typed.toStdString();
    }

    field->setText(QStringLiteral("12"));
    // The selection starts at 0 even though the caret is at the end, so a minus typed over it
    // counts as leading and replaces "12".
    field->selectAll(); // the caret is at the end, the selection starts at 0
    typeText(field, QStringLiteral("-"));
    EXPECT_EQ(field->text(), QStringLiteral("-"));

    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    field->setText(QStringLiteral("1"));
    // 0x16 is the control character Ctrl+V produces. Neither this nor Shift+Insert may paste "abc"
    // into the field.
    typeKey(field, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    typeKey(field, Qt::Key_Insert, QString(), Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("1")) << "pasting goes around the filter";
}

TEST_F(SettingsTest, TheBoxWritesAndRemovesTheAutostartEntryAtOnce)
{
    load();
    frmconfig& s = *settings();
    const QString entry = platform::autostartEntryPath();
    // Clicking the box writes the entry right away, naming the executable in the temporary folder.
    // The second click removes it, and neither click touches the settings file.
    s.check_iniciarconwindows()->click();
    EXPECT_EQ(readBytes(entry), platform::autostartEntryText(folder.filePath(QStringLiteral("kestro"))));
    EXPECT_FALSE(QFile::exists(configPath())) << "the box does not wait for accept";
    s.check_iniciarconwindows()->click();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(SettingsTest, EachStartWithAStoredTickRewritesTheEntryWithTheCurrentPath)
{
    const QString entry = platform::autostartEntryPath();
    // The new path holds a space, an apostrophe and double quotes, so the entry must carry them as
    // autostartEntryText writes them.
    const QString moved = folder.filePath(QStringLiteral("new place/it's \"here\"/kestro"));
    QDir().mkpath(QFileInfo(moved).absolutePath());
    writeBytes(QFileInfo(moved).absolutePath() + QStringLiteral("/config.ini"), "1\r\n0\r\nspanish\r\n");
    // A stale entry naming an old place must be replaced at load, because the stored first line is
    // 1.
    ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/old/place/kestro")));

    SettingsFile::setExecutablePathForTesting(moved);
    load();
    EXPECT_EQ(readBytes(entry), platform::autostartEntryText(moved));

    // A stored 0 leaves an entry alone; a stored 2 (greyed) removes it.
    for (const char* stored : {"0", "2"}) {
        ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/old/place/kestro")));
        writeBytes(QFileInfo(moved).absolutePath() + QStringLiteral("/config.ini"),
                   QByteArray(stored) + "\r\n0\r\nspanish\r\n");
        // A fresh main window loads each stored value over a freshly written stale entry.
        frmindex main(memory, web, allocator, noMemoryLimits());
        main.Form_Load();
        EXPECT_EQ(QFile::exists(entry), QByteArray(stored) == "0") << stored;
    }
}

TEST_F(SettingsTest, AGreyedBoxIsNeverReachedByClicking)
{
    // A stored 2 loads the box greyed. Clicking then moves only between checked and unchecked.
    writeBytes(configPath(), "2\r\n0\r\nspanish\r\n");
    load();
    QCheckBox* box = settings()->check_iniciarconwindows();
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    std::vector<Qt::CheckState> states;
    for (int i = 0; i < 4; ++i) {
        box->click();
        states.push_back(box->checkState());
    }
    EXPECT_EQ(states, (std::vector<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
}

TEST_F(SettingsTest, AnAutostartEntryThatCannotBeWrittenIsReported)
{
    // A regular file stands where the xdg folder would be, so the autostart folder under it cannot
    // be made.
    writeBytes(folder.filePath(QStringLiteral("xdg")), "a file where the folder should be");
    load();
    settings()->check_iniciarconwindows()->click();
    ASSERT_EQ(messages.texts.size(), 1);
    // The report is in Spanish, the language when no settings file exists, and names the autostart
    // folder.
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("al iniciar la sesión"))) << messages.texts[0].toStdString();
    EXPECT_TRUE(messages.texts[0].contains(folder.filePath(QStringLiteral("xdg/autostart"))));
    // The box stays checked even though the entry could not be written.
    EXPECT_EQ(settings()->check_iniciarconwindows()->checkState(), Qt::Checked);
}

// Makes writes past a few bytes fail, as on a full disk; root is no exception.
class FullDisk {
public:
    FullDisk()
    {
        // Only the soft limit drops, to 8 bytes. SIGXFSZ is ignored so that a write past the limit
        // fails with an error instead of ending the process.
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        // The saved limit and the earlier signal handler are put back, so later writes in the test
        // have room again.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(SettingsTest, AFullDiskAtAcceptKeepsTheOldFileAndTheShownWindow)
{
    // The new content is longer than 8 bytes, so it cannot be written while FullDisk is in scope.
    const QByteArray good = "1\r\n15\r\nenglish\r\n";
    writeBytes(configPath(), good);
    load();
    showSettings([&](frmconfig& s) {
        s.txt_min()->setText(QStringLiteral("30"));
        {
            FullDisk full;
            s.cmd_aceptar()->keyDown(ctlButton::kEnterKey);
        }
        // A failed accept keeps the window shown with the typed value, reports once with the
        // file's path, and leaves the old file whole.
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(s.txt_min()->text(), QStringLiteral("30"));
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].contains(configPath())) << messages.texts[0].toStdString();
        EXPECT_EQ(readBytes(configPath()), good);
        // Hidden files are listed too, so a leftover temporary dot-file would also fail this
        // check.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"})
            << "no temporary file left behind";

        // FullDisk's scope has ended, so the same accept now succeeds, saves 30 and hides the
        // window.
        s.cmd_aceptar()->keyDown(ctlButton::kEnterKey); // room again: the same values are saved
        EXPECT_FALSE(s.isVisible());
    });
    EXPECT_EQ(readBytes(configPath()), QByteArray("1\r\n30\r\nenglish\r\n"));
}

TEST_F(SettingsTest, AFolderThatCannotHoldTheFileIsReportedAtAccept)
{
    // The executable's folder and the configuration folder are regular files here,
    // which stops root as well.
    writeBytes(folder.filePath(QStringLiteral("notafolder")), "");
    // The executable's folder is a regular file and so does not exist as a folder, so the place
    // falls back to the configuration folder. That folder sits under the same regular file, so it
    // cannot be created either.
    SettingsFile::setExecutablePathForTesting(folder.filePath(QStringLiteral("notafolder/kestro")));
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("notafolder")).toUtf8());
    load();
    // Loading still works, with the Spanish defaults.
    EXPECT_EQ(window->cmd_configuracion->Caption(), QStringLiteral("Configuracion"));
    showSettings([&](frmconfig& s) {
        s.txt_min()->setText(QStringLiteral("4"));
        s.cmd_aceptar()->keyDown(ctlButton::kEnterKey);
        EXPECT_TRUE(s.isVisible());
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].contains(folder.filePath(QStringLiteral("notafolder/Kestro/config.ini"))));
        EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("Motivo: ")));
        // The text after "Motivo: " on its line must hold a real reason, more than three
        // characters long.
        EXPECT_GT(messages.texts[0].section(QStringLiteral("Motivo: "), 1).section('\n', 0, 0).size(), 3);
    });
}

// The accept runs as a user the folder's permissions bind (root drops to nobody),
// in a folder it may read but not write, on a file it could write in place.
TEST_F(SettingsTest, AReadOnlyFolderKeepsTheOldFileEvenWhenTheFileItselfIsWritable)
{
    const QByteArray good = "0\r\n15\r\nspanish\r\n";
    writeBytes(configPath(), good);
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const auto enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // The file itself may be written by anyone, while the folder may only be read and entered. A
    // save that replaces the file through the folder must therefore fail.
    ASSERT_TRUE(QFile::setPermissions(configPath(), readable | writable));
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readable | enterable));
    // The folder is the saving user's own: the file is kept beside the program.
    giveToUnprivilegedUser(QFile::encodeName(folder.path()).constData());
    load();
    bool refused = false;
    showSettings([&](frmconfig& s) {
        s.txt_min()->setText(QStringLiteral("30"));
        // runUnprivileged returns the lambda's result, so refused is true when the window stayed
        // shown after the accept.
        refused = runUnprivileged([&] {
            s.cmd_aceptar()->keyDown(ctlButton::kEnterKey);
            EXPECT_TRUE(s.isVisible());
            EXPECT_EQ(messages.texts.size(), 1);
            // value(0) gives an empty string when no message came, so the check fails without
            // indexing past the end.
            EXPECT_TRUE(messages.texts.value(0).contains(configPath())) << messages.texts.value(0).toStdString();
            return s.isVisible();
        });
    });
    // Restoring the owner's write permission lets the temporary folder's contents be removed when
    // it goes.
    QFile::setPermissions(folder.path(), readable | enterable | QFile::WriteOwner);
    EXPECT_TRUE(refused);
    EXPECT_EQ(readBytes(configPath()), good);
}

} // namespace

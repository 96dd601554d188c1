/*
 * Drives the frmindex main memory window through a fake memory source and a recording web opener,
 * calling its timer handler by hand instead of letting the timer run. Each tick takes a sample,
 * and the fixture checks that the labels and the three VistaProg gauges change only at every
 * hundredth tick, or on slow ticks and at show time while the window sleeps hidden. settled()
 * steps a gauge's slide timers to their end, so checks see final values rather than ones caught
 * mid-slide. Further tests cover language switching, the web button, the painted background bands,
 * classic font substitution, accessibility, and notifications for applications the system closed,
 * which a scoped notifier records.
 */
#include <platform/forms/Fonts.h>
#include <platform/forms/DrawnFont.h>
#include <app/frmindex.h>
#include <core/language/Language.h>
#include <core/watching/WatchingSession.h>
#include <platform/os/DesktopNotifier.h>

#include <support/FakeMemory.h>
#include <support/Recorders.h>
#include <support/ScopedExecutableFolder.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <controls/gauge/VistaProg.h>
#include <controls/button/ctlButton.h>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs a gauge's slide to its end, as its timers would.
int settled(VistaProg* gauge)
{
    // Each pass fires whichever slide handler is enabled, rising before falling. The cap of 1000
    // passes ends the loop even if a gauge keeps a timer on, and the value returned is then
    // whatever the gauge reached.
    for (int i = 0; i < 1000 && (gauge->isRisingTimerEnabled() || gauge->isFallingTimerEnabled()); ++i) {
        if (gauge->isRisingTimerEnabled())
            gauge->TmrMaduAnimatePlus_Timer();
        else
            gauge->TmrMaduAnimateMinus_Timer();
    }
    return gauge->Value();
}

class MainWindowTest : public ::testing::Test {
protected:
    // The fake's figures are set before Form_Load, and the timer is stopped first, so only tick()
    // advances sampling and every test starts with a sample count of zero.
    MainWindowTest()
    {
        memory.current = {1073741824ull, 536870912ull}; // 2^30 total, 2^29 free
        window.Timerpbar->stop();                       // ticks are driven by the test
        window.Form_Load();
    }
    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            window.Timerpbar_Timer();
    }
    // The three label texts and the three settled gauge values, read together. Because shown()
    // settles every gauge, reading it also ends any slide still running.
    struct Shown {
        QString total, used, free;
        int totalGauge, usedGauge, freeGauge;
    };
    Shown shown()
    {
        return {window.LblMaxPhyicalRam->text(),   window.lbl_ramusada->text(),
                window.lblavailableRAM->text(),    settled(window.ProgressBar_memoriatotal),
                settled(window.ProgressBar_usada), settled(window.ProgressBar_memoriadisponible)};
    }

    // Members are built in this order and destroyed in reverse, so window, which takes memory and
    // web by reference, is built after them and destroyed before them.
    ScopedExecutableFolder programFolder;
    ScopedEventPump pump;
    FakeMemory memory;
    RecordingWebOpener web;
    frmindex window{memory, web};
};

// After 99 ticks every label still reads Loading..., and the gauges settle at 10, 10 and 6, the
// targets Form_Load set as the gauge test below shows, while the count shows each tick was kept.
TEST_F(MainWindowTest, ShowsLoadingUntilTheHundredthSample)
{
    tick(99);
    const Shown s = shown();
    EXPECT_EQ(s.total, QStringLiteral("Loading..."));
    EXPECT_EQ(s.used, QStringLiteral("Loading..."));
    EXPECT_EQ(s.free, QStringLiteral("Loading..."));
    EXPECT_EQ(s.totalGauge, 10);
    EXPECT_EQ(s.usedGauge, 10);
    EXPECT_EQ(s.freeGauge, 6);
    EXPECT_EQ(memory.reads, 99); // a sample on every call
    EXPECT_EQ(window.SampleCount, 99);
}

// The hundredth tick rewrites all three labels and retargets the gauges from the 2^30 total and
// 2^29 free sample. Total fills its gauge, used and free land at 50 and 49, and the count wraps to
// 0.
TEST_F(MainWindowTest, HundredthSampleRefreshesAllSixControls)
{
    tick(100);
    const Shown s = shown();
    EXPECT_EQ(s.total, QStringLiteral("Memoria total RAM del sistema 1028 MB"));
    // The free figure keeps one decimal and goes through the current locale, so the expected text
    // is built the same way rather than written out.
    EXPECT_EQ(s.free, QStringLiteral("Memoria RAM libre ") + QLocale().toString(514.2, 'f', 1) + QStringLiteral(" MB"));
    EXPECT_EQ(s.used, QStringLiteral("Memoria RAM en uso 514 MB"));
    EXPECT_EQ(s.totalGauge, 100);
    EXPECT_EQ(s.usedGauge, 50);
    EXPECT_EQ(s.freeGauge, 49);
    EXPECT_EQ(window.SampleCount, 0);
}

// The sample and the language are changed just after a refresh, so nothing new shows for 99 ticks.
// The hundredth tick applies both at once, using only the newest sample.
TEST_F(MainWindowTest, OnlyEveryHundredthCallRefreshesAndShowsTheNewestSample)
{
    tick(100);
    memory.current = {25769803776ull, 12884901888ull}; // 24 GiB, half free
    window.english();
    tick(99);
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Memoria total RAM del sistema 1028 MB"));
    tick(1);
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Total memory RAM of the system 24683 MB"));
    EXPECT_EQ(window.lbl_ramusada->text(), QStringLiteral("Memory RAM in use 12342 MB")); // 12341.5 -> 12342
    EXPECT_EQ(settled(window.ProgressBar_memoriadisponible), 50);
    EXPECT_EQ(settled(window.ProgressBar_usada), 50);
    // Longer figures in longer words still show whole: each line holds its text.
    for (const QLabel* label : {window.LblMaxPhyicalRam, window.lbl_ramusada, window.lblavailableRAM}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->sizeHint().height());
    }
}

// Hiding puts the window to sleep at a 1000 ms interval. Each slow tick then reads one sample but
// leaves the count at 0 and the hidden controls unchanged. Showing it restores the 10 ms pace and
// applies the newest sample at once.
TEST_F(MainWindowTest, HiddenWindowSamplesOncePerSlowTickAndCatchesUpBeforeItIsSeen)
{
    window.show();
    tick(100);
    window.hide();
    EXPECT_TRUE(window.isSleeping());
    EXPECT_EQ(window.Timerpbar->interval(), 1000);

    // Each slow tick samples and refreshes, but nothing on the hidden window
    // changes and no gauge starts sliding.
    VistaProg* gauges[] = {window.ProgressBar_memoriatotal, window.ProgressBar_usada,
                           window.ProgressBar_memoriadisponible};
    // The gauges are settled before the new sample, so a timer still running from the shown
    // refresh is not mistaken for one the hidden ticks started.
    for (VistaProg* gauge : gauges)
        settled(gauge); // the slide that started while shown ends on its own
    memory.current = {25769803776ull, 12884901888ull};
    const int readsBefore = memory.reads;
    tick(3);
    EXPECT_EQ(memory.reads, readsBefore + 3);
    EXPECT_EQ(window.SampleCount, 0);
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Memoria total RAM del sistema 1028 MB"));
    for (const VistaProg* gauge : gauges)
        EXPECT_FALSE(gauge->isRisingTimerEnabled() || gauge->isFallingTimerEnabled());

    // Shown again: the newest figures are in place before the first paint, and
    // sampling is back to its 10 ms pace.
    window.show();
    EXPECT_FALSE(window.isSleeping());
    EXPECT_EQ(window.Timerpbar->interval(), 10);
    // The figure is the 24 GiB sample read while hidden, not the one shown before hiding.
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Memoria total RAM del sistema 24683 MB"));
    EXPECT_EQ(settled(window.ProgressBar_usada), 50);
    EXPECT_EQ(window.SampleCount, 0);
    tick(99);
    EXPECT_EQ(window.SampleCount, 99); // the 10 ms count starts again from the refresh
}

// sleepWhileHidden also works on a window that was never shown. Its slow tick leaves Loading... in
// place, and the first show applies a sample and restores the 10 ms pace.
TEST_F(MainWindowTest, WindowNeverShownSleepsWhenToldAndWakesAtItsFirstShow)
{
    window.sleepWhileHidden();
    EXPECT_EQ(window.Timerpbar->interval(), 1000);
    tick(1);
    EXPECT_EQ(window.SampleCount, 0);
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Loading..."));
    window.show();
    EXPECT_EQ(window.Timerpbar->interval(), 10);
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Memoria total RAM del sistema 1028 MB"));
}

// With a total of zero there must be no division by zero: the labels read 0 MB, and the used and
// free gauges both settle at 0.
TEST_F(MainWindowTest, ZeroTotalShowsZerosWithoutFailing)
{
    memory.current = {0, 0};
    tick(100);
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Memoria total RAM del sistema 0 MB"));
    EXPECT_EQ(settled(window.ProgressBar_usada), 0);
    EXPECT_EQ(settled(window.ProgressBar_memoriadisponible), 0);
}

// idioma changes the button captions at once, but the label prefixes only at the next refresh, so
// the used label keeps Loading... until the hundredth tick.
TEST_F(MainWindowTest, LanguageSwitchChangesButtonsAtOnceAndPrefixesAtTheNextRefresh)
{
    EXPECT_EQ(window.cmd_optimizar->Caption(), QStringLiteral("Optimizar memoria RAM"));
    window.idioma(QStringLiteral("english"));
    EXPECT_EQ(window.cmd_optimizar->Caption(), QStringLiteral("Optimize memory RAM"));
    EXPECT_EQ(window.cmd_configuracion->Caption(), QStringLiteral("Configuration"));
    EXPECT_EQ(window.cmd_acercade->Caption(), QStringLiteral("Go to web site of Kestro"));
    EXPECT_EQ(window.lbl_ramusada->text(), QStringLiteral("Loading..."));
    tick(100);
    EXPECT_EQ(window.lbl_ramusada->text(), QStringLiteral("Memory RAM in use 514 MB"));
    // Only the exact lowercase key selects English. A capitalised key, an upper-case key, the
    // Spanish key and an empty string each give the Spanish captions.
    for (const char* key : {"English", "spanish", "", "ENGLISH"}) {
        window.idioma(QString::fromLatin1(key));
        EXPECT_EQ(window.cmd_configuracion->Caption(), QStringLiteral("Configuracion")) << key;
    }
}

// Enter on the button opens the address exactly once through the recording opener and starts no
// refresh, so the label keeps Loading...
TEST_F(MainWindowTest, WebSiteButtonOpensTheProductAddressAndLeavesTheWindowAlone)
{
    window.cmd_acercade->keyDown(ctlButton::kEnterKey);
    ASSERT_EQ(web.opened.size(), 1);
    EXPECT_EQ(web.opened[0], QUrl(frmindex::kProductAddress));
    EXPECT_EQ(window.LblMaxPhyicalRam->text(), QStringLiteral("Loading..."));
}

// Without Form_Load, the constructor already starts the 10 ms timer and hides the process
// indicator. It also fixes the size, with equal minimum and maximum sizes and no maximize button.
TEST(MainWindow, HasTheCaptionAndFixedSize)
{
    FakeMemory memory;
    RecordingWebOpener web;
    frmindex window(memory, web);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestro"));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.ProcessIndicator->isHidden());
    EXPECT_EQ(window.Timerpbar->interval(), 10);
    EXPECT_TRUE(window.Timerpbar->isActive());
}

// The background is shipped as its header and footer bands: the window shows them
// at its top and bottom with white between, pixel for pixel at 96 dpi.
TEST(MainWindow, BackgroundIsItsHeaderAndFooterBandsOnWhite)
{
    FakeMemory memory;
    RecordingWebOpener web;
    frmindex window(memory, web);
    // Every pixel check below assumes this size, so the test stops here when the window is scaled
    // on another screen.
    ASSERT_EQ(window.size(), QSize(501, 300)) << "a screen of 96 dpi";
    QImage shown(window.size(), QImage::Format_RGB32);
    window.render(&shown);
    const QImage top(QStringLiteral(":/assets/app/background_top.png"));
    const QImage bottom(QStringLiteral(":/assets/app/background_bottom.png"));
    ASSERT_EQ(top.size(), QSize(501, 56));
    ASSERT_EQ(bottom.size(), QSize(501, 50));
    // Rows 0 to 55 come from the 56-row top image, and rows 250 to 299 from the 50-row bottom
    // image shifted up by 250. Rows 56 to 249 are white. The sampled points include the edge rows
    // of each band.
    for (const QPoint at : {QPoint(30, 27), QPoint(300, 10), QPoint(500, 55)})
        EXPECT_EQ(shown.pixel(at), top.pixel(at)) << at.x() << "," << at.y();
    for (const QPoint at : {QPoint(10, 90), QPoint(5, 150), QPoint(500, 249)})
        EXPECT_EQ(shown.pixel(at), qRgb(255, 255, 255)) << at.x() << "," << at.y();
    for (const QPoint at : {QPoint(5, 250), QPoint(20, 250), QPoint(5, 299)})
        EXPECT_EQ(shown.pixel(at), bottom.pixel(at - QPoint(0, 250))) << at.x() << "," << at.y();
    // A part of the window painted again (another window moved off it) shows the
    // same as the whole, in each band and across them.
    for (const QRect part : {QRect(0, 20, 501, 30), QRect(100, 240, 300, 50), QRect(0, 270, 120, 30)}) {
        // The copy is blackened before the partial render, so any pixel of the part left unpainted
        // differs from the full render. The second region crosses from the white area into the
        // bottom band.
        QImage again = shown.copy();
        again.fill(Qt::black);
        window.render(&again, part.topLeft(), QRegion(part));
        EXPECT_EQ(again.copy(part), shown.copy(part)) << part.y() << " to " << part.bottom();
    }
}

} // namespace

namespace {
// Right after Form_Load, each gauge sits at 0 with its stored value as target and its rising timer
// on, so the slide goes upward from zero.
TEST(MainWindowGauges, SlideFromZeroToTheStoredValuesWhenTheWindowOpens)
{
    ScopedExecutableFolder programFolder;
    ScopedEventPump pump;
    FakeMemory memory;
    RecordingWebOpener web;
    frmindex window(memory, web);
    window.Timerpbar->stop();
    window.Form_Load();
    const VistaProg* gauges[] = {window.ProgressBar_memoriatotal, window.ProgressBar_usada,
                                 window.ProgressBar_memoriadisponible};
    const int stored[] = {10, 10, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gauges[i]->Value(), 0);
        EXPECT_EQ(gauges[i]->TargetValue(), stored[i]);
        EXPECT_TRUE(gauges[i]->isRisingTimerEnabled());
    }
}
} // namespace

// A classic family that is missing gets its stand-in where that one is installed.
TEST(ClassicFonts, MissingFamiliesGetTheirStandIns)
{
    substituteClassicFonts();
    const QStringList installed = QFontDatabase::families();
    const struct {
        const char* family;
        const char* standIn;
    } pairs[] = {{"Tahoma", "Liberation Sans Narrow"}, {"MS Sans Serif", "DejaVu Sans Condensed"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.family);
        // A family should get its substitute only when the family itself is absent and the
        // substitute is present. On a machine with the family installed, no substitute is
        // expected.
        const bool expected = !installed.contains(pair.family, Qt::CaseInsensitive)
                              && installed.contains(pair.standIn, Qt::CaseInsensitive);
        EXPECT_EQ(QFont::substitutes(pair.family).contains(pair.standIn, Qt::CaseInsensitive), expected);
    }
}

// Fonts are asked for by the family that draws them: a missing classic family by
// its stand-in, with the same metrics as through the substitution; any other
// font as it is. The stored font keeps its own name.
TEST(ClassicFonts, FontsAreAskedForByTheFamilyThatDrawsThem)
{
    // drawnFont should pick the first substitute when there is one, and otherwise the family
    // itself, keeping point size and weight. Equal advance and height show that the chosen family
    // measures the same as Qt's own substitution.
    substituteClassicFonts();
    for (const char* family : {"Tahoma", "MS Sans Serif"}) {
        SCOPED_TRACE(family);
        QFont font{QString::fromLatin1(family)};
        font.setPointSizeF(8.25);
        font.setBold(true);
        const QFont drawn = platform::drawnFont(font);
        const QStringList standIns = QFont::substitutes(font.family());
        EXPECT_EQ(drawn.family(), standIns.isEmpty() ? font.family() : standIns.first());
        EXPECT_EQ(drawn.pointSizeF(), 8.25);
        EXPECT_TRUE(drawn.bold());
        const QString text = QStringLiteral("Optimizar memoria RAM");
        EXPECT_EQ(QFontMetrics(drawn).horizontalAdvance(text), QFontMetrics(font).horizontalAdvance(text));
        EXPECT_EQ(QFontMetrics(drawn).height(), QFontMetrics(font).height());
    }
    // A font with no substitutes must come back equal in every property, not just in family.
    const QFont installed(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(platform::drawnFont(installed), installed);
}

namespace {

// A screen reader reads the window through Qt's accessibility: each skinned button
// is a push button named by its caption that its press action clicks, each gauge a
// progress bar named by the figure above it, its value the gauge's.
TEST_F(MainWindowTest, AScreenReaderReadsTheButtonsAndTheGaugesAndPressesAButton)
{
    // A refresh comes first, so each gauge's accessible name is a real figure and its value is one
    // the gauge has settled on.
    tick(100);
    const struct {
        VistaProg* gauge;
        QLabel* label;
    } gauges[] = {{window.ProgressBar_memoriatotal, window.LblMaxPhyicalRam},
                  {window.ProgressBar_usada, window.lbl_ramusada},
                  {window.ProgressBar_memoriadisponible, window.lblavailableRAM}};
    for (const auto& g : gauges) {
        QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(g.gauge);
        ASSERT_TRUE(gauge);
        EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
        EXPECT_EQ(gauge->text(QAccessible::Name), g.label->text());
        ASSERT_TRUE(gauge->valueInterface());
        EXPECT_EQ(gauge->valueInterface()->currentValue().toInt(), settled(g.gauge));
        EXPECT_EQ(gauge->valueInterface()->maximumValue().toInt(), 100);
    }

    // Each button must expose a non-empty name equal to its caption, and a press action.
    for (ctlButton* button : {window.cmd_optimizar, window.cmd_configuracion, window.cmd_acercade}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(face->text(QAccessible::Name), button->Caption());
        ASSERT_TRUE(face->actionInterface());
        EXPECT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // The press action clicks, once the call has returned.
    int clicks = 0;
    QObject::connect(window.cmd_acercade, &ctlButton::Click, [&] { ++clicks; });
    // doAction does not click before it returns. The click arrives through the event loop, which
    // is pumped in 50 ms slices for up to 5 seconds, and exactly one click must arrive.
    QAccessible::queryAccessibleInterface(window.cmd_acercade)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0);
    for (QDeadlineTimer deadline(5000); clicks == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(clicks, 1);
}

} // namespace

namespace {
// Installs itself as the desktop notifier while alive and puts back the previous one when
// destroyed. It records each notification as its title and body joined by a bar, and drops the
// click callback.
class RecordingNotifications : public platform::DesktopNotifier {
public:
    RecordingNotifications() { previous_ = platform::setDesktopNotifier(this); }
    ~RecordingNotifications() override { platform::setDesktopNotifier(previous_); }
    void show(const QString& title, const QString& body, std::function<void()>) override
    {
        shown << title + QStringLiteral(" | ") + body;
    }
    QStringList shown;

private:
    platform::DesktopNotifier* previous_;
};
} // namespace

// Each application the system closed is one notification naming it, in the language in use.
TEST_F(MainWindowTest, AnApplicationTheSystemClosedIsOneNotification)
{
    // The language is set before each emit and the earlier key is put back afterwards, so each
    // notification is worded in the language in use when it was emitted.
    RecordingNotifications notifications;
    const QString before = Language::key();
    Language::use(Language::kSpanishKey);
    emit window.watching().applicationClosed(
        {QStringLiteral("firefox"), QStringLiteral("Firefox"), 1'700'000'000, ApplicationClosed::Reason::OomKill});
    Language::use(Language::kEnglishKey);
    // A 100-character name is cut to its first 63 characters plus an ellipsis, and each close
    // reason chooses its own body text.
    emit window.watching().applicationClosed({QStringLiteral("long"), QString(100, u'x'), 1'700'000'001,
                                              ApplicationClosed::Reason::SystemdOomd});
    Language::use(before);
    EXPECT_EQ(notifications.shown,
              (QStringList{QStringLiteral("Firefox se cerró por falta de memoria | El núcleo terminó uno de sus "
                                          "procesos al quedarse sin memoria."),
                           QString(63, u'x') + QChar(0x2026)
                               + QStringLiteral(" was closed: memory ran out | systemd-oomd ended it.")}));
}

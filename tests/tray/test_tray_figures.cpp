/*
 * Tests the tray's memory figures from formatting to display. TrayFigures::line turns total and
 * available megabytes into a locale-formatted line. TrayMeter draws a usage bar onto the program's
 * picture and redraws only when the percent or the icon changes. The modSystray figure functions
 * merge the line into the tip and the bar into the shown icon. A TrayMenu test checks the order of
 * its actions. The module fixture clears TrayIconData and the stored figures before each test and
 * the figures after, because both are static module state.
 */
#include <tray/TrayFigures.h>
#include <tray/TrayMeter.h>
#include <tray/TrayMenu.h>
#include <tray/modSystray.h>

#include <support/RecordingTrayHost.h>

#include <QAction>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Only the number format follows the locale; the sentence is always the English format below.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);
const QLocale kSpanish(QLocale::Spanish, QLocale::Spain);
// %1 is the memory in use, %2 the total, %3 the percent as passed.
const QString kEnglishFormat = QStringLiteral("In use: %1 of %2 (%3 %)");

TEST(TrayFiguresTest, MegabytesUpToTenGigabytesAndGigabytesAbove)
{
    struct Case {
        double totalMB, availMB;
        int percent;
        QLocale locale;
        const char* expected;
    };
    // In use is total minus available: 16000 - 4000 = 12000 MB, and 12000 / 1024 gives 11.7 GB,
    // while 16000 / 1024 = 15.625 prints as 15.6. Totals up to 10240 MB stay in MB, and 10240.1
    // switches to GB. The percent is printed as given, not computed, so the last case shows 2.
    const Case cases[] = {
        {1028.5, 514.2, 50, kEnglish, "In use: 514 MB of 1028 MB (50 %)"}, // halves to even, as the window
        {10240.0, 2048.0, 80, kEnglish, "In use: 8192 MB of 10240 MB (80 %)"},
        {10240.1, 2048.0, 80, kEnglish, "In use: 8.0 GB of 10.0 GB (80 %)"},
        {16000.0, 4000.0, 75, kEnglish, "In use: 11.7 GB of 15.6 GB (75 %)"},
        {16000.0, 4000.0, 75, kSpanish, "In use: 11,7 GB of 15,6 GB (75 %)"},
        {40000.0, 39000.0, 2, kEnglish, "In use: 1.0 GB of 39.1 GB (2 %)"}, // the total decides the unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayFigures::line(kEnglishFormat, c.totalMB, c.availMB, c.percent, c.locale).toStdString(),
                  c.expected);
}

// A single flat colour, so any pixel changed outside the bar would show.
QImage programPicture(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgb(0x40, 0x60, 0xa0));
    return picture;
}

TEST(TrayMeterTest, TheBarFillsWithTheShareInUseGreenBelowEightyRedFromIt)
{
    struct Case {
        int percent;
        QRgb fill;
    };
    // Zero percent leaves only the track colour; 1 to 79 fills green and 80 or more fills red.
    for (const Case c : {Case{0, TrayMeter::kTrack}, Case{50, TrayMeter::kGreen}, Case{79, TrayMeter::kGreen},
                         Case{80, TrayMeter::kRed}, Case{100, TrayMeter::kRed}}) {
        const QImage drawn = TrayMeter::draw(programPicture(16), c.percent);
        const QRect bar = TrayMeter::barRect(drawn.size());
        // The fill runs from x = 1 to x = filled on the bar's middle row, so filled + 1 is the
        // first track pixel.
        const int filled = TrayMeter::filledWidth(bar.width(), c.percent);
        const int y = bar.center().y();
        EXPECT_EQ(drawn.pixel(1, y), filled > 0 ? c.fill : TrayMeter::kTrack) << c.percent;
        if (filled > 0) {
            EXPECT_EQ(drawn.pixel(filled, y), c.fill) << c.percent;
        }
        // A full bar has filled == width - 2, and no track pixel follows it.
        if (filled < bar.width() - 2) {
            EXPECT_EQ(drawn.pixel(filled + 1, y), TrayMeter::kTrack) << c.percent;
        }
        // The program's picture above the bar is untouched.
        EXPECT_EQ(drawn.pixel(8, 2), qRgb(0x40, 0x60, 0xa0)) << c.percent;
    }
    // For a 16-pixel bar, 50 % fills 7 pixels and 100 % fills 14. Values above 100 clamp to 14 and
    // values below 0 clamp to 0.
    EXPECT_EQ(TrayMeter::filledWidth(16, 50), 7);
    EXPECT_EQ(TrayMeter::filledWidth(16, 100), 14);
    EXPECT_EQ(TrayMeter::filledWidth(16, 140), 14);
    EXPECT_EQ(TrayMeter::filledWidth(16, -5), 0);
}

TEST(TrayMeterTest, PicturesAreDrawnAgainOnlyWhenTheWholePerCentChanges)
{
    TrayMeter meter;
    const QIcon program(QPixmap::fromImage(programPicture(16)));
    // The same cacheKey shows that the cached icon came back; drawings() counts the actual draws.
    const qint64 first = meter.icon(program, 42).cacheKey();
    EXPECT_EQ(meter.icon(program, 42).cacheKey(), first);
    EXPECT_EQ(meter.drawings(), 1);
    meter.icon(program, 43);
    EXPECT_EQ(meter.drawings(), 2);
    // A new icon with the same pixels still has its own cacheKey, so it is drawn again.
    const QIcon other(QPixmap::fromImage(programPicture(16)));
    meter.icon(other, 43);
    EXPECT_EQ(meter.drawings(), 3);
}

class TrayFiguresModuleTest : public ::testing::Test {
protected:
    TrayFiguresModuleTest()
    {
        modSystray::TrayIconData = {};
        modSystray::ClearTrayFigures();
    }
    ~TrayFiguresModuleTest() override { modSystray::ClearTrayFigures(); }

    // The tip up to its first NUL, without the padding.
    static QString tipOf(const platform::NotifyIconData& data) { return data.szTip.section(QChar(0), 0, 0); }
    static QRgb barPixel(const QIcon& icon)
    {
        const QImage image = icon.pixmap(16, 16).toImage();
        // Samples the icon at 16 x 16, two pixels into the bar on its middle row.
        return image.pixel(2, TrayMeter::barRect(image.size()).center().y());
    }

    RecordingTrayHost host;
    QWidget window;
    QIcon program{QPixmap::fromImage(programPicture(16))};
};

TEST_F(TrayFiguresModuleTest, TheTipGainsTheFiguresAndTheIconTheBar)
{
    // Figures set before any add are only stored.
    modSystray::SetTrayFigures(85, QStringLiteral("In use: 870 MB of 1024 MB (85 %)"));
    EXPECT_TRUE(host.requests.isEmpty()); // no icon yet: nothing to tell the host
    modSystray::AddTrayIcon(&window, program, QStringLiteral("Kestro"));
    ASSERT_EQ(host.requests.size(), 1);
    // The tip becomes the add's text, a newline, then the figures line; the shown icon carries the
    // bar, red at 85 %.
    EXPECT_EQ(tipOf(host.requests[0].data), QStringLiteral("Kestro\nIn use: 870 MB of 1024 MB (85 %)"));
    EXPECT_EQ(barPixel(host.shownIcon), TrayMeter::kRed);
    // The record keeps the icon it was given.
    EXPECT_EQ(modSystray::TrayIconData.hIcon.cacheKey(), program.cacheKey());

    // The same percent and text produce no request.
    modSystray::SetTrayFigures(85, QStringLiteral("In use: 870 MB of 1024 MB (85 %)"));
    EXPECT_EQ(host.requests.size(), 1); // nothing changed
    modSystray::SetTrayFigures(40, QStringLiteral("In use: 410 MB of 1024 MB (40 %)"));
    ASSERT_EQ(host.requests.size(), 2);
    EXPECT_EQ(host.requests[1].action, modSystray::NIM_MODIFY);
    EXPECT_EQ(tipOf(host.requests[1].data).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Kestro"));
    EXPECT_EQ(barPixel(host.shownIcon), TrayMeter::kGreen);

    modSystray::RemoveTrayIcon();
    // After removal, new figures produce no request.
    modSystray::SetTrayFigures(50, QStringLiteral("In use: 512 MB of 1024 MB (50 %)"));
    EXPECT_EQ(host.requests.size(), 3); // the removal only
}

// A different icon is shown as given, and figure refreshes do not replace it. Going back to the
// program's icon brings the bar back with the latest percent: 90 shows red.
TEST_F(TrayFiguresModuleTest, TheWorkingIconStandsUntilTheProgramIconComesBack)
{
    modSystray::AddTrayIcon(&window, program, QStringLiteral("Kestro"));
    modSystray::SetTrayFigures(30, QStringLiteral("a"));
    QPixmap workingPixmap(16, 16);
    workingPixmap.fill(Qt::yellow);
    const QIcon working(workingPixmap);
    modSystray::ChangeTrayIcon(working);
    EXPECT_EQ(host.shownIcon.cacheKey(), working.cacheKey());
    modSystray::SetTrayFigures(90, QStringLiteral("b")); // a refresh during the run
    EXPECT_EQ(host.shownIcon.cacheKey(), working.cacheKey());
    modSystray::ChangeTrayIcon(program);
    EXPECT_EQ(barPixel(host.shownIcon), TrayMeter::kRed);
}

// The details text is set by a separate call but lands second, between show and optimise.
TEST(TrayMenuTest, FourActionsInOrderWithTheTextsGiven)
{
    TrayMenu menu;
    menu.setTexts(QStringLiteral("Mostrar"), QStringLiteral("Optimizar"), QStringLiteral("Salir"));
    menu.setDetailsText(QStringLiteral("Detalles"));
    QStringList texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Mostrar"), QStringLiteral("Detalles"), QStringLiteral("Optimizar"),
                                  QStringLiteral("Salir")}));
}

} // namespace

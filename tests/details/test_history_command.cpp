/*
 * Checks the history export against one fixed history: twenty recorded minutes with an hour
 * unrecorded between them. The tests cover HistoryCommand's JSON, CSV and table forms, its run
 * entry point on a file on disk, and HistoryPlot's day view. The same history feeds every test, so
 * where its gap falls, which minute lacks figures and which carries applications fix the indices
 * expected below. Language::use switches a language shared by the whole process, so a test that
 * changes it sets English again before it ends.
 */
#include <core/language/Language.h>
#include <core/watching/HistoryFile.h>
#include <details/HistoryCommand.h>
#include <details/HistoryPlot.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kFirst = 1'700'000'040; // a whole minute
// Sixty minutes go unrecorded: minutes 0 to 9 keep their place and minutes 10 to 19 move by this
// much.
constexpr uint32_t kGapMinutes = 60;

// Ten minutes, an hour with nothing recorded, ten minutes more; the first minute
// names two applications (one id with a comma, a quote and a control character),
// the others none; the second lacks pressure and compressed figures.
MemoryHistory dayWithAGap()
{
    MemoryHistory history;
    for (uint32_t i = 0; i < 20; ++i) {
        MemorySample minute{};
        // Index 10 lands at kFirst + 70 × 60 = kFirst + 4200, so the minutes from kFirst + 600 to
        // kFirst + 4140 hold nothing.
        minute.time = kFirst + (i < 10 ? i : i + kGapMinutes) * 60;
        minute.totalKiB = 8'000'000;
        // Used grows by one KiB a minute so each row can be told apart: available is then
        // 5,000,000 in minute 0 and 4,999,999 in minute 1.
        minute.usedKiB = 3'000'000 + i;
        minute.cachedKiB = 1'000'000;
        minute.swapUsedKiB = 10;
        minute.compressedKiB = i == 1 ? MemorySample::kNoCompressedMemory : 5;
        // Pressure is kept as an int16 in hundredths: 250 comes out as 2.5 in the JSON and as 2.50
        // in the CSV.
        minute.pressureSome = i == 1 ? MemorySample::kUnknownPressure : int16_t(250);
        minute.pressureFull = i == 1 ? MemorySample::kUnknownPressure : int16_t(40);
        std::vector<ApplicationFigure> apps;
        if (i == 0)
            apps = {{QStringLiteral("firefox"), 900'000}, {QStringLiteral("odd,\"name\"\x1b"), 1024}};
        history.restoreMinute(minute, apps);
    }
    return history;
}

QString clock(uint32_t time)
{
    // Formats in local time, as the CSV and table output are compared with it, so the expectations
    // hold in any time zone.
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST(HistoryCommand, TheJsonHoldsEveryMinuteAndTheGap)
{
    const QJsonArray minutes = HistoryCommand::json(dayWithAGap())[QStringLiteral("minutes")].toArray();
    // Twenty recorded minutes plus one gap entry placed between the tenth and the eleventh.
    ASSERT_EQ(minutes.size(), 21);
    const QJsonObject first = minutes[0].toObject();
    EXPECT_EQ(first[QStringLiteral("time")].toInteger(), kFirst);
    EXPECT_EQ(first[QStringLiteral("total_kib")].toInteger(), 8'000'000);
    EXPECT_EQ(first[QStringLiteral("used_kib")].toInteger(), 3'000'000);
    // No field holds this figure: it is total minus used, 8,000,000 − 3,000,000.
    EXPECT_EQ(first[QStringLiteral("available_kib")].toInteger(), 5'000'000);
    EXPECT_EQ(first[QStringLiteral("cache_kib")].toInteger(), 1'000'000);
    EXPECT_EQ(first[QStringLiteral("swap_kib")].toInteger(), 10);
    EXPECT_EQ(first[QStringLiteral("compressed_kib")].toInteger(), 5);
    EXPECT_DOUBLE_EQ(first[QStringLiteral("pressure")][QStringLiteral("some_avg10")].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(first[QStringLiteral("pressure")][QStringLiteral("full_avg10")].toDouble(), 0.4);
    const QJsonArray apps = first[QStringLiteral("apps")].toArray();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0][QStringLiteral("id")].toString(), QStringLiteral("firefox"));
    EXPECT_EQ(apps[0][QStringLiteral("kib")].toInteger(), 900'000);

    const QJsonObject unknown = minutes[1].toObject();
    // Unknown figures become JSON null rather than zero; minute 1 is the one built with the
    // no-data markers.
    EXPECT_TRUE(unknown[QStringLiteral("compressed_kib")].isNull());
    EXPECT_TRUE(unknown[QStringLiteral("pressure")].isNull());
    EXPECT_TRUE(unknown[QStringLiteral("apps")].toArray().isEmpty());

    // The gap entry sits at index 10; its from is the first missing minute and its to equals the
    // time of the next recorded entry, checked at index 11.
    const QJsonObject gap = minutes[10].toObject()[QStringLiteral("gap")].toObject();
    EXPECT_EQ(gap[QStringLiteral("from")].toInteger(), kFirst + 10 * 60) << "the first minute not recorded";
    EXPECT_EQ(gap[QStringLiteral("to")].toInteger(), kFirst + (10 + kGapMinutes) * 60) << "the next one recorded";
    EXPECT_EQ(minutes[11].toObject()[QStringLiteral("time")].toInteger(), kFirst + (10 + kGapMinutes) * 60);
}

TEST(HistoryCommand, TheCsvAndTheTableShowTheGap)
{
    const MemoryHistory history = dayWithAGap();
    const QStringList lines = HistoryCommand::csv(history).split(QLatin1Char('\n'));
    // The text ends in a newline, so splitting on '\n' leaves an empty last element.
    ASSERT_EQ(lines.size(), 1 + 21 + 1); // the heading, the minutes and the gap, the last line's end
    // There are five application column pairs whether a minute has five applications, two or none.
    EXPECT_EQ(lines[0], QStringLiteral("time,total_kib,used_kib,available_kib,cache_kib,swap_kib,compressed_kib,"
                                       "pressure_some,pressure_full,app1,app1_kib,app2,app2_kib,app3,app3_kib,"
                                       "app4,app4_kib,app5,app5_kib"));
    // The odd id is quoted with its quotes doubled, and its control character is written out as
    // the four characters \x1b; the three unused application pairs stay as six empty fields.
    EXPECT_EQ(lines[1], clock(kFirst)
                            + QStringLiteral(",8000000,3000000,5000000,1000000,10,5,2.50,0.40,firefox,"
                                             "900000,\"odd,\"\"name\"\"\\x1b\",1024,,,,,,"));
    // Missing compressed and pressure figures are empty fields, followed by ten empty application
    // fields.
    EXPECT_EQ(lines[2], clock(kFirst + 60) + QStringLiteral(",8000000,3000001,4999999,1000000,10,,,,,,,,,,,,,"));
    EXPECT_EQ(lines[11], clock(kFirst + 10 * 60)) << "a gap: its first minute, nothing else";
    EXPECT_TRUE(lines[12].startsWith(clock(kFirst + (10 + kGapMinutes) * 60) + QLatin1Char(',')));

    Language::use(Language::kEnglishKey);
    // The table's words follow the language chosen just before, so each language's table is built
    // after switching.
    const QString english = HistoryCommand::table(history);
    EXPECT_TRUE(english.startsWith(QStringLiteral("Time"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral(" \n"))) << "no line ends in a space";
    EXPECT_TRUE(english.contains(QStringLiteral("Nothing recorded from %1 to %2 (Kestro was not running)")
                                     .arg(clock(kFirst + 10 * 60), clock(kFirst + (10 + kGapMinutes) * 60))));
    // Sizes are in MB of 1024 KiB, rounded: 900,000 KiB is 878.9 MB, shown as 879, and 1024 KiB
    // shows as 1.
    EXPECT_TRUE(english.contains(QStringLiteral("firefox 879 MB, odd,\"name\"\\x1b 1 MB\n"))) << english.toStdString();
    Language::use(Language::kSpanishKey);
    const QString spanish = HistoryCommand::table(history);
    EXPECT_TRUE(spanish.contains(QStringLiteral("Nada registrado"))) << spanish.toStdString();
    // Sets English again so that later tests start from it.
    Language::use(Language::kEnglishKey);
}

// The command reads the file: 0 when it printed it, 1 with a line on standard error
// when there is none or it was no history (then set aside).
TEST(HistoryCommand, RunsOnTheFileAlone)
{
    QTemporaryDir state;
    // The subfolder does not exist yet in the fresh temporary directory, so the first run finds no
    // file.
    const QString path = state.filePath(QStringLiteral("Kestro/history"));
    const uint32_t now = kFirst + 2 * 3600;
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // With no file, run returns 1, writes nothing to standard output and prints a line that starts
    // with the command's prefix and names the path.
    EXPECT_EQ(HistoryCommand::run(HistoryCommand::Form::Json, path, now, outStream, errStream), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.startsWith(QStringLiteral("kestro: ")) && err.contains(path)) << err.toStdString();

    ASSERT_TRUE(HistoryFile::save(path, dayWithAGap()));
    err.clear();
    EXPECT_EQ(HistoryCommand::run(HistoryCommand::Form::Csv, path, now, outStream, errStream), 0);
    EXPECT_TRUE(err.isEmpty());
    // out was still empty from the failed run, so it must equal exactly what csv() gives for the
    // history just saved and read back.
    EXPECT_EQ(out, HistoryCommand::csv(dayWithAGap()));

    QFile damaged(path);
    // Truncating and writing plain text leaves a file that exists but holds no history.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a history");
    damaged.close();
    out.clear();
    EXPECT_EQ(HistoryCommand::run(HistoryCommand::Form::Table, path, now, outStream, errStream), 1);
    EXPECT_TRUE(out.isEmpty());
    // err was empty after the successful run, so a single newline means exactly one message for
    // the damaged file.
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    // The unreadable file is set aside: something must exist at setAsidePath afterwards.
    EXPECT_TRUE(QFileInfo::exists(HistoryFile::setAsidePath(path)));
}

// The day's plot breaks its lines where nothing was recorded, says so when pointed
// there, and names a minute's largest applications.
TEST(HistoryPlotDay, BreaksAtTheGapAndNamesTheApplications)
{
    Language::use(Language::kEnglishKey);
    MemoryHistory history = dayWithAGap();
    MemorySample now{};
    // One minute and one second after the last recorded minute (i = 19 at kFirst + 79 × 60), so
    // the plot ends with a minute that has no applications.
    now.time = kFirst + (20 + kGapMinutes) * 60 + 1;
    now.totalKiB = 8'000'000;
    now.usedKiB = 3'000'000;
    now.pressureSome = now.pressureFull = MemorySample::kUnknownPressure;
    history.record(now);
    HistoryPlot plot(history);
    plot.setSpan(HistoryPlot::Span::Day);
    plot.resize(800, 200);

    const QImage image = plot.grab().toImage();
    // Only pixels exactly in the in-use colour are counted, and the rows above y = 30 are skipped.
    const auto inUseIn = [&image](int fromX, int toX) {
        int count = 0;
        for (int y = 30; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                count += image.pixelColor(x, y) == HistoryPlot::kInUse;
        return count;
    };
    // The gap takes the middle three quarters of the plot; its middle holds no line.
    EXPECT_EQ(inUseIn(300, 500), 0);
    // The gap is 60 of the roughly 81 minutes drawn, about three quarters of the width, so both
    // edges still hold recorded minutes.
    EXPECT_GT(inUseIn(0, 150), 0);
    EXPECT_GT(inUseIn(650, 800), 0);

    // x = 400 falls inside the gap, so the description is the gap sentence and not one minute's
    // figures.
    const QString inGap = plot.describeAt(400);
    EXPECT_TRUE(inGap.startsWith(QStringLiteral("Nothing recorded from"))) << inGap.toStdString();
    const QString atFirst = plot.describeAt(0);
    EXPECT_TRUE(atFirst.contains(QStringLiteral("Largest applications:\n  firefox: 879 MB\n  odd,\"name\"\\x1b: 1 MB")))
        << atFirst.toStdString();
    // The newest minute, the one added by record(now), carries no applications.
    EXPECT_FALSE(plot.describeAt(799).contains(QStringLiteral("Largest"))) << "no read that minute";
    EXPECT_EQ(plot.description(), plot.describeNewest()) << "nothing pointed at";

    // A screen reader hears of the moment pointed at, until the pointer leaves.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 100), QPointF(0, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &move);
    // Once the pointer moves over the plot, description() follows describeAt for that x until a
    // Leave event.
    EXPECT_EQ(plot.description(), atFirst);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&plot, &leave);
    EXPECT_EQ(plot.description(), plot.describeNewest());
}

} // namespace

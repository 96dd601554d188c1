/*
 * Turns the last day of a MemoryHistory into JSON, CSV or a text table, and run loads the history
 * file and prints one of these forms. All three forms walk the day through visit. It calls the gap
 * callback wherever two neighbouring minutes lie further apart than kDayGapSeconds, then the
 * minute callback for every sample. Each minute callback reads the sample and that minute's
 * largest applications by the same index. run checks the load outcome before any form is built;
 * when nothing was read, it writes only the reason on err.
 */
#include "details/HistoryCommand.h"

#include "core/language/DetailsTexts.h"
#include "core/language/Language.h"
#include "core/watching/HistoryFile.h"
#include "platform/os/EscapedText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <functional>

namespace HistoryCommand {

namespace {
// Looks the source text up under the "HistoryCommand" context; the QT_TRANSLATE_NOOP wrappers at
// the call sites only mark the strings for extraction, and this call translates them at run time.
QString say(const char* source)
{
    return Language::text("HistoryCommand", source);
}

// Each minute of the day in turn, and before a minute the gap since the one before.
void visit(const MemoryHistory& history, const std::function<void(uint32_t from, uint32_t to)>& gap,
           const std::function<void(std::size_t index)>& minute)
{
    const MemoryHistory::DayRing& day = history.lastDay();
    for (std::size_t i = 0; i < day.size(); ++i) {
        // The gap runs from the minute after the earlier sample to the later sample. For samples
        // at 1000 and 1300 it is gap(1060, 1300), provided 300 exceeds kDayGapSeconds. The first
        // sample never gets a gap before it.
        if (i > 0 && day.at(i).time - day.at(i - 1).time > MemoryHistory::kDayGapSeconds)
            gap(day.at(i - 1).time + 60, day.at(i).time);
        minute(i);
    }
}

QString clockTime(uint32_t time)
{
    // Converts to local time with a fixed pattern, not the locale's, so every time has the same
    // length; table relies on that for its column width.
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A field of a CSV line: quoted where it holds a comma, a quote or a line end.
QString csvField(const QString& text)
{
    // Fields without a comma, quote or line end pass through unchanged, spaces included.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled inside the surrounding quotes, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
} // namespace

QJsonObject json(const MemoryHistory& history)
{
    const MemoryHistory::DayRing& day = history.lastDay();
    QJsonArray minutes;
    visit(
        history,
        [&minutes](uint32_t from, uint32_t to) {
            // The gap's "to" is the next recorded minute, not the last unrecorded one.
            minutes.append(QJsonObject{{QStringLiteral("gap"), QJsonObject{{QStringLiteral("from"), double(from)},
                                                                           {QStringLiteral("to"), double(to)}}}});
        },
        [&](std::size_t i) {
            // Every figure is written as a JSON double, so a KiB value is exact up to 2^53.
            const MemorySample& s = day.at(i);
            QJsonArray apps;
            // The index i serves both the minute sample and the applications kept for that minute,
            // so the two must stay aligned in the history.
            for (const ApplicationFigure& app : history.applicationsOfDay(i))
                apps.append(QJsonObject{{QStringLiteral("id"), app.id}, {QStringLiteral("kib"), double(app.kib)}});
            // Pressure is kept in hundredths of a per cent: 1234 becomes 12.34. Compressed size
            // and pressure become null when the sample does not know them, rather than 0.
            minutes.append(QJsonObject{
                {QStringLiteral("time"), double(s.time)},
                {QStringLiteral("total_kib"), double(s.totalKiB)},
                {QStringLiteral("used_kib"), double(s.usedKiB)},
                {QStringLiteral("available_kib"), double(s.availableKiB())},
                {QStringLiteral("cache_kib"), double(s.cachedKiB)},
                {QStringLiteral("swap_kib"), double(s.swapUsedKiB)},
                {QStringLiteral("compressed_kib"),
                 s.compressedKnown() ? QJsonValue(double(s.compressedKiB)) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("pressure"),
                 s.pressureKnown() ? QJsonValue(QJsonObject{{QStringLiteral("some_avg10"), s.pressureSome / 100.0},
                                                            {QStringLiteral("full_avg10"), s.pressureFull / 100.0}})
                                   : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("apps"), apps},
            });
        });
    return QJsonObject{{QStringLiteral("minutes"), minutes}};
}

QString csv(const MemoryHistory& history)
{
    QStringList heading{
        QStringLiteral("time"),           QStringLiteral("total_kib"),     QStringLiteral("used_kib"),
        QStringLiteral("available_kib"),  QStringLiteral("cache_kib"),     QStringLiteral("swap_kib"),
        QStringLiteral("compressed_kib"), QStringLiteral("pressure_some"), QStringLiteral("pressure_full")};
    // Two columns per kept application: its id, then its size, numbered from 1.
    for (std::size_t n = 1; n <= MemoryHistory::kLargestApplications; ++n)
        heading << QStringLiteral("app%1").arg(n) << QStringLiteral("app%1_kib").arg(n);
    QString out = heading.join(QLatin1Char(',')) + QLatin1Char('\n');
    const MemoryHistory::DayRing& day = history.lastDay();
    // Hundredths to a fixed two-decimal per cent, for example 250 gives "2.50"; the C locale's
    // point is used, not the language's.
    const auto percent = [](int16_t hundredths) { return QString::number(hundredths / 100.0, 'f', 2); };
    visit(
        history, [&out](uint32_t from, uint32_t) { out += clockTime(from) + QLatin1Char('\n'); },
        [&](std::size_t i) {
            const MemorySample& s = day.at(i);
            QStringList fields{clockTime(s.time),
                               QString::number(s.totalKiB),
                               QString::number(s.usedKiB),
                               QString::number(s.availableKiB()),
                               QString::number(s.cachedKiB),
                               QString::number(s.swapUsedKiB),
                               s.compressedKnown() ? QString::number(s.compressedKiB) : QString(),
                               s.pressureKnown() ? percent(s.pressureSome) : QString(),
                               s.pressureKnown() ? percent(s.pressureFull) : QString()};
            const std::vector<ApplicationFigure> apps = history.applicationsOfDay(i);
            // Missing applications give empty fields, so every line has as many columns as the
            // heading.
            for (std::size_t n = 0; n < MemoryHistory::kLargestApplications; ++n) {
                // The id is escaped first and then quoted for CSV where it needs it.
                fields << (n < apps.size() ? csvField(platform::escapedLine(apps[n].id)) : QString())
                       << (n < apps.size() ? QString::number(apps[n].kib) : QString());
            }
            out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        });
    return out;
}

QString table(const MemoryHistory& history)
{
    const QLocale locale = Language::locale();
    // DetailsTexts::size is given bytes, hence the factor 1024. Each figure is padded on the left
    // to ten characters to form a column.
    const auto size = [](uint64_t kib) { return DetailsTexts::size(kib * 1024).rightJustified(10); };
    const QString unknown = QStringLiteral("—");
    const QString timeHeading = say(QT_TRANSLATE_NOOP("HistoryCommand", "Time"));
    // The time column is as wide as the wider of the translated heading and a formatted time, so
    // translated headings keep the rows aligned.
    const int timeWidth = int(std::max<qsizetype>(timeHeading.size(), clockTime(0).size()));
    QStringList heading{timeHeading.leftJustified(timeWidth)};
    for (const char* column :
         {QT_TRANSLATE_NOOP("HistoryCommand", "Total"), QT_TRANSLATE_NOOP("HistoryCommand", "In use"),
          QT_TRANSLATE_NOOP("HistoryCommand", "Available"), QT_TRANSLATE_NOOP("HistoryCommand", "Cache"),
          QT_TRANSLATE_NOOP("HistoryCommand", "Swap"), QT_TRANSLATE_NOOP("HistoryCommand", "Compressed"),
          QT_TRANSLATE_NOOP("HistoryCommand", "Pressure")})
        heading << say(column).rightJustified(10);
    heading << say(QT_TRANSLATE_NOOP("HistoryCommand", "Largest applications"));
    QString out = heading.join(QLatin1Char(' ')) + QLatin1Char('\n');
    const MemoryHistory::DayRing& day = history.lastDay();
    visit(
        history,
        [&out](uint32_t from, uint32_t to) {
            out += say(QT_TRANSLATE_NOOP("HistoryCommand", "Nothing recorded from %1 to %2 (Kestro was not running)"))
                       .arg(clockTime(from), clockTime(to))
                   + QLatin1Char('\n');
        },
        [&](std::size_t i) {
            const MemorySample& s = day.at(i);
            QStringList apps;
            for (const ApplicationFigure& app : history.applicationsOfDay(i))
                apps << platform::escapedLine(app.id) + QLatin1Char(' ') + DetailsTexts::size(app.kib * 1024);
            // The table shows only the "some" pressure; an unknown compressed size or pressure
            // shows a dash.
            const QStringList fields{
                clockTime(s.time).leftJustified(timeWidth),
                size(s.totalKiB),
                size(s.usedKiB),
                size(s.availableKiB()),
                size(s.cachedKiB),
                size(s.swapUsedKiB),
                (s.compressedKnown() ? DetailsTexts::size(s.compressedKiB * 1024) : unknown).rightJustified(10),
                (s.pressureKnown() ? locale.toString(s.pressureSome / 100.0, 'f', 2) + QStringLiteral(" %") : unknown)
                    .rightJustified(10),
                apps.join(QStringLiteral(", "))};
            QString line = fields.join(QLatin1Char(' '));
            // With no applications, the join leaves a trailing separator; it is trimmed here.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        });
    return out;
}

int run(Form form, const QString& path, uint32_t now, QTextStream& out, QTextStream& err)
{
    // A reader that goes away (kestro --history | head) ends the program quietly.
    std::signal(SIGPIPE, SIG_DFL);
    MemoryHistory history;
    // Only the Read outcome goes on to printing. A missing file gets its own message naming the
    // path; any other outcome prints the loader's notice.
    const HistoryFile::LoadResult loaded = HistoryFile::load(path, now, history);
    if (loaded.outcome != HistoryFile::LoadResult::Outcome::Read) {
        const QString why =
            loaded.outcome == HistoryFile::LoadResult::Outcome::Missing
                ? say(QT_TRANSLATE_NOOP("HistoryCommand", "No history is kept yet: %1 does not exist.")).arg(path)
                : loaded.notice;
        err << "kestro: " << platform::escapedLine(why) << '\n';
        err.flush();
        return 1;
    }
    if (form == Form::Json)
        out << platform::escapedJson(QString::fromUtf8(QJsonDocument(json(history)).toJson(QJsonDocument::Compact)))
            << '\n';
    else if (form == Form::Csv)
        out << csv(history);
    else
        out << table(history);
    out.flush();
    return 0;
}

} // namespace HistoryCommand

/*
 * Turns a low-memory warning, a watch sample or a closed-application event into translated user
 * texts and into JSON records for the watch command. headline and body make the notification text;
 * line, json and jsonLine reuse them with a timestamp, so the terminal, the JSON "text" field and
 * the notification say the same words. Sizes go through DetailsTexts::size and percentages through
 * the local percent helper in the interface language's locale. Terminal lines pass through
 * escapedLine or escapedJson last, after all text is put together.
 */
#include "core/language/WatchTexts.h"

#include "core/language/DetailsTexts.h"

#include "core/language/Language.h"
#include "platform/os/EscapedText.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace {
QString percent(double value)
{
    // Below 10 one decimal is kept and from 10 up none, in the interface locale: 4.56 reads as 4.6
    // and 23.4 as 23 in English.
    return Language::locale().toString(value, 'f', value < 10 ? 1 : 0);
}

QJsonValue orNull(const std::optional<double>& value)
{
    // An empty optional becomes JSON null, so the key is present even when the kernel gives no
    // pressure figure.
    return value ? QJsonValue(*value) : QJsonValue();
}
} // namespace

QString WatchTexts::text(const char* source)
{
    return Language::text("WatchTexts", source);
}

QString WatchTexts::headline(const LowMemoryWarning& warning)
{
    if (const auto& grew = warning.grewMost) {
        const QString growth = DetailsTexts::size(grew->growth());
        // A growth within the last minute or so reads as "in the last minute".
        const int minutes = int(std::clamp<int64_t>((warning.spanSeconds + 30) / 60, 1, 1'000'000));
        // Adding 30 before dividing rounds to the nearest minute: 89 s gives 1, 90 s gives 2, and
        // under 30 s gives 0, raised to 1. The minutes pick the plural form through %n before arg
        // fills %1 and %2.
        return QCoreApplication::translate("WatchTexts", "Low memory: %1 grew by %2 in %n minute(s)", nullptr, minutes)
            .arg(platform::shortenedName(grew->name), growth);
    }
    return text(QT_TRANSLATE_NOOP("WatchTexts", "Low memory: %1 available"))
        .arg(DetailsTexts::size(warning.sample.available));
}

QString WatchTexts::body(const LowMemoryWarning& warning)
{
    const WatchSample& sample = warning.sample;
    const QString available = DetailsTexts::size(sample.available);
    const QString total = DetailsTexts::size(sample.total);
    // When the pressure figure exists it leads the sentence; otherwise only the available and
    // total sizes are given.
    QString body = sample.pressureSome
                       ? text(QT_TRANSLATE_NOOP("WatchTexts", "Memory pressure %1 %, %2 available of %3."))
                             .arg(percent(*sample.pressureSome), available, total)
                       : text(QT_TRANSLATE_NOOP("WatchTexts", "%1 available of %2.")).arg(available, total);
    // The largest application is appended as a second sentence only when the warning names one.
    if (const auto& largest = warning.largest)
        body += QLatin1Char(' ')
                + text(QT_TRANSLATE_NOOP("WatchTexts", "Largest: %1 (%2)."))
                      .arg(platform::shortenedName(largest->name), DetailsTexts::size(largest->memory));
    return body;
}

QString WatchTexts::tooltipLine(const WatchSample& sample)
{
    const QString available = DetailsTexts::size(sample.available);
    if (sample.pressureSome)
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Memory low: pressure %1 %, %2 available"))
            .arg(percent(*sample.pressureSome), available);
    return text(QT_TRANSLATE_NOOP("WatchTexts", "Memory low: %1 available")).arg(available);
}

QString WatchTexts::line(const LowMemoryWarning& warning, const QDateTime& time)
{
    // The escaping runs on the finished line, so application names inside the headline and body
    // are escaped with the rest.
    return platform::escapedLine(time.toString(Qt::ISODate) + QLatin1Char(' ') + headline(warning)
                                 + QStringLiteral(". ") + body(warning));
}

QString WatchTexts::opening(const std::optional<WatchSample>& sample)
{
    const QString lasting = QString::number(LowMemoryWatch::kLastingSeconds);
    // Without a sample only the thresholds can be stated, the available limit as a percentage
    // rather than a size.
    if (!sample)
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Watching memory: its figures cannot be read yet. A warning "
                                                    "comes when, for %1 s, the pressure is %2 % or more or less "
                                                    "than %3 % of the memory is available."))
            .arg(lasting, percent(LowMemoryWatch::kPressureLimit), QString::number(LowMemoryWatch::kAvailablePercent));
    const QString available = DetailsTexts::size(sample->available);
    const QString total = DetailsTexts::size(sample->total);
    // The available-percent threshold is turned into a size of this machine's memory, multiplying
    // the total before dividing by 100.
    const QString least = DetailsTexts::size(sample->total * LowMemoryWatch::kAvailablePercent / 100);
    if (sample->pressureSome)
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Watching memory: %1 available of %2, pressure %3 %. A warning "
                                                    "comes when, for %4 s, the pressure is %5 % or more or less "
                                                    "than %6 is available."))
            .arg(available, total, percent(*sample->pressureSome), lasting, percent(LowMemoryWatch::kPressureLimit),
                 least);
    return text(QT_TRANSLATE_NOOP("WatchTexts", "Watching memory: %1 available of %2 (the kernel gives no "
                                                "pressure figures). A warning comes when, for %3 s, less than %4 "
                                                "is available."))
        .arg(available, total, lasting, least);
}

QString WatchTexts::jsonLine(const LowMemoryWarning& warning, const QDateTime& time)
{
    // The object is written compactly, so it fits one line, and decoded from UTF-8 before
    // escaping.
    return platform::escapedJson(QString::fromUtf8(QJsonDocument(json(warning, time)).toJson(QJsonDocument::Compact)));
}

QJsonObject WatchTexts::json(const LowMemoryWarning& warning, const QDateTime& time)
{
    const WatchSample& sample = warning.sample;
    // grew_most and largest start as null so both keys are always present; the inserts below
    // replace them when the warning has them. Byte counts are written as doubles.
    QJsonObject object{
        {QStringLiteral("time"), time.toString(Qt::ISODate)},
        {QStringLiteral("text"), headline(warning) + QStringLiteral(". ") + body(warning)},
        {QStringLiteral("pressure_some_avg10"), orNull(sample.pressureSome)},
        {QStringLiteral("available"), double(sample.available)},
        {QStringLiteral("total"), double(sample.total)},
        {QStringLiteral("grew_most"), QJsonValue()},
        {QStringLiteral("largest"), QJsonValue()},
    };
    if (const auto& grew = warning.grewMost)
        object.insert(QStringLiteral("grew_most"),
                      QJsonObject{{QStringLiteral("id"), grew->id},
                                  {QStringLiteral("name"), grew->name},
                                  {QStringLiteral("growth"), double(grew->growth())},
                                  {QStringLiteral("seconds"), double(warning.spanSeconds)}});
    if (const auto& largest = warning.largest)
        object.insert(QStringLiteral("largest"), QJsonObject{{QStringLiteral("id"), largest->id},
                                                             {QStringLiteral("name"), largest->name},
                                                             {QStringLiteral("memory"), double(largest->memory)}});
    return object;
}

QString WatchTexts::closedHeadline(const ApplicationClosed& closed)
{
    return text(QT_TRANSLATE_NOOP("WatchTexts", "%1 was closed: memory ran out"))
        .arg(platform::shortenedName(closed.name));
}

QString WatchTexts::closedReason(const ApplicationClosed& closed)
{
    switch (closed.reason) {
    case ApplicationClosed::Reason::OomKill:
        return text(QT_TRANSLATE_NOOP("WatchTexts", "The kernel's out-of-memory killer ended one of its processes."));
    case ApplicationClosed::Reason::OomGroupKill:
        return text(QT_TRANSLATE_NOOP("WatchTexts", "The kernel's out-of-memory killer ended all its processes."));
    case ApplicationClosed::Reason::SystemdOomd:
        return text(QT_TRANSLATE_NOOP("WatchTexts", "systemd-oomd ended it."));
    }
    // Reached only for a reason value outside the three cases, giving an empty reason.
    return {};
}

namespace {
QString isoTime(uint32_t time)
{
    // The event time is seconds since the epoch, shown in local time in ISO 8601 form.
    return QDateTime::fromSecsSinceEpoch(time).toString(Qt::ISODate);
}
} // namespace

QString WatchTexts::closedLine(const ApplicationClosed& closed)
{
    return platform::escapedLine(isoTime(closed.time) + QLatin1Char(' ') + closedHeadline(closed)
                                 + QStringLiteral(". ") + closedReason(closed));
}

QJsonObject WatchTexts::closedJson(const ApplicationClosed& closed)
{
    // The reason is written as its key from reasonKey, not as the translated text, and no escaping
    // happens until closedJsonLine.
    return QJsonObject{
        {QStringLiteral("event"), QStringLiteral("closed")},
        {QStringLiteral("app"), closed.id},
        {QStringLiteral("name"), closed.name},
        {QStringLiteral("reason"), ApplicationClosed::reasonKey(closed.reason)},
        {QStringLiteral("time"), isoTime(closed.time)},
    };
}

QString WatchTexts::closedJsonLine(const ApplicationClosed& closed)
{
    return platform::escapedJson(QString::fromUtf8(QJsonDocument(closedJson(closed)).toJson(QJsonDocument::Compact)));
}

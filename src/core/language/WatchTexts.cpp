#include "core/language/WatchTexts.h"

#include "core/language/DetailsTexts.h"

#include "core/language/Language.h"
#include "platform/os/EscapedText.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

namespace {
QString percent(double value, bool english)
{
    return QLocale(english ? QLocale::English : QLocale::Spanish).toString(value, 'f', value < 10 ? 1 : 0);
}

QJsonValue orNull(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}
} // namespace

QString WatchTexts::text(const char* source, bool english)
{
    return Language::text("WatchTexts", source, english);
}

QString WatchTexts::headline(const LowMemoryWarning& warning, bool english)
{
    if (const auto& grew = warning.grewMost) {
        const QString growth = DetailsTexts::size(grew->growth(), english);
        const int64_t minutes = (warning.spanSeconds + 30) / 60;
        if (minutes <= 1)
            return text(QT_TRANSLATE_NOOP("WatchTexts", "Low memory: %1 grew by %2 in the last minute"), english)
                .arg(platform::shortenedName(grew->name), growth);
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Low memory: %1 grew by %2 in %3 minutes"), english)
            .arg(platform::shortenedName(grew->name), growth, QString::number(minutes));
    }
    return text(QT_TRANSLATE_NOOP("WatchTexts", "Low memory: %1 available"), english)
        .arg(DetailsTexts::size(warning.sample.available, english));
}

QString WatchTexts::body(const LowMemoryWarning& warning, bool english)
{
    const WatchSample& sample = warning.sample;
    const QString available = DetailsTexts::size(sample.available, english);
    const QString total = DetailsTexts::size(sample.total, english);
    QString body = sample.pressureSome
                       ? text(QT_TRANSLATE_NOOP("WatchTexts", "Memory pressure %1 %, %2 available of %3."), english)
                             .arg(percent(*sample.pressureSome, english), available, total)
                       : text(QT_TRANSLATE_NOOP("WatchTexts", "%1 available of %2."), english).arg(available, total);
    if (const auto& largest = warning.largest)
        body += QLatin1Char(' ')
                + text(QT_TRANSLATE_NOOP("WatchTexts", "Largest: %1 (%2)."), english)
                      .arg(platform::shortenedName(largest->name), DetailsTexts::size(largest->memory, english));
    return body;
}

QString WatchTexts::tooltipLine(const WatchSample& sample, bool english)
{
    const QString available = DetailsTexts::size(sample.available, english);
    if (sample.pressureSome)
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Memory low: pressure %1 %, %2 available"), english)
            .arg(percent(*sample.pressureSome, english), available);
    return text(QT_TRANSLATE_NOOP("WatchTexts", "Memory low: %1 available"), english).arg(available);
}

QString WatchTexts::line(const LowMemoryWarning& warning, const QDateTime& time, bool english)
{
    return platform::escapedLine(time.toString(Qt::ISODate) + QLatin1Char(' ') + headline(warning, english)
                                 + QStringLiteral(". ") + body(warning, english));
}

QString WatchTexts::opening(const std::optional<WatchSample>& sample, bool english)
{
    const QString lasting = QString::number(LowMemoryWatch::kLastingSeconds);
    if (!sample)
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Watching memory: its figures cannot be read yet. A warning "
                                                    "comes when, for %1 s, the pressure is %2 % or more or less "
                                                    "than %3 % of the memory is available."),
                    english)
            .arg(lasting, percent(LowMemoryWatch::kPressureLimit, english),
                 QString::number(LowMemoryWatch::kAvailablePercent));
    const QString available = DetailsTexts::size(sample->available, english);
    const QString total = DetailsTexts::size(sample->total, english);
    const QString least = DetailsTexts::size(sample->total * LowMemoryWatch::kAvailablePercent / 100, english);
    if (sample->pressureSome)
        return text(QT_TRANSLATE_NOOP("WatchTexts", "Watching memory: %1 available of %2, pressure %3 %. A warning "
                                                    "comes when, for %4 s, the pressure is %5 % or more or less "
                                                    "than %6 is available."),
                    english)
            .arg(available, total, percent(*sample->pressureSome, english), lasting,
                 percent(LowMemoryWatch::kPressureLimit, english), least);
    return text(QT_TRANSLATE_NOOP("WatchTexts", "Watching memory: %1 available of %2 (the kernel gives no "
                                                "pressure figures). A warning comes when, for %3 s, less than %4 "
                                                "is available."),
                english)
        .arg(available, total, lasting, least);
}

QString WatchTexts::jsonLine(const LowMemoryWarning& warning, const QDateTime& time, bool english)
{
    return platform::escapedJson(
        QString::fromUtf8(QJsonDocument(json(warning, time, english)).toJson(QJsonDocument::Compact)));
}

QJsonObject WatchTexts::json(const LowMemoryWarning& warning, const QDateTime& time, bool english)
{
    const WatchSample& sample = warning.sample;
    QJsonObject object{
        {QStringLiteral("time"), time.toString(Qt::ISODate)},
        {QStringLiteral("text"), headline(warning, english) + QStringLiteral(". ") + body(warning, english)},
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

/*
 * Builds the texts of a low-memory warning, in English or Spanish, for the watch's printed line,
 * its JSON object and the tray tooltip. Each phrase goes through text(), which returns Qt's
 * translation in English and otherwise looks the English source up in a fixed Spanish table.
 * headline() and body() are the two halves that line() and json() join with ". ". tooltipLine() is
 * built apart from them, from a sample alone.
 */
#include "details/WatchTexts.h"

#include "details/DetailsTexts.h"

#include <QHash>
#include <QJsonValue>
#include <QLocale>

namespace {
// Keyed by the English source exactly as it is passed to text(). A key that differs by one
// character is not found, and that phrase then falls back to Qt's translation. The table is built
// once, at the first call.
const QHash<QString, QString>& spanishTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("Low memory: %1 grew by %2 in %3 minutes"),
         QStringLiteral("Memoria baja: %1 ha crecido %2 en %3 minutos")},
        {QStringLiteral("Low memory: %1 grew by %2 in the last minute"),
         QStringLiteral("Memoria baja: %1 ha crecido %2 en el último minuto")},
        {QStringLiteral("Low memory: %1 available"), QStringLiteral("Memoria baja: %1 disponibles")},
        {QStringLiteral("Memory pressure %1 %, %2 available of %3."),
         QStringLiteral("Presión de memoria %1 %, %2 disponibles de %3.")},
        {QStringLiteral("%1 available of %2."), QStringLiteral("%1 disponibles de %2.")},
        {QStringLiteral("Largest: %1 (%2)."), QStringLiteral("La mayor: %1 (%2).")},
        {QStringLiteral("Memory low: %1 available"), QStringLiteral("Memoria baja: %1 disponibles")},
        {QStringLiteral("Memory low: pressure %1 %, %2 available"),
         QStringLiteral("Memoria baja: presión %1 %, %2 disponibles")},
        {QStringLiteral("Details"), QStringLiteral("Detalles")},
        {QStringLiteral("Optimize"), QStringLiteral("Optimizar")},
        {QStringLiteral("Warn when memory runs low"), QStringLiteral("Avisar cuando falte memoria")},
        {QStringLiteral("Free memory"), QStringLiteral("Liberar memoria")},
        {QStringLiteral("This system does not let a program ask for one application's memory back."),
         QStringLiteral("Este sistema no permite a un programa pedir que se libere la memoria de una aplicación.")},
        {QStringLiteral("This application belongs to another user."),
         QStringLiteral("Esta aplicación pertenece a otro usuario.")},
        {QStringLiteral("This application's memory is not counted apart from the rest."),
         QStringLiteral("La memoria de esta aplicación no se cuenta aparte del resto.")},
        {QStringLiteral("This system's kernel cannot free one application's memory (it needs Linux 5.19 or later)."),
         QStringLiteral("El núcleo de este sistema no puede liberar la memoria de una aplicación (necesita Linux "
                        "5.19 o posterior).")},
        {QStringLiteral("Only an application started as a unit of its own can be freed alone."),
         QStringLiteral("Solo se puede liberar por separado una aplicación iniciada como unidad propia.")},
        {QStringLiteral("No application with the id %1 is running as a unit of its own."),
         QStringLiteral("No hay ninguna aplicación con el identificador %1 en una unidad propia.")},
    };
    return texts;
}

QString percent(double value, bool english)
{
    // One decimal below 10 and none from 10 up, with the locale's decimal mark. For example, 4.25
    // gives "4.3" in English and "4,3" in Spanish, while 12.6 gives "13".
    return QLocale(english ? QLocale::English : QLocale::Spanish).toString(value, 'f', value < 10 ? 1 : 0);
}

QJsonValue orNull(const std::optional<double>& value)
{
    // An absent value becomes JSON null, so the key is still written rather than left out.
    return value ? QJsonValue(*value) : QJsonValue();
}
} // namespace

QString WatchTexts::text(const char* source, bool english)
{
    // QT_TR_NOOP only marks the source for translation; the lookup happens here at run time.
    const QString translated = tr(source);
    if (english)
        return translated;
    // The fromUtf8 conversion matters because the keys hold non-ASCII Spanish text only on the
    // value side, and the sources must compare equal to the table's keys.
    return spanishTexts().value(QString::fromUtf8(source), translated);
}

QString WatchTexts::headline(const LowMemoryWarning& warning, bool english)
{
    // Growth takes precedence: when an application grew, the headline names it. Otherwise the
    // headline gives only what memory is available.
    if (const auto& grew = warning.grewMost) {
        const QString growth = DetailsTexts::size(grew->growth(), english);
        // Rounds the span to the nearest minute. For example, 89 s gives (89+30)/60 = 1, the "last
        // minute" wording, while 90 s gives 120/60 = 2, "in 2 minutes". Any span under 90 s counts
        // as one minute.
        const int64_t minutes = (warning.spanSeconds + 30) / 60;
        if (minutes <= 1)
            return text(QT_TR_NOOP("Low memory: %1 grew by %2 in the last minute"), english).arg(grew->name, growth);
        return text(QT_TR_NOOP("Low memory: %1 grew by %2 in %3 minutes"), english)
            .arg(grew->name, growth, QString::number(minutes));
    }
    return text(QT_TR_NOOP("Low memory: %1 available"), english)
        .arg(DetailsTexts::size(warning.sample.available, english));
}

QString WatchTexts::body(const LowMemoryWarning& warning, bool english)
{
    const WatchSample& sample = warning.sample;
    const QString available = DetailsTexts::size(sample.available, english);
    const QString total = DetailsTexts::size(sample.total, english);
    // With a pressure reading the sentence leads with it; without one, only available of total is
    // given.
    QString body = sample.pressureSome ? text(QT_TR_NOOP("Memory pressure %1 %, %2 available of %3."), english)
                                             .arg(percent(*sample.pressureSome, english), available, total)
                                       : text(QT_TR_NOOP("%1 available of %2."), english).arg(available, total);
    // The largest application is appended only when the warning carries one.
    if (const auto& largest = warning.largest)
        body += QLatin1Char(' ')
                + text(QT_TR_NOOP("Largest: %1 (%2)."), english)
                      .arg(largest->name, DetailsTexts::size(largest->memory, english));
    return body;
}

QString WatchTexts::tooltipLine(const WatchSample& sample, bool english)
{
    const QString available = DetailsTexts::size(sample.available, english);
    if (sample.pressureSome)
        return text(QT_TR_NOOP("Memory low: pressure %1 %, %2 available"), english)
            .arg(percent(*sample.pressureSome, english), available);
    return text(QT_TR_NOOP("Memory low: %1 available"), english).arg(available);
}

QString WatchTexts::line(const LowMemoryWarning& warning, const QDateTime& time, bool english)
{
    // The ISO time, a space, the headline, ". ", then the body, all on one line.
    return time.toString(Qt::ISODate) + QLatin1Char(' ') + headline(warning, english) + QStringLiteral(". ")
           + body(warning, english);
}

QJsonObject WatchTexts::json(const LowMemoryWarning& warning, const QDateTime& time, bool english)
{
    const WatchSample& sample = warning.sample;
    // grew_most and largest start as null so both keys are always present; the blocks below
    // replace them when set. Sizes are stored as doubles because JSON numbers are doubles.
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

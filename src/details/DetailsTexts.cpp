#include "details/DetailsTexts.h"

#include <QHash>
#include <QLocale>
#include <cstdlib>

namespace {
// The Spanish interface's texts by their English source.
const QHash<QString, QString>& spanishTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("Memory details"), QStringLiteral("Detalles de memoria")},
        {QStringLiteral("Details"), QStringLiteral("Detalles")},
        {QStringLiteral("Last hour"), QStringLiteral("Última hora")},
        {QStringLiteral("Last day"), QStringLiteral("Último día")},
        {QStringLiteral("In use"), QStringLiteral("En uso")},
        {QStringLiteral("Cache"), QStringLiteral("Caché")},
        {QStringLiteral("Swap"), QStringLiteral("Intercambio")},
        {QStringLiteral("Pressure"), QStringLiteral("Presión")},
        {QStringLiteral("Memory pressure: some %1 %, full %2 % (last 10 s)"),
         QStringLiteral("Presión de memoria: parcial %1 %, total %2 % (últimos 10 s)")},
        {QStringLiteral("Memory pressure: unavailable (this kernel gives no pressure information)"),
         QStringLiteral("Presión de memoria: no disponible (este núcleo no da información de presión)")},
        {QStringLiteral("Memory pressure: unavailable (the pressure file cannot be read)"),
         QStringLiteral("Presión de memoria: no disponible (no se puede leer el archivo de presión)")},
        {QStringLiteral("Application"), QStringLiteral("Aplicación")},
        {QStringLiteral("Memory"), QStringLiteral("Memoria")},
        {QStringLiteral("Anonymous"), QStringLiteral("Anónima")},
        {QStringLiteral("File"), QStringLiteral("Archivos")},
        {QStringLiteral("Change 10 min"), QStringLiteral("Cambio 10 min")},
        {QStringLiteral("Processes"), QStringLiteral("Procesos")},
        {QStringLiteral("PID"), QStringLiteral("PID")},
        {QStringLiteral("Command line"), QStringLiteral("Línea de órdenes")},
        {QStringLiteral("Session"), QStringLiteral("Sesión")},
        {QStringLiteral("System"), QStringLiteral("Sistema")},
        {QStringLiteral("%1 (other users)"), QStringLiteral("%1 (otros usuarios)")},
        {QStringLiteral("Processes of %1"), QStringLiteral("Procesos de %1")},
        {QStringLiteral("Other users' processes are measured by their resident memory: pages they share are "
                        "counted once for each."),
         QStringLiteral("Los procesos de otros usuarios se miden por su memoria residente: las páginas que "
                        "comparten se cuentan una vez por cada uno.")},
        {QStringLiteral("Total %1, available %2"), QStringLiteral("Total %1, disponible %2")},
        {QStringLiteral("Click for the memory details (F2)"),
         QStringLiteral("Pulse para ver los detalles de memoria (F2)")},
        {QStringLiteral("No pressure information"), QStringLiteral("Sin información de presión")},
    };
    return texts;
}
} // namespace

QString DetailsTexts::text(const char* source, bool english)
{
    const QString english_ = tr(source);
    if (english)
        return english_;
    return spanishTexts().value(QString::fromUtf8(source), english_);
}

QString DetailsTexts::size(uint64_t bytes, bool english)
{
    const QLocale locale(english ? QLocale::English : QLocale::Spanish);
    const double mib = double(bytes) / (1024.0 * 1024.0);
    if (mib >= 1024.0)
        return locale.toString(mib / 1024.0, 'f', 1) + QStringLiteral(" GB");
    return locale.toString(qRound64(mib)) + QStringLiteral(" MB");
}

QString DetailsTexts::change(const std::optional<int64_t>& bytes, bool english)
{
    if (!bytes)
        return QStringLiteral("—");
    const QString amount = size(static_cast<uint64_t>(std::llabs(*bytes)), english);
    return (*bytes < 0 ? QStringLiteral("−") : QStringLiteral("+")) + amount;
}

QString DetailsTexts::applicationName(const ApplicationUsage& application, bool english)
{
    switch (application.kind) {
    case ApplicationUsage::Kind::Session: return text(QT_TR_NOOP("Session"), english);
    case ApplicationUsage::Kind::System: return text(QT_TR_NOOP("System"), english);
    default: break;
    }
    if (application.otherUsers)
        return text(QT_TR_NOOP("%1 (other users)"), english).arg(application.name);
    return application.name;
}

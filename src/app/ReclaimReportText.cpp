/*
 * Turns a reclaim report into user text in English or Spanish, chosen by a flag. summary() gives
 * one line: either the freed megabytes with free and available figures, or why nothing was freed,
 * with reclaimedSomething() picking the branch. details() puts that line before a table of memory
 * figures and, only when the stage ran, adds one row per cgroup and a line on how the stage ended.
 * Every figure goes through megabytes(), so all of them round alike.
 */
#include "ReclaimReportText.h"

#include "MemoryFigures.h"

#include <QStringList>
#include <cmath>
#include <cstring>

using platform::CgroupReclaim;
using platform::ReclaimReport;
using platform::ReclaimUnavailable;

namespace ReclaimReportText {

namespace {

// Formats a byte count as its rounded megabyte figure in plain decimal digits.
QString mb(uint64_t bytes)
{
    return QString::number(megabytes(bytes));
}

QString reason(const ReclaimReport& report, bool english)
{
    // The last path component of the user's cgroup, so "/a/b" gives "b"; an empty path, or one
    // ending in a slash, gives an empty name.
    const QString& service = report.userCgroup.section(QLatin1Char('/'), -1);
    switch (report.unavailable) {
    case ReclaimUnavailable::NoCgroupInfo:
        return english ? QStringLiteral("/proc/self/cgroup cannot be read")
                       : QStringLiteral("no se puede leer /proc/self/cgroup");
    case ReclaimUnavailable::MemoryNotOnV2:
        return english ? QStringLiteral("the memory controller is not on cgroup v2")
                       : QStringLiteral("el controlador de memoria no está en cgroup v2");
    case ReclaimUnavailable::NoUserCgroup:
        return english ? QStringLiteral("there is no %1 cgroup delegated to you").arg(service)
                       : QStringLiteral("no hay ningún cgroup %1 delegado a su usuario").arg(service);
    case ReclaimUnavailable::NoOwnedCgroup:
        return english ? QStringLiteral("no cgroup under %1 belongs to you").arg(service)
                       : QStringLiteral("ningún cgroup bajo %1 pertenece a su usuario").arg(service);
    case ReclaimUnavailable::MemoryNotDelegated:
        return english ? QStringLiteral("the memory controller is not enabled for your cgroups")
                       : QStringLiteral("el controlador de memoria no está activado en sus cgroups");
    case ReclaimUnavailable::NoMemoryReclaim:
        return english ? QStringLiteral("this kernel has no memory.reclaim, which needs Linux 5.19 or newer")
                       : QStringLiteral("este núcleo no tiene memory.reclaim, que requiere Linux 5.19 o posterior");
    // None, and any value not listed above, falls through to the closing sentence, which names no
    // missing kernel feature.
    case ReclaimUnavailable::None: break;
    }
    return english ? QStringLiteral("the kernel found nothing to reclaim in your cgroups")
                   : QStringLiteral("el núcleo no encontró nada que recuperar en sus cgroups");
}

QString endText(const CgroupReclaim& cgroup, bool english)
{
    switch (cgroup.end) {
    case CgroupReclaim::End::Bound:
        return english ? QStringLiteral("gave what it held") : QStringLiteral("cedió lo que tenía");
    case CgroupReclaim::End::Exhausted:
        return english ? QStringLiteral("nothing more to take") : QStringLiteral("nada más que recuperar");
    case CgroupReclaim::End::Refused:
        // The C library's message for the stored error number, decoded from the local 8-bit
        // encoding, follows the prefix.
        return (english ? QStringLiteral("refused: ") : QStringLiteral("rechazado: "))
               + QString::fromLocal8Bit(std::strerror(cgroup.error));
    // Stopped, and any value not listed, falls through to the closing phrase.
    case CgroupReclaim::End::Stopped: break;
    }
    return english ? QStringLiteral("stopped with the stage") : QStringLiteral("detenido con la etapa");
}

QString stopText(ReclaimReport::Stop stop, bool english)
{
    switch (stop) {
    case ReclaimReport::Stop::Pressure:
        return english ? QStringLiteral("memory pressure limit reached")
                       : QStringLiteral("límite de presión de memoria alcanzado");
    case ReclaimReport::Stop::TimeLimit:
        return english ? QStringLiteral("time limit reached") : QStringLiteral("límite de tiempo alcanzado");
    case ReclaimReport::Stop::Interrupted:
        return english ? QStringLiteral("interrupted") : QStringLiteral("interrumpido");
    case ReclaimReport::Stop::Finished: break;
    }
    return english ? QStringLiteral("finished") : QStringLiteral("terminado");
}

QString row(const QString& name, uint64_t before, uint64_t after)
{
    // A negative width left-aligns the name in 14 columns, and the figures are right-aligned in 7,
    // so the arrows line up; longer text is not cut and pushes the columns out.
    return QStringLiteral("  %1 %2 MB → %3 MB").arg(name, -14).arg(mb(before), 7).arg(mb(after), 7);
}

} // namespace

qint64 megabytes(uint64_t bytes)
{
    // Adding 0.5 before flooring rounds halves up: 2.5 display megabytes give floor(3.0) = 3, 2.4
    // give floor(2.9) = 2, and zero bytes give 0.
    return static_cast<qint64>(std::floor(static_cast<double>(bytes) / MemoryFigures::kBytesPerDisplayMegabyte + 0.5));
}

bool reclaimedSomething(const ReclaimReport& report)
{
    // Because of the rounding, a freed amount under half a display megabyte counts as nothing; a
    // report that did not run never counts, whatever its figures.
    return report.ran() && megabytes(report.freedBytes()) >= 1;
}

QString title(bool english)
{
    return english ? QStringLiteral("Kestro: memory optimised") : QStringLiteral("Kestro: memoria optimizada");
}

QString summary(const ReclaimReport& report, bool english)
{
    // Without a success, the line gives the reason from reason() and then only the figures after
    // the stage.
    if (!reclaimedSomething(report)) {
        const QString figures = english ? QStringLiteral(" (free %1 MB, available %2 MB)")
                                        : QStringLiteral(" (libre %1 MB, disponible %2 MB)");
        return (english ? QStringLiteral("Nothing could be freed: ") : QStringLiteral("No se pudo liberar nada: "))
               + reason(report, english) + figures.arg(mb(report.after.free), mb(report.after.available));
    }
    const QString text = english ? QStringLiteral("Freed %1 MB (free %2 → %3 MB, available %4 → %5 MB)")
                                 : QStringLiteral("Liberados %1 MB (libre %2 → %3 MB, disponible %4 → %5 MB)");
    // The five strings fill %1 to %5 in order: freed, free before and after, available before and
    // after.
    return text.arg(mb(report.freedBytes()), mb(report.before.free), mb(report.after.free), mb(report.before.available),
                    mb(report.after.available));
}

QString details(const ReclaimReport& report, bool english)
{
    // The summary comes first, so the details always open with its one-line verdict.
    QStringList lines{summary(report, english)};
    lines << (english ? QStringLiteral("Memory, before → after:") : QStringLiteral("Memoria, antes → después:"));
    lines << row(QStringLiteral("MemAvailable"), report.before.available, report.after.available);
    lines << row(QStringLiteral("MemFree"), report.before.free, report.after.free);
    lines << row(english ? QStringLiteral("Swap used") : QStringLiteral("Swap en uso"), report.before.swapUsed(),
                 report.after.swapUsed());
    // When the stage did not run, the text stops after the three memory rows; both exits end the
    // text with a newline.
    if (!report.ran())
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    lines << (english ? QStringLiteral("memory.current of the cgroups under %1:")
                      : QStringLiteral("memory.current de los cgroups bajo %1:"))
                 .arg(report.userCgroup);
    // One row per cgroup in the report's order, with its path in the name column, followed by how
    // its reclaim ended.
    for (const CgroupReclaim& cgroup : report.cgroups)
        lines << row(cgroup.path, cgroup.currentBefore, cgroup.currentAfter)
                     + QStringLiteral(" (%1)").arg(endText(cgroup, english));
    // A negative percentage means no measurement; otherwise one decimal place is shown, so 12.34
    // reads "12.3 %".
    const QString pressure = report.pressurePercent < 0
                                 ? (english ? QStringLiteral("not measured") : QStringLiteral("sin medir"))
                                 : QString::number(report.pressurePercent, 'f', 1) + QStringLiteral(" %");
    // Each chained arg() fills the lowest placeholder left: the stop reason fills %1 and the
    // elapsed milliseconds %2, then the two-string arg() fills %3 with the pressure and %4 with
    // the phrase that cacheOnlyKey picks.
    lines << (english ? QStringLiteral("Stage: %1 in %2 ms, memory pressure %3, %4")
                      : QStringLiteral("Etapa: %1 en %2 ms, presión de memoria %3, %4"))
                 .arg(stopText(report.stop, english))
                 .arg(report.elapsedMs)
                 .arg(pressure, report.cacheOnlyKey ? (english ? QStringLiteral("page cache first")
                                                               : QStringLiteral("primero la caché de páginas"))
                                                    : (english ? QStringLiteral("kernel without the swappiness key")
                                                               : QStringLiteral("núcleo sin la clave swappiness")));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ReclaimReportText

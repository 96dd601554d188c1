/*
 * Builds the reclaim stage's report texts from a ReclaimReport: a title, a body, a one-line
 * summary and a multi-line details account. Each public function first asks reclaimedSomething, so
 * they agree on whether memory was freed, then gives either the freed amount with before-and-after
 * figures or a reason. Sizes go through figure, change and row, which use the caller's SizeText
 * when given and otherwise whole display megabytes from megabytes. Every phrase is looked up
 * through say.
 */
#include "ReclaimReportText.h"

#include "Language.h"
#include "MemoryFigures.h"

#include <QStringList>
#include <cmath>
#include <cstring>

using platform::CgroupReclaim;
using platform::ReclaimReport;
using platform::ReclaimUnavailable;

namespace ReclaimReportText {

namespace {

// Must equal the context named in every QT_TRANSLATE_NOOP below, since that is the context the
// phrases are extracted under and looked up by.
constexpr const char* kReportContext = "ReclaimReportText";

QString say(const char* source)
{
    return Language::text(kReportContext, source);
}

// Why nothing was freed, in the words of someone who does not know the kernel.
QString plainReason(const ReclaimReport& report)
{
    // The five cases where the memory controller or a delegated cgroup is missing share one
    // message; only the kernel-too-old case gets its own.
    switch (report.unavailable) {
    case ReclaimUnavailable::NoCgroupInfo:
    case ReclaimUnavailable::MemoryNotOnV2:
    case ReclaimUnavailable::NoUserCgroup:
    case ReclaimUnavailable::NoOwnedCgroup:
    case ReclaimUnavailable::MemoryNotDelegated:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "this system does not let a program ask for memory back; "
                                                          "Kestro can only show memory here"));
    case ReclaimUnavailable::NoMemoryReclaim:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText",
                                     "this system's Linux is too old to let a program ask for memory back "
                                     "(it needs Linux 5.19 or newer); Kestro can only show memory here"));
    case ReclaimUnavailable::None: break;
    }
    // None breaks out to here, meaning nothing blocked the stage, so the reason given is that
    // there was nothing to give back.
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "your programs had no memory to give back just now"));
}

// The same, as the kernel sees it.
QString technicalReason(const ReclaimReport& report)
{
    // section with -1 keeps the text after the last slash, so a userCgroup of "/a/b.slice" gives
    // "b.slice"; with no slash the whole string is kept.
    const QString& service = report.userCgroup.section(QLatin1Char('/'), -1);
    switch (report.unavailable) {
    case ReclaimUnavailable::NoCgroupInfo:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "/proc/self/cgroup cannot be read"));
    case ReclaimUnavailable::MemoryNotOnV2:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "the memory controller is not on cgroup v2"));
    case ReclaimUnavailable::NoUserCgroup:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "there is no %1 cgroup delegated to you")).arg(service);
    case ReclaimUnavailable::NoOwnedCgroup:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "no cgroup under %1 belongs to you")).arg(service);
    case ReclaimUnavailable::MemoryNotDelegated:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "the memory controller is not enabled for your cgroups"));
    case ReclaimUnavailable::NoMemoryReclaim:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText",
                                     "this kernel has no memory.reclaim, which needs Linux 5.19 or newer"));
    case ReclaimUnavailable::None: break;
    }
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "the kernel found nothing to reclaim in your cgroups"));
}

QString endText(const CgroupReclaim& cgroup)
{
    switch (cgroup.end) {
    case CgroupReclaim::End::Bound: return say(QT_TRANSLATE_NOOP("ReclaimReportText", "gave what it held"));
    case CgroupReclaim::End::Exhausted: return say(QT_TRANSLATE_NOOP("ReclaimReportText", "nothing more to take"));
    case CgroupReclaim::End::Refused:
        // strerror turns the stored errno value into text, decoded with the local 8-bit encoding.
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "refused: %1"))
            .arg(QString::fromLocal8Bit(std::strerror(cgroup.error)));
    case CgroupReclaim::End::Stopped: break;
    }
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "stopped with the stage"));
}

QString stopText(ReclaimReport::Stop stop)
{
    switch (stop) {
    case ReclaimReport::Stop::Pressure:
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "memory pressure limit reached"));
    case ReclaimReport::Stop::TimeLimit: return say(QT_TRANSLATE_NOOP("ReclaimReportText", "time limit reached"));
    case ReclaimReport::Stop::Interrupted: return say(QT_TRANSLATE_NOOP("ReclaimReportText", "interrupted"));
    case ReclaimReport::Stop::Finished: break;
    }
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "finished"));
}

QString figure(uint64_t bytes, const SizeText& size)
{
    // Without a SizeText the bytes become rounded whole megabytes, e.g. 41761280 bytes is 40.0
    // display megabytes and reads "40 MB".
    return size ? size(bytes) : QString::number(megabytes(bytes)) + QStringLiteral(" MB");
}

// "300 → 340 MB" in the main window's megabytes, else each figure with its own unit.
QString change(uint64_t before, uint64_t after, const SizeText& size)
{
    if (size)
        return size(before) + QStringLiteral(" → ") + size(after);
    return QStringLiteral("%1 → %2 MB").arg(megabytes(before)).arg(megabytes(after));
}

QString row(const QString& name, uint64_t before, uint64_t after, const SizeText& size)
{
    // A negative field width left-aligns the name in 14 columns and the positive ones right-align
    // the sizes, 10 columns for SizeText and 7 for megabytes, so the lines form a table.
    if (size)
        return QStringLiteral("  %1 %2 → %3").arg(name, -14).arg(size(before), 10).arg(size(after), 10);
    return QStringLiteral("  %1 %2 MB → %3 MB")
        .arg(name, -14)
        .arg(QString::number(megabytes(before)), 7)
        .arg(QString::number(megabytes(after)), 7);
}

// "your programs…" as the first words of a sentence.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

qint64 megabytes(uint64_t bytes)
{
    // Adding 0.5 before floor rounds halves up: 522016 bytes is exactly half a display megabyte
    // and gives 1, while 522015 gives 0.
    return static_cast<qint64>(std::floor(static_cast<double>(bytes) / MemoryFigures::kBytesPerDisplayMegabyte + 0.5));
}

bool reclaimedSomething(const ReclaimReport& report)
{
    // ran() is checked first; with the rounding above, a freedBytes of 522016 already passes and
    // 522015 does not.
    return report.ran() && megabytes(report.freedBytes()) >= 1;
}

QString title(const ReclaimReport& report, const SizeText& size)
{
    if (!reclaimedSomething(report))
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "Nothing could be freed"));
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "Freed %1")).arg(figure(report.freedBytes(), size));
}

QString body(const ReclaimReport& report, const SizeText& size)
{
    if (!reclaimedSomething(report)) {
        // The plain reason opens this sentence, so it is capitalised; summary puts it after a
        // colon and leaves it lower-case.
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "%1 (free %2, available %3)"))
            .arg(capitalised(plainReason(report)), figure(report.after.free, size),
                 figure(report.after.available, size));
    }
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "Free memory %1, available %2"))
        .arg(change(report.before.free, report.after.free, size),
             change(report.before.available, report.after.available, size));
}

QString summary(const ReclaimReport& report, const SizeText& size)
{
    if (!reclaimedSomething(report)) {
        return say(QT_TRANSLATE_NOOP("ReclaimReportText", "Nothing could be freed: %1 (free %2, available %3)"))
            .arg(plainReason(report), figure(report.after.free, size), figure(report.after.available, size));
    }
    return say(QT_TRANSLATE_NOOP("ReclaimReportText", "Freed %1 (free %2, available %3)"))
        .arg(figure(report.freedBytes(), size), change(report.before.free, report.after.free, size),
             change(report.before.available, report.after.available, size));
}

QString details(const ReclaimReport& report, const SizeText& size)
{
    // details always begins with the summary line, so the plain and technical reasons appear
    // together when nothing was freed.
    QStringList lines{summary(report, size)};
    if (!reclaimedSomething(report))
        lines << say(QT_TRANSLATE_NOOP("ReclaimReportText", "Reason: %1")).arg(technicalReason(report));
    lines << say(QT_TRANSLATE_NOOP("ReclaimReportText", "Memory, before → after:"));
    lines << row(QStringLiteral("MemAvailable"), report.before.available, report.after.available, size);
    lines << row(QStringLiteral("MemFree"), report.before.free, report.after.free, size);
    lines << row(say(QT_TRANSLATE_NOOP("ReclaimReportText", "Swap used")), report.before.swapUsed(),
                 report.after.swapUsed(), size);
    // When the stage never ran there are no cgroups and no stage figures to list, so the text ends
    // after the three memory rows, still with a trailing newline.
    if (!report.ran())
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    lines << say(QT_TRANSLATE_NOOP("ReclaimReportText", "memory.current of the cgroups under %1:"))
                 .arg(report.userCgroup);
    for (const CgroupReclaim& cgroup : report.cgroups)
        lines << row(cgroup.path, cgroup.currentBefore, cgroup.currentAfter, size)
                     + QStringLiteral(" (%1)").arg(endText(cgroup));
    // A negative pressurePercent means no measurement; otherwise one decimal is kept, so 12.34
    // prints as "12.3 %".
    const QString pressure = report.pressurePercent < 0
                                 ? say(QT_TRANSLATE_NOOP("ReclaimReportText", "not measured"))
                                 : QString::number(report.pressurePercent, 'f', 1) + QStringLiteral(" %");
    const QString order = report.cacheOnlyKey
                              ? say(QT_TRANSLATE_NOOP("ReclaimReportText", "page cache first"))
                              : say(QT_TRANSLATE_NOOP("ReclaimReportText", "kernel without the swappiness key"));
    // elapsedMs fills %2; the two-string arg then fills the lowest remaining markers, %3 and %4,
    // in one pass.
    lines << say(QT_TRANSLATE_NOOP("ReclaimReportText", "Stage: %1 in %2 ms, memory pressure %3, %4"))
                 .arg(stopText(report.stop))
                 .arg(report.elapsedMs)
                 .arg(pressure, order);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ReclaimReportText

/*
 * Turns the settings into decisions about when optimisation runs. A minutes field is read as a
 * positive number, and the minute count is compared with it. A usage percentage starts a run at
 * most once every kMinimumGapMs. Automatic reports are told only when they freed memory or carry a
 * lasting reason not told before.
 */
#include "AutoOptimisation.h"

#include "core/language/ReclaimReportText.h"

#include "platform/os/Clock.h"

#include <QLocale>
#include <cmath>

namespace AutoOptimisation {

std::optional<double> minutesInterval(const QString& text)
{
    QLocale c = QLocale::c();
    // The C locale reads a dot as the decimal point whatever the user's locale, and this option
    // makes "1,000" fail instead of reading as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double minutes = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(minutes) || minutes <= 0)
        return std::nullopt;
    return minutes;
}

bool minuteRunDue(int64_t minuteCount, const QString& minutesText)
{
    const std::optional<double> interval = minutesInterval(minutesText);
    // With a field of "2.5", counts 1 and 2 give false and count 3 gives true.
    return interval && static_cast<double>(minuteCount) >= *interval;
}

} // namespace AutoOptimisation

bool UsageThresholdTrigger::due(int usedPercent, int threshold)
{
    if (threshold <= 0 || usedPercent < threshold)
        return false;
    const int32_t now = platform::milliseconds();
    // The clock wraps like a 32-bit tick counter: the difference is taken unsigned.
    const uint32_t since = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastRun_);
    // For example, a last run at 4294967000 and a clock now wrapped to 100 give since = 396, so
    // the gap is still too short.
    if (hasRun_ && since < static_cast<uint32_t>(kMinimumGapMs))
        return false;
    hasRun_ = true;
    lastRun_ = now;
    return true;
}

bool ReclaimNotices::shouldTell(Run run, const platform::ReclaimReport& report)
{
    if (ReclaimReportText::reclaimedSomething(report))
        return true;
    // The stage could not run at all: nothing will change that in this session.
    const bool lasting = !report.ran();
    // A manual run is always told. An automatic run that freed nothing is told only when its
    // reason lasts and has not been told yet, so a stage that ran but freed nothing stays silent.
    const bool tell = run == Run::Manual || (lasting && !lastingReasonTold_);
    if (tell && lasting)
        lastingReasonTold_ = true;
    return tell;
}

#include "TrayFigures.h"

#include <cmath>

namespace TrayFigures {

// Digits with no group separator, and the locale's decimal point: the interface's
// locales write their digits as 0-9.
QString amountText(double megabytes, bool inGigabytes, const QLocale& locale)
{
    if (inGigabytes)
        return QString::number(megabytes / 1024.0, 'f', 1).replace(QLatin1Char('.'), locale.decimalPoint())
               + QStringLiteral(" GB");
    return QString::number(static_cast<qint64>(std::nearbyint(megabytes))) + QStringLiteral(" MB");
}

QString line(const QString& format, double totalMB, double availMB, int percentInUse, const QLocale& locale)
{
    const bool inGigabytes = totalMB > kGigabyteThresholdMB;
    return format.arg(amountText(totalMB - availMB, inGigabytes, locale), amountText(totalMB, inGigabytes, locale),
                      QString::number(percentInUse));
}

} // namespace TrayFigures

#include "TrayFigures.h"

#include <cmath>

namespace TrayFigures {

QString amountText(double megabytes, bool inGigabytes, const QLocale& locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    if (inGigabytes)
        return numbers.toString(megabytes / 1024.0, 'f', 1) + QStringLiteral(" GB");
    return numbers.toString(static_cast<qint64>(std::nearbyint(megabytes))) + QStringLiteral(" MB");
}

QString line(const QString& format, double totalMB, double availMB, int percentInUse, const QLocale& locale)
{
    const bool inGigabytes = totalMB > kGigabyteThresholdMB;
    return format.arg(amountText(totalMB - availMB, inGigabytes, locale), amountText(totalMB, inGigabytes, locale),
                      QString::number(percentInUse));
}

} // namespace TrayFigures

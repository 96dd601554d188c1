#pragma once

#include <QLocale>
#include <QString>

// The second line of the notification-area tip: the memory in use and the total,
// in megabytes, or in gigabytes (one decimal) when the total is above 10 GB, and
// the per cent in use.
namespace TrayFigures {

constexpr double kGigabyteThresholdMB = 10 * 1024.0;

// One amount: "514 MB", or "15,6 GB"/"15.6 GB" as the locale writes decimals.
QString amountText(double megabytes, bool inGigabytes, const QLocale& locale);
// The line from a format with %1 (in use), %2 (total) and %3 (per cent), such as
// "In use: %1 of %2 (%3 %)".
QString line(const QString& format, double totalMB, double availMB, int percentInUse, const QLocale& locale);

} // namespace TrayFigures

/*
 * Turns byte counts into one-decimal display megabytes, computes free and used percentages clamped
 * into an int, and writes numbers as whole or shortest decimal text.
 */
#include "MemoryFigures.h"

#include <climits>
#include <cmath>

namespace MemoryFigures {

namespace {
// Whole per cents beyond the 32-bit range only come from a broken source.
int clampToInt(double value)
{
    // A NaN fails this comparison too and yields INT_MIN, as when availMB is NaN with a positive
    // total.
    if (!(value > INT_MIN))
        return INT_MIN;
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}
} // namespace

double displayMegabytes(uint64_t bytes)
{
    // Example: 1566048 bytes is 1.5 display megabytes, 15 tenths, plus 0.5 floors to 15, giving
    // 1.5.
    return std::floor(static_cast<double>(bytes) / kBytesPerDisplayMegabyte * 10.0 + 0.5) / 10.0;
}

int freePercent(double totalMB, double availMB)
{
    if (!(totalMB > 0))
        return 0;
    return clampToInt(std::floor((availMB / totalMB) * 100));
}

int usedPercent(double totalMB, double availMB)
{
    if (!(totalMB > 0))
        return 0;
    return clampToInt(std::floor(((totalMB - availMB) * 100) / totalMB));
}

QString wholeNumberText(double value)
{
    return QString::number(std::nearbyint(value), 'f', 0);
}

QString generalNumberText(double value, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace MemoryFigures

#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// The arithmetic behind the main window's three memory lines. A display megabyte is
// 1044032 bytes; amounts are kept to one decimal, halves going up.
namespace MemoryFigures {

constexpr double kBytesPerDisplayMegabyte = 1044032.0;

// floor(bytes / 1044032 * 10 + 0.5) / 10, evaluated left to right.
double displayMegabytes(uint64_t bytes);

// floor((availMB / totalMB) * 100); 0 when the total is not positive.
int freePercent(double totalMB, double availMB);
// floor(((totalMB - availMB) * 100) / totalMB); 0 when the total is not positive.
int usedPercent(double totalMB, double availMB);

// Nearest whole number, halves to even, as plain digits with a leading "-".
QString wholeNumberText(double value);
// Shortest decimal text, no grouping, the locale's decimal separator.
QString generalNumberText(double value, const QLocale& locale = QLocale());

} // namespace MemoryFigures

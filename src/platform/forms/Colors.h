#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

// Colour values are 0x00BBGGRR; a value with the top bit set is a reference to a
// system colour, 0x80000000 plus an index.
constexpr uint32_t kSystemColorFlag = 0x80000000u;
constexpr uint32_t kButtonFaceColor = 0x8000000Fu;
constexpr uint32_t kButtonTextColor = 0x80000012u;

// Resolves a colour value, a system reference included, to a concrete 0x00BBGGRR
// value from the palette of our windows.
uint32_t resolveColor(uint32_t value);
QColor toQColor(uint32_t value);
uint32_t fromQColor(const QColor& color);
// 0xFFRRGGBB pixel (QImage RGB32 layout) for a colour value, and back: the one
// place where the red and blue bytes swap.
uint32_t toPixel(uint32_t value);
uint32_t colorFromPixel(uint32_t pixel);

} // namespace platform

/*
 * Converts twips to pixels with the primary screen's logical DPI, at 1440 twips per inch. A test
 * can fix the factors instead. Results are rounded to whole pixels and clamped so that any twip
 * coordinate yields an int and a QRect whose start plus length fits. It also keeps window
 * rectangles inside a screen's available area.
 */
#include "platform/forms/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace platform {
namespace {
// Zero or below means the screen's own factor is used.
double fixedX = 0;
double fixedY = 0;

double screenFactor(bool horizontal)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 15.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}
} // namespace

double twipsPerPixelX()
{
    return fixedX > 0 ? fixedX : screenFactor(true);
}
double twipsPerPixelY()
{
    return fixedY > 0 ? fixedY : screenFactor(false);
}

// Passing 0 for an axis restores the screen's factor for it.
void setTwipsPerPixelForTesting(double x, double y)
{
    fixedX = x;
    fixedY = y;
}

namespace {
int wholePixels(double pixels)
{
    // NaN becomes 0; infinities and huge values clamp to the int limits.
    if (std::isnan(pixels))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::nearbyint(pixels), lowest, highest));
}

// A start and a length whose sum an int holds: QRect's constructor adds them before
// it subtracts the one that makes the far edge, so start + length itself must fit.
std::pair<int, int> withinRange(int start, int length)
{
    // For example, start INT_MAX-5 with length 10 becomes start INT_MAX-10, keeping the length.
    constexpr int64_t highest = std::numeric_limits<int>::max();
    const int64_t clampedLength = std::clamp<int64_t>(length, 0, highest);
    const int64_t clampedStart = std::min<int64_t>(start, highest - clampedLength);
    return {static_cast<int>(clampedStart), static_cast<int>(clampedLength)};
}
} // namespace

int pixelsFromTwips(double twips, double twipsPerPixel)
{
    return wholePixels(twips / twipsPerPixel);
}
int pixelsFromTwipsX(double twips)
{
    return wholePixels(twips / twipsPerPixelX());
}
int pixelsFromTwipsY(double twips)
{
    return wholePixels(twips / twipsPerPixelY());
}

QRect pixelsFromTwips(const QRect& twips)
{
    // Read as start and length: QRect's width() itself overflows for the widest places.
    const int64_t width = int64_t(twips.right()) - twips.left() + 1;
    const int64_t height = int64_t(twips.bottom()) - twips.top() + 1;
    // The length is converted separately from the start, so each rounds on its own. At 15 twips
    // per pixel, left 7 and width 30 give x 0 and w 2.
    const auto [x, w] = withinRange(pixelsFromTwipsX(twips.left()), pixelsFromTwipsX(double(width)));
    const auto [y, h] = withinRange(pixelsFromTwipsY(twips.top()), pixelsFromTwipsY(double(height)));
    return QRect(x, y, w, h);
}

QRect fitWithin(const QRect& window, const QRect& area, const QMargins& frame)
{
    // An empty area leaves the window unchanged. Otherwise the size is cut to the inner area
    // first, then the position is clamped so the far edge stays inside. With inner (0,0,1000,800),
    // a window at x 900 of width 300 moves to x 700.
    if (area.isEmpty())
        return window;
    const QRect inner = area.marginsRemoved(frame);
    const int width = std::clamp(window.width(), 0, std::max(inner.width(), 0));
    const int height = std::clamp(window.height(), 0, std::max(inner.height(), 0));
    const int x = std::clamp(window.x(), inner.left(), std::max(inner.left(), inner.left() + inner.width() - width));
    const int y = std::clamp(window.y(), inner.top(), std::max(inner.top(), inner.top() + inner.height() - height));
    return QRect(x, y, width, height);
}

QRect availableAreaAt(const QPoint& point)
{
    // A point on no screen falls back to the primary screen; with no screen at all, the result is
    // an empty rectangle.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace platform

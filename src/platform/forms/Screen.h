#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

namespace platform {

// The fixed factor some measures use whatever the screen: 15 twips a pixel, as at 96 dpi.
constexpr int kFixedTwipsPerPixel = 15;

// Twips per pixel: 1440 / the primary screen's logical DPI (15 at 96 dpi).
// Tests may fix the factors; 0 goes back to the screen's.
double twipsPerPixelX();
double twipsPerPixelY();
void setTwipsPerPixelForTesting(double x, double y);

// Whole pixels for a length in twips, halves to even. A result beyond what an
// int holds is held at its limit (and not-a-number gives 0), so no input can
// overflow the conversion.
int pixelsFromTwips(double twips, double twipsPerPixel);
int pixelsFromTwipsX(double twips);
int pixelsFromTwipsY(double twips);

// A place in twips as pixels. Each number is converted as above, and the place
// is kept within what a QRect can hold (its right and bottom edges included).
QRect pixelsFromTwips(const QRect& twips);

// A window's place moved, and where it must be shrunk, so that it lies within area
// with its frame (the window manager's border and title bar around it).
QRect fitWithin(const QRect& window, const QRect& area, const QMargins& frame = {});
// The area windows may take on the screen that holds point (or the primary screen):
// the screen less its panels. Empty where there is no screen.
QRect availableAreaAt(const QPoint& point);
// A frame as most window managers draw it, for a window not yet shown.
constexpr QMargins kUsualFrame{5, 30, 5, 5};

} // namespace platform

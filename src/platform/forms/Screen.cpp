#include "platform/forms/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {
namespace {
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

double twipsPerPixelX() { return fixedX > 0 ? fixedX : screenFactor(true); }
double twipsPerPixelY() { return fixedY > 0 ? fixedY : screenFactor(false); }

void setTwipsPerPixelForTesting(double x, double y)
{
    fixedX = x;
    fixedY = y;
}

int pixelsFromTwipsX(double twips) { return static_cast<int>(std::nearbyint(twips / twipsPerPixelX())); }
int pixelsFromTwipsY(double twips) { return static_cast<int>(std::nearbyint(twips / twipsPerPixelY())); }

} // namespace platform

#pragma once

namespace platform {

// Twips per pixel: 1440 / the primary screen's logical DPI (15 at 96 dpi).
// Tests may fix the factors; 0 goes back to the screen's.
double twipsPerPixelX();
double twipsPerPixelY();
void setTwipsPerPixelForTesting(double x, double y);

// Whole pixels for a length in twips, halves to even.
int pixelsFromTwipsX(double twips);
int pixelsFromTwipsY(double twips);

} // namespace platform

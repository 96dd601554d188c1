#pragma once

#include <QImage>
#include <cstdint>

// A small raster layer over 32-bit pixel buffers (QImage::Format_RGB32): memory
// drawing contexts, bitmaps selected into them, pixel access and the transparent
// stretching copy. Colours are 0x00BBGGRR values; a system colour reference
// (0x80000000 + index) is resolved to the palette of our windows.
namespace platform {

// What GetPixel reports for a position outside the bitmap or a context without one.
constexpr uint32_t kInvalidColor = 0xFFFFFFFFu;

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

// A memory drawing context. It does not own the bitmap selected into it.
class DrawingContext {
public:
    QImage* bitmap() const { return bitmap_; }
    BackgroundMode backgroundMode() const { return backgroundMode_; }
    uint32_t backgroundColor() const { return backgroundColor_; }

private:
    friend QImage* SelectObject(DrawingContext& context, QImage* bitmap);
    friend void SetBkMode(DrawingContext& context, BackgroundMode mode);
    friend void SetBkColor(DrawingContext& context, uint32_t color);

    QImage* bitmap_ = nullptr;
    BackgroundMode backgroundMode_ = BackgroundMode::Opaque;
    uint32_t backgroundColor_ = 0x00FFFFFFu;
};

DrawingContext CreateCompatibleDC();

// A black bitmap of the given size (or one of the given pixel, 0xAARRGGBB); a null
// image when a side is below 1 or the pixels cannot be allocated.
QImage CreateCompatibleBitmap(int width, int height, uint32_t pixel = 0xFF000000u);

// Selects a bitmap (converted to RGB32 if needed) into the context and returns the
// one it displaces. nullptr deselects.
QImage* SelectObject(DrawingContext& context, QImage* bitmap);

void SetBkMode(DrawingContext& context, BackgroundMode mode);
void SetBkColor(DrawingContext& context, uint32_t color);

// 0x00BBGGRR colour of a pixel, kInvalidColor outside the bitmap.
uint32_t GetPixel(const DrawingContext& context, int x, int y);
// Sets a pixel; false (and nothing drawn) outside the bitmap.
bool SetPixel(DrawingContext& context, int x, int y, uint32_t color);

// Stretching copy without blending of the source rectangle onto the destination
// rectangle. Destination pixel (xD + i, yD + j) takes the source pixel under its
// centre: column xS + floor((2i + 1) * wS / (2 * wD)), row
// yS + floor((2j + 1) * hS / (2 * hD)). It is left untouched where that source pixel
// has the key colour or lies outside the source bitmap; pixels outside the
// destination bitmap are clipped. Sizes below 1 copy nothing and return false.
bool TransparentBlt(DrawingContext& destination, int xD, int yD, int wD, int hD, const DrawingContext& source, int xS,
                    int yS, int wS, int hS, uint32_t keyColor);

// Scanline helpers of the copies above, for renderers that compose rows themselves.
// keyPixel is an RGB32 pixel without alpha (0x00RRGGBB).
// Whether any of count pixels has keyPixel's colour.
bool rowHasColor(const uint32_t* row, int count, uint32_t keyPixel);
// Copies count pixels, opaque, except those of keyPixel's colour.
void copyRowSkippingKey(uint32_t* out, const uint32_t* in, int count, uint32_t keyPixel);

} // namespace platform

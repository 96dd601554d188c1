#include "basGeneral.h"

#include "platform/Colors.h"
#include "platform/Raster.h"
#include "platform/Screen.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace basGeneral {

using platform::DrawingContext;

namespace {

// The key colours a skin may announce in its top-left pixel, in the order tested.
constexpr std::array<uint32_t, 8> kKnownKeyColors = {
    0x00FF95FFu, // 255, 149, 255
    0x00989898u, // 152, 152, 152
    0x009E2294u, // 148, 34, 158
    0x00C2B8B1u, // 177, 184, 194
    0x000000FFu, // 255, 0, 0
    0x00000000u, // 0, 0, 0
    0x00FFFFFFu, // 255, 255, 255
    0x00FF00FFu, // 255, 0, 255
};
constexpr uint32_t kMagenta = 0x00FF00FFu;

// Rounds to the nearest integer, halves to even, for |v| < 2^31: adding 1.5 * 2^52
// leaves the rounded integer in the low bits of the mantissa (current rounding mode,
// which is to-nearest-even).
inline int32_t nearestInt(double v)
{
    const double shifted = v + 6755399441055744.0;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// Twips to pixels for the piece geometry; arguments are whole twips.
int px(int64_t twips) { return platform::pixelsFromTwipsX(double(twips)); }
int py(int64_t twips) { return platform::pixelsFromTwipsY(double(twips)); }

// Twips = floor(himetric * 567 / 1000), the product formed as a 32-bit integer.
int twipsFromHimetric(int himetric) { return platform::Picture::twipsFromHimetric(himetric); }

// The largest corner size not above corner for which the picture's middle band
// stays wider than a fifth of the picture: PW / 5 < PW - 2 * corner.
int limitCorner(int corner, int pictureTwips)
{
    const double fifth = pictureTwips / 5.0;
    auto tooWide = [&](int64_t c) { return fifth >= double(int64_t(pictureTwips) - 2 * c); };
    if (!tooWide(corner))
        return corner;
    // Start just above the bound instead of stepping down from far away.
    int64_t c = std::min<int64_t>(corner, int64_t(std::floor(0.4 * pictureTwips)) + 2);
    while (tooWide(c))
        --c;
    return static_cast<int>(std::max<int64_t>(c, std::numeric_limits<int>::min()));
}

struct Rgb {
    int red, green, blue;
};

inline Rgb channels(uint32_t pixel)
{
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}

inline uint32_t pixelOf(int red, int green, int blue)
{
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

// Block boundaries of a stretch of count source pixels onto size destination
// pixels: boundary k (k = 1 .. count) = nearest(size / count * k), boundary 0 = 0.
std::vector<int> blockBoundaries(int count, int size)
{
    std::vector<int> edges(size_t(std::max(count, 0)) + 1, 0);
    for (int k = 1; k <= count; ++k)
        edges[size_t(k)] = nearestInt(double(size) / double(count) * double(k));
    return edges;
}

bool fitsInt16(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// Fills one destination row of a block: channel = nearest(L + (R - L) / dx * i).
void interpolateRow(uint32_t* out, int begin, int end, int dx, const Rgb& left, const Rgb& right)
{
    if (left.red == right.red && left.green == right.green && left.blue == right.blue) {
        const uint32_t pixel = pixelOf(left.red, left.green, left.blue);
        for (int i = begin; i < end; ++i)
            out[i] = pixel;
        return;
    }
    const double stepRed = double(right.red - left.red) / dx;
    const double stepGreen = double(right.green - left.green) / dx;
    const double stepBlue = double(right.blue - left.blue) / dx;
    for (int i = begin; i < end; ++i) {
        const int red = nearestInt(left.red + stepRed * i);
        const int green = nearestInt(left.green + stepGreen * i);
        const int blue = nearestInt(left.blue + stepBlue * i);
        out[i] = pixelOf(red, green, blue);
    }
}

} // namespace

uint32_t GetMaskColor(const DrawingContext* source)
{
    const uint32_t corner = source ? platform::GetPixel(*source, 0, 0) : platform::kInvalidColor;
    for (uint32_t key : kKnownKeyColors)
        if (corner == key)
            return key;
    return kMagenta;
}

void SmoothStretch(const DrawingContext* source, int16_t xS, int16_t yS, int16_t wS, int16_t hS,
                   int16_t wD, int16_t hD, int16_t xD, int16_t yD, DrawingContext& destination)
{
    SubBusy = true;
    if (!source)
        return;
    const QImage* from = source->bitmap();
    QImage* to = destination.bitmap();
    if (!from || from->isNull() || !to || to->isNull() || wS < 1 || hS < 1)
        return;

    const std::vector<int> columnEdges = blockBoundaries(wS, wD);
    const std::vector<int> rowEdges = blockBoundaries(hS, hD);
    const int sourceWidth = from->width();
    const int sourceHeight = from->height();
    const int targetWidth = to->width();
    const int targetHeight = to->height();
    uchar* targetBits = to->bits();
    const qsizetype targetStride = to->bytesPerLine();

    // Reads outside the source picture repeat its nearest edge pixel.
    auto sourceRow = [&](int y) {
        return reinterpret_cast<const uint32_t*>(from->constScanLine(std::clamp(y, 0, sourceHeight - 1)));
    };
    auto sourceColumn = [&](int x) { return std::clamp(x, 0, sourceWidth - 1); };

    for (int y = 0; y < hS; ++y) {
        const int top = rowEdges[size_t(y)];
        const int dy = rowEdges[size_t(y) + 1] - top;
        if (dy <= 0)
            continue;
        const uint32_t* upper = sourceRow(yS + y);
        const uint32_t* lower = sourceRow(yS + y + 1);
        for (int x = 0; x < wS; ++x) {
            const int left = columnEdges[size_t(x)];
            const int dx = columnEdges[size_t(x) + 1] - left;
            if (dx <= 0)
                continue;
            // The block's columns that land inside the destination.
            const int firstX = xD + left;
            const int begin = std::max(0, -firstX);
            const int end = std::min(dx, targetWidth - firstX);
            if (begin >= end)
                continue;
            const int c0 = sourceColumn(xS + x);
            const int c1 = sourceColumn(xS + x + 1);
            const Rgb p00 = channels(upper[c0]);
            const Rgb p10 = channels(upper[c1]);
            const Rgb p01 = channels(lower[c0]);
            const Rgb p11 = channels(lower[c1]);
            const double dyd = dy;
            const Rgb leftStep = {p01.red - p00.red, p01.green - p00.green, p01.blue - p00.blue};
            const Rgb rightStep = {p11.red - p10.red, p11.green - p10.green, p11.blue - p10.blue};
            for (int j = 0; j < dy; ++j) {
                const int row = yD + top + j;
                if (row < 0 || row >= targetHeight)
                    continue;
                const Rgb leftValue = {nearestInt(p00.red + leftStep.red / dyd * j),
                                       nearestInt(p00.green + leftStep.green / dyd * j),
                                       nearestInt(p00.blue + leftStep.blue / dyd * j)};
                const Rgb rightValue = {nearestInt(p10.red + rightStep.red / dyd * j),
                                        nearestInt(p10.green + rightStep.green / dyd * j),
                                        nearestInt(p10.blue + rightStep.blue / dyd * j)};
                auto* out = reinterpret_cast<uint32_t*>(targetBits + row * targetStride) + firstX;
                interpolateRow(out, begin, end, dx, leftValue, rightValue);
            }
        }
    }
}

void DrawSkinPiece(DrawingContext& destination, int xD, int yD, int wD, int hD, const DrawingContext* source,
                   int xS, int yS, int wS, int hS, uint32_t keyColor, bool smooth)
{
    if (smooth) {
        // The smooth path works in 16 bits; a piece beyond that range is left out.
        for (int64_t v : {xD, yD, wD, hD, xS, yS, wS, hS})
            if (!fitsInt16(v))
                return;
        SmoothStretch(source, int16_t(xS), int16_t(yS), int16_t(wS), int16_t(hS), int16_t(wD), int16_t(hD),
                      int16_t(xD), int16_t(yD), destination);
        return;
    }
    if (source)
        platform::TransparentBlt(destination, xD, yD, wD, hD, *source, xS, yS, wS, hS, keyColor);
}

void DrawSkin(const platform::Picture* picture, QImage& target, int& cornerWidth, int& cornerHeight, int& width,
              int& height, bool smooth, uint32_t bkColor)
{
    if (!picture)
        return;

    // 1. The source context holds the picture's bitmap (a shared, read-only copy).
    std::optional<DrawingContext> source;
    QImage sourceBitmap;
    if (picture->kind() == platform::Picture::Kind::Bitmap) {
        sourceBitmap = picture->image();
        if (sourceBitmap.isNull())
            return; // no bitmap to describe: nothing is drawn
        source = platform::CreateCompatibleDC();
        platform::SelectObject(*source, &sourceBitmap);
    }
    const DrawingContext* sourceContext = source ? &*source : nullptr;

    // 2, 3. The work surface, sized from the values as passed, filled from (1, 1).
    DrawingContext work = platform::CreateCompatibleDC();
    QImage surface = platform::CreateCompatibleBitmap(px(width), py(height));
    platform::SelectObject(work, &surface);
    platform::SetBkMode(work, platform::BackgroundMode::Transparent);
    platform::SetBkColor(work, bkColor);
    platform::FloodFill(work, 1, 1, bkColor);

    // 4, 5.
    const int pictureWidth = twipsFromHimetric(picture->widthHimetric());
    const int pictureHeight = twipsFromHimetric(picture->heightHimetric());
    const uint32_t keyColor = GetMaskColor(sourceContext);

    // 6, 7. Defaults and corner limits, written back to the caller.
    if (width < 1) {
        width = 1000;
        height = 300;
    }
    if (cornerWidth < 1) {
        cornerWidth = 60;
        cornerHeight = 60;
    }
    cornerWidth = limitCorner(cornerWidth, pictureWidth);
    cornerHeight = limitCorner(cornerHeight, pictureHeight);

    // 8. The nine pieces; later pieces win where they overlap.
    const int64_t W = width, H = height, cw = cornerWidth, ch = cornerHeight;
    const int64_t PW = pictureWidth, PH = pictureHeight;
    struct Piece {
        int xD, yD, wD, hD, xS, yS, wS, hS;
    };
    const Piece pieces[] = {
        {0, 0, px(cw), py(ch), 0, 0, px(cw), py(ch)},
        {px(W - cw), 0, px(cw), py(ch), px(PW - cw), 0, px(cw), py(ch)},
        {0, py(H - ch), px(cw), py(ch), 0, py(PH - ch), px(cw), py(ch)},
        {px(W - cw), py(H - ch), px(cw), py(ch), px(PW - cw), py(PH - ch), px(cw), py(ch)},
        {px(cw), 0, px(W - 2 * cw + 5), py(ch), px(cw), 0, px(PW - 2 * cw), py(ch)},
        {px(cw), py(H - ch), px(W - 2 * cw + 5), py(ch), px(cw), py(PH - ch), px(PW - 2 * cw), py(ch)},
        {0, py(ch), px(cw), py(H - 2 * ch + 5), 0, py(ch), px(cw), py(PH - 2 * ch)},
        {px(W - cw), py(ch), px(cw), py(H - 2 * ch + 5), px(PW - cw), py(ch), px(cw), py(PH - 2 * ch)},
        {px(cw), py(ch), px(W - 2 * cw + 5), py(H - 2 * ch + 5), px(cw), py(ch), px(PW - 2 * cw), py(PH - 2 * ch)},
    };
    for (const Piece& p : pieces)
        DrawSkinPiece(work, p.xD, p.yD, p.wD, p.hD, sourceContext, p.xS, p.yS, p.wS, p.hS, keyColor, smooth);

    // 9. Onto the target, key-coloured pixels left out.
    DrawingContext targetContext = platform::CreateCompatibleDC();
    platform::SelectObject(targetContext, &target);
    platform::TransparentBlt(targetContext, 0, 0, px(W), py(H), work, 0, 0, px(W), py(H), keyColor);
    // 10. Contexts and the work surface go out of scope here; the picture is untouched.
}

} // namespace basGeneral

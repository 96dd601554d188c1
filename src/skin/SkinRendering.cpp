#include "basGeneral.h"

#include "platform/forms/Colors.h"
#include "platform/forms/Raster.h"
#include "platform/forms/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr double kRoundingShift = 6755399441055744.0; // 1.5 * 2^52

inline int32_t nearestInt(double v)
{
    const double shifted = v + kRoundingShift;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// Twips to pixels for the piece geometry, nearest with halves to even; arguments
// are whole twips. Beyond the range of int the result is held at its ends.
int pixelsFromTwips(int64_t twips, double twipsPerPixel)
{
    const double pixels = std::nearbyint(double(twips) / twipsPerPixel);
    return static_cast<int>(std::clamp(pixels, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}
int px(int64_t twips) { return pixelsFromTwips(twips, platform::twipsPerPixelX()); }
int py(int64_t twips) { return pixelsFromTwips(twips, platform::twipsPerPixelY()); }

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

bool fitsInt16(int64_t v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// Quotients (difference / count) for the channel differences -255..255 of one
// count, each divided out the first time it is needed and then looked up. The
// values are the very same divisions.
class StepTable {
public:
    explicit StepTable(int count) : count_(count) { steps_.fill(std::numeric_limits<double>::quiet_NaN()); }
    int count() const { return count_; }
    double operator[](int difference)
    {
        double& step = steps_[size_t(difference + 255)];
        if (std::isnan(step))
            step = difference / double(count_);
        return step;
    }

private:
    int count_;
    std::array<double, 511> steps_;
};

// The few counts a stretch uses (block sizes differ by at most a pixel or two).
class StepTables {
public:
    StepTable& forCount(int count)
    {
        for (const auto& table : tables_)
            if (table->count() == count)
                return *table;
        tables_.push_back(std::make_unique<StepTable>(count));
        return *tables_.back();
    }

private:
    std::vector<std::unique_ptr<StepTable>> tables_;
};

// One source column of a stretch: its block of destination columns, the part of
// the block inside the destination, and the source columns read for it.
struct ColumnBlock {
    int first;              // destination x of the block's first pixel
    int begin, end;         // visible pixels of the block, [begin, end) from first
    StepTable* steps;       // divisions by the block's width
    int c0, c1;             // the source column and its right neighbour
};

// Column x's block runs from the previous block's right edge to
// nearest(wD / wS * (x + 1)); empty blocks and blocks outside the destination are
// left out. Columns outside the source picture repeat its nearest edge column.
std::vector<ColumnBlock> visibleColumnBlocks(const QImage& from, int xS, int wS, int wD, int xD, int targetWidth,
                                             StepTables& tables)
{
    std::vector<ColumnBlock> blocks;
    blocks.reserve(size_t(wS));
    const int lastColumn = from.width() - 1;
    int left = 0;
    for (int x = 0; x < wS; ++x) {
        const int right = nearestInt(double(wD) / double(wS) * double(x + 1));
        const int dx = right - left;
        const int first = xD + left;
        left = right;
        if (dx <= 0)
            continue;
        const int begin = std::max(0, -first);
        const int end = std::min(dx, targetWidth - first);
        if (begin < end)
            blocks.push_back({first, begin, end, &tables.forCount(dx), std::clamp(xS + x, 0, lastColumn),
                              std::clamp(xS + x + 1, 0, lastColumn)});
    }
    return blocks;
}

// Row j of a block between an upper and a lower pixel:
// nearest(upper + (lower - upper) / dy * j) per channel.
inline Rgb verticalValue(uint32_t upper, uint32_t lower, StepTable& steps, int j)
{
    const Rgb a = channels(upper), b = channels(lower);
    const double row = j;
    return {nearestInt(a.red + steps[b.red - a.red] * row), nearestInt(a.green + steps[b.green - a.green] * row),
            nearestInt(a.blue + steps[b.blue - a.blue] * row)};
}

// Pixels of a block row from the channel values at its left and right ends:
// channel = nearest(L + (R - L) / dx * i), two pixels at a time. SSE2 double
// arithmetic is the same IEEE arithmetic as the scalar form, so the results are
// bit for bit those of the scalar expression.
inline void interpolatePixels(uint32_t* out, const ColumnBlock& block, const Rgb& left, const Rgb& right)
{
    StepTable& steps = *block.steps;
    const double stepRed = steps[right.red - left.red];
    const double stepGreen = steps[right.green - left.green];
    const double stepBlue = steps[right.blue - left.blue];
    int i = block.begin;
#if defined(__SSE2__)
    const __m128d shift = _mm_set1_pd(kRoundingShift);
    const __m128d red = _mm_set1_pd(left.red), green = _mm_set1_pd(left.green), blue = _mm_set1_pd(left.blue);
    const __m128d redStep = _mm_set1_pd(stepRed), greenStep = _mm_set1_pd(stepGreen),
                  blueStep = _mm_set1_pd(stepBlue);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i lowBytes = _mm_set1_epi32(0x00FFFFFF);
    __m128d at = _mm_set_pd(double(i + 1), double(i));
    const __m128d two = _mm_set1_pd(2.0);
    for (; i + 1 < block.end; i += 2) {
        // The rounded integers sit in the low 32 bits of each 64-bit lane.
        const __m128i r = _mm_castpd_si128(_mm_add_pd(_mm_add_pd(red, _mm_mul_pd(redStep, at)), shift));
        const __m128i g = _mm_castpd_si128(_mm_add_pd(_mm_add_pd(green, _mm_mul_pd(greenStep, at)), shift));
        const __m128i b = _mm_castpd_si128(_mm_add_pd(_mm_add_pd(blue, _mm_mul_pd(blueStep, at)), shift));
        __m128i pixels = _mm_or_si128(_mm_or_si128(_mm_slli_epi64(r, 16), _mm_slli_epi64(g, 8)), b);
        pixels = _mm_or_si128(_mm_and_si128(pixels, lowBytes), opaque);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi32(pixels, _MM_SHUFFLE(3, 1, 2, 0)));
        at = _mm_add_pd(at, two);
    }
#endif
    for (; i < block.end; ++i) {
        const double x = i;
        out[i] = pixelOf(nearestInt(left.red + stepRed * x), nearestInt(left.green + stepGreen * x),
                         nearestInt(left.blue + stepBlue * x));
    }
}

// One destination row of a block, between the channel values at its ends.
inline void interpolateRow(uint32_t* out, const ColumnBlock& block, const Rgb& left, const Rgb& right)
{
    if (left.red == right.red && left.green == right.green && left.blue == right.blue) {
        std::fill(out + block.begin, out + block.end, pixelOf(left.red, left.green, left.blue));
        return;
    }
    interpolatePixels(out, block, left, right);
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

    StepTables tables;
    const std::vector<ColumnBlock> columns = visibleColumnBlocks(*from, xS, wS, wD, xD, to->width(), tables);
    if (columns.empty())
        return;
    const int sourceHeight = from->height();
    const int targetHeight = to->height();
    uchar* targetBits = to->bits();
    const qsizetype targetStride = to->bytesPerLine();
    // Rows outside the source picture repeat its nearest edge row.
    auto sourceRow = [&](int y) {
        return reinterpret_cast<const uint32_t*>(from->constScanLine(std::clamp(y, 0, sourceHeight - 1)));
    };

    int top = 0;
    for (int y = 0; y < hS; ++y) {
        const int bottom = nearestInt(double(hD) / double(hS) * double(y + 1));
        const int dy = bottom - top;
        const int firstRow = yD + top;
        const int jBegin = std::max(0, -firstRow);
        const int jEnd = std::min(dy, targetHeight - firstRow);
        top = bottom;
        if (jBegin >= jEnd)
            continue;
        const uint32_t* upper = sourceRow(yS + y);
        const uint32_t* lower = sourceRow(yS + y + 1);
        StepTable& rowSteps = tables.forCount(dy);
        for (int j = jBegin; j < jEnd; ++j) {
            auto* out = reinterpret_cast<uint32_t*>(targetBits + (firstRow + j) * targetStride);
            for (const ColumnBlock& block : columns) {
                const uint32_t p00 = upper[block.c0], p10 = upper[block.c1];
                const uint32_t p01 = lower[block.c0], p11 = lower[block.c1];
                uint32_t* blockOut = out + block.first;
                if (j == 0 || (p00 == p01 && p10 == p11)) {
                    // The block's first row is the upper pixels themselves, and so
                    // is every row when the lower pixels are the same.
                    interpolateRow(blockOut, block, channels(p00), channels(p10));
                    continue;
                }
                interpolateRow(blockOut, block, verticalValue(p00, p01, rowSteps, j),
                               verticalValue(p10, p11, rowSteps, j));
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

    // The source context holds the picture's bitmap (a shared, read-only copy).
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

    // The work surface, sized from the values as passed, filled from (1, 1).
    // A fresh surface is black, and the fill from (1, 1) bounded by BkColor turns
    // all of it white unless BkColor is black or there is no pixel (1, 1). The
    // surface is made in that colour at once, which saves two passes over it.
    const int surfaceWidth = px(width), surfaceHeight = py(height);
    const bool filledWhite = (platform::resolveColor(bkColor) & 0x00FFFFFFu) != 0 && surfaceWidth > 1 && surfaceHeight > 1;
    DrawingContext work = platform::CreateCompatibleDC();
    QImage surface = platform::CreateCompatibleBitmap(surfaceWidth, surfaceHeight, filledWhite ? 0xFFFFFFFFu : 0xFF000000u);
    platform::SelectObject(work, &surface);
    platform::SetBkMode(work, platform::BackgroundMode::Transparent);
    platform::SetBkColor(work, bkColor);

    // The picture's size in twips and its key colour.
    const int pictureWidth = picture->widthTwips();
    const int pictureHeight = picture->heightTwips();
    const uint32_t keyColor = GetMaskColor(sourceContext);

    // Defaults and corner limits, written back to the caller.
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

    // The nine pieces; later pieces win where they overlap.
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

    // Onto the target, key-coloured pixels left out.
    DrawingContext targetContext = platform::CreateCompatibleDC();
    platform::SelectObject(targetContext, &target);
    platform::TransparentBlt(targetContext, 0, 0, px(W), py(H), work, 0, 0, px(W), py(H), keyColor);
    // Contexts and the work surface go out of scope here; the picture is untouched.
}

} // namespace basGeneral

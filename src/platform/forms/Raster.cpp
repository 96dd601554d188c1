#include "platform/forms/Raster.h"

#include "platform/forms/Colors.h"

#include <algorithm>
#include <vector>

// The SSE2 loops are built where the compiler targets SSE2, unless the build asks
// for the plain loops alone (KESTRO_SIMD=OFF), which are what other processors run.
#if defined(__SSE2__) && !defined(KESTRO_NO_SIMD)
#define KESTRO_SSE2 1
#include <emmintrin.h>
#endif

namespace platform {

namespace {
bool isThirtyTwoBit(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

bool contains(const QImage* image, int x, int y)
{
    return image && x >= 0 && y >= 0 && x < image->width() && y < image->height();
}

// The source index under the centre of destination index i, with wD destination
// pixels covering wS source pixels.
int sourceIndex(int start, int i, int wS, int wD)
{
    return start + static_cast<int>((2 * int64_t(i) + 1) * wS / (2 * int64_t(wD)));
}
// Fills a bitmap with one pixel value, a plain loop per scanline. (QImage::fill
// of black or white goes through memset, after which writing the pixels again
// was measured more than twice as slow here.)
void fillPixels(QImage& image, uint32_t pixel)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::fill(line, line + width, pixel);
    }
}

} // namespace

bool rowHasColor(const uint32_t* line, int count, uint32_t color)
{
    int x = 0;
#ifdef KESTRO_SSE2
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i wanted = _mm_set1_epi32(int(color));
    for (; x + 4 <= count; x += 4) {
        const __m128i pixels = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)), mask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(pixels, wanted)))
            return true;
    }
#endif
    for (; x < count; ++x)
        if ((line[x] & 0x00FFFFFFu) == color)
            return true;
    return false;
}

// One row of a copy between equal widths: every pixel but the key-coloured ones.
void copyRowSkippingKey(uint32_t* out, const uint32_t* in, int count, uint32_t key)
{
    int i = 0;
#ifdef KESTRO_SSE2
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i keyPixels = _mm_set1_epi32(int(key));
    for (; i + 4 <= count; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(source, mask), keyPixels);
        const __m128i blended =
            _mm_or_si128(_mm_and_si128(isKey, target), _mm_andnot_si128(isKey, _mm_or_si128(source, opaque)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), blended);
    }
#endif
    for (; i < count; ++i) {
        const uint32_t pixel = in[i];
        if ((pixel & 0x00FFFFFFu) != key)
            out[i] = pixel | 0xFF000000u;
    }
}

DrawingContext CreateCompatibleDC()
{
    return DrawingContext();
}

QImage CreateCompatibleBitmap(int width, int height, uint32_t pixel)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage bitmap(width, height, QImage::Format_RGB32);
    if (!bitmap.isNull())
        fillPixels(bitmap, pixel | 0xFF000000u);
    return bitmap;
}

QImage* SelectObject(DrawingContext& context, QImage* bitmap)
{
    if (bitmap && !bitmap->isNull() && !isThirtyTwoBit(*bitmap))
        *bitmap = bitmap->convertToFormat(QImage::Format_RGB32);
    QImage* previous = context.bitmap_;
    context.bitmap_ = bitmap;
    return previous;
}

void SetBkMode(DrawingContext& context, BackgroundMode mode)
{
    context.backgroundMode_ = mode;
}

void SetBkColor(DrawingContext& context, uint32_t color)
{
    context.backgroundColor_ = resolveColor(color);
}

uint32_t GetPixel(const DrawingContext& context, int x, int y)
{
    const QImage* image = context.bitmap();
    if (!contains(image, x, y))
        return kInvalidColor;
    return colorFromPixel(reinterpret_cast<const uint32_t*>(image->constScanLine(y))[x]);
}

bool SetPixel(DrawingContext& context, int x, int y, uint32_t color)
{
    QImage* image = context.bitmap();
    if (!contains(image, x, y))
        return false;
    reinterpret_cast<uint32_t*>(image->scanLine(y))[x] = toPixel(color);
    return true;
}

bool TransparentBlt(DrawingContext& destination, int xD, int yD, int wD, int hD, const DrawingContext& source, int xS,
                    int yS, int wS, int hS, uint32_t keyColor)
{
    QImage* target = destination.bitmap();
    const QImage* from = source.bitmap();
    if (!target || target->isNull() || !from || from->isNull() || wD < 1 || hD < 1 || wS < 1 || hS < 1)
        return false;
    const uint32_t key = toPixel(keyColor) & 0x00FFFFFFu;

    // Visible destination columns and the source column each one takes.
    const int firstColumn = std::max(0, -xD);
    const int lastColumn = std::min(wD, target->width() - xD); // exclusive
    if (firstColumn >= lastColumn)
        return true;
    const int sourceWidth = from->width();
    const int count = lastColumn - firstColumn;
    // Columns that map one to one onto a contiguous run of the source row.
    const bool unscaled = wS == wD && xS + firstColumn >= 0 && xS + lastColumn <= sourceWidth;
    // Otherwise the source column of every visible destination column (-1 where
    // it lies outside the source bitmap), and the source row spread out along
    // them, gathered again only when the source row changes. Missing source
    // pixels are spread out as the key colour, which the copy skips.
    std::vector<int> columns;
    std::vector<uint32_t> spread;
    if (!unscaled) {
        columns.reserve(size_t(count));
        for (int i = firstColumn; i < lastColumn; ++i) {
            const int sx = sourceIndex(xS, i, wS, wD);
            columns.push_back(sx >= 0 && sx < sourceWidth ? sx : -1);
        }
        if (hD > hS)
            spread.resize(size_t(count));
    }

    const int firstRow = std::max(0, -yD);
    const int lastRow = std::min(hD, target->height() - yD);
    int spreadRow = -1;
    for (int j = firstRow; j < lastRow; ++j) {
        const int sy = sourceIndex(yS, j, hS, hD);
        if (sy < 0 || sy >= from->height())
            continue;
        const auto* in = reinterpret_cast<const uint32_t*>(from->constScanLine(sy));
        auto* out = reinterpret_cast<uint32_t*>(target->scanLine(yD + j)) + xD + firstColumn;
        if (unscaled) {
            copyRowSkippingKey(out, in + xS + firstColumn, count, key);
            continue;
        }
        if (hD <= hS) {
            // Every destination row has a source row of its own: copy directly.
            for (int i = 0; i < count; ++i) {
                const int sx = columns[size_t(i)];
                if (sx >= 0 && (in[sx] & 0x00FFFFFFu) != key)
                    out[i] = in[sx] | 0xFF000000u;
            }
            continue;
        }
        if (sy != spreadRow) {
            for (int i = 0; i < count; ++i)
                spread[size_t(i)] = columns[size_t(i)] < 0 ? key : in[columns[size_t(i)]];
            spreadRow = sy;
        }
        copyRowSkippingKey(out, spread.data(), count, key);
    }
    return true;
}

} // namespace platform

#include "basGeneral.h"

#include "platform/forms/Colors.h"
#include "platform/forms/Raster.h"
#include "platform/forms/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The SSE2 loops are built where the compiler targets SSE2, unless the build asks
// for the plain loops alone (KESTRO_SIMD=OFF), which are what other processors run.
#if defined(__SSE2__) && !defined(KESTRO_NO_SIMD)
#define KESTRO_SSE2 1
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

// Twips to the pixels of a bitmap drawn at a pixel density (device pixels per
// screen pixel): at density 2 a twip covers twice the pixels it covers at 1.
// Arguments are whole twips.
class PixelMapping {
public:
    explicit PixelMapping(double density)
        : twipsPerPixelX_(platform::twipsPerPixelX() / density)
        , twipsPerPixelY_(platform::twipsPerPixelY() / density)
    {
    }
    int x(double twips) const { return platform::pixelsFromTwips(twips, twipsPerPixelX_); }
    int y(double twips) const { return platform::pixelsFromTwips(twips, twipsPerPixelY_); }

private:
    double twipsPerPixelX_;
    double twipsPerPixelY_;
};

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

bool fitsInt16(int64_t v)
{
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// Quotients (difference / count) for the channel differences -255..255 of one
// count, each divided out the first time it is needed and then looked up. The
// values are the very same divisions.
class StepTable {
public:
    explicit StepTable(int count)
        : count_(count)
    {
        steps_.fill(std::numeric_limits<double>::quiet_NaN());
    }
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
    int first;        // destination x of the block's first pixel
    int begin, end;   // visible pixels of the block, [begin, end) from first
    StepTable* steps; // divisions by the block's width
    int c0, c1;       // the source column and its right neighbour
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
#ifdef KESTRO_SSE2
    const __m128d shift = _mm_set1_pd(kRoundingShift);
    const __m128d red = _mm_set1_pd(left.red), green = _mm_set1_pd(left.green), blue = _mm_set1_pd(left.blue);
    const __m128d redStep = _mm_set1_pd(stepRed), greenStep = _mm_set1_pd(stepGreen), blueStep = _mm_set1_pd(stepBlue);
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

void SmoothStretch(const DrawingContext* source, int16_t xS, int16_t yS, int16_t wS, int16_t hS, int16_t wD, int16_t hD,
                   int16_t xD, int16_t yD, DrawingContext& destination)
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

void DrawSkinPiece(DrawingContext& destination, int xD, int yD, int wD, int hD, const DrawingContext* source, int xS,
                   int yS, int wS, int hS, uint32_t keyColor, bool smooth)
{
    if (smooth) {
        // The smooth path works in 16 bits; a piece beyond that range is left out.
        for (int64_t v : {xD, yD, wD, hD, xS, yS, wS, hS})
            if (!fitsInt16(v))
                return;
        SmoothStretch(source, int16_t(xS), int16_t(yS), int16_t(wS), int16_t(hS), int16_t(wD), int16_t(hD), int16_t(xD),
                      int16_t(yD), destination);
        return;
    }
    if (source)
        platform::TransparentBlt(destination, xD, yD, wD, hD, *source, xS, yS, wS, hS, keyColor);
}

namespace {

// One of the nine pieces: destination and source rectangles in pixels.
struct PieceRect {
    int xD, yD, wD, hD, xS, yS, wS, hS;
    bool operator==(const PieceRect&) const = default;
};

// What a piece's plan depends on: the piece, the picture's size and the clip. A
// button drawn again at its size plans nothing anew.
struct PiecePlanKey {
    PieceRect piece;
    int sourceWidth, sourceHeight, clipWidth, clipHeight;
    uint64_t rampGeneration; // the ramp cache the plan points into
    bool operator==(const PiecePlanKey&) const = default;
};

// One channel of the bilinear stretch along a block of count pixels (or rows),
// for one difference d between the block's ends: the value at i is
// nearest(start + d / count * i). The exact quotient is a multiple of 1 / count,
// so unless it is a half it lies at least 1 / (2 count) from one, far beyond what
// the double arithmetic can move it; there nearest(start + x) = start + nearest(x)
// for every start, and the offset nearest(x) is kept as a whole number. At a half
// k + 1/2, where the double product d / count * i comes out as exactly k + 1/2,
// the sum start + k + 1/2 is exact too and goes to the even neighbour: the offset
// is k or k + 1 by start's parity, so there are two rows of offsets, one for even
// starts and one for odd. At a half where the product is off by a rounding step
// ("inexact"), the value is worked out as the stretch writes it.
// Position i of a ramp: the offsets for even and odd starts, and whether it is an
// inexact half (see ChannelRamp).
struct RampPoint {
    int32_t even, odd;
    bool inexact;
};

RampPoint rampPoint(int count, int difference, double step, int i)
{
    const int64_t denominator = 2 * int64_t(count);
    const int64_t numerator = 2 * int64_t(difference) * i + count;
    int64_t quotient = numerator / denominator, remainder = numerator % denominator;
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    if (remainder != 0)
        return {int32_t(quotient), int32_t(quotient), false};
    // d / count * i = k + 1/2 with k = quotient - 1.
    const int64_t k = quotient - 1;
    return {int32_t(k + (k & 1)), int32_t(k + ((k + 1) & 1)), step * double(i) != double(k) + 0.5};
}

class ChannelRamp {
public:
    ChannelRamp(int count, int difference)
        : step_(difference / double(count))
        , stride_(size_t(count) + 3)
        , offsets_(2 * stride_)
        , inexact_(size_t(count))
    {
        for (int i = 0; i < count; ++i) {
            const RampPoint point = rampPoint(count, difference, step_, i);
            if (point.inexact) {
                inexact_[size_t(i)] = 1;
                inexactPositions_.push_back(i);
                inexactBits_ |= i < 64 ? uint64_t(1) << i : ~uint64_t(0);
            }
            offsets_[size_t(i)] = point.even;
            offsets_[stride_ + size_t(i)] = point.odd;
        }
    }

    int valueAt(int start, int i) const
    {
        return inexact_[size_t(i)] ? nearestInt(start + step_ * double(i)) : start + offsets(start)[i];
    }
    // The offsets for a start of start's parity, followed by three zeros.
    const int32_t* offsets(int start) const { return offsets_.data() + (size_t(start) & 1) * stride_; }
    // Whether the value at i may differ from the one at i - 1 (0 < i < count).
    bool mayChangeAt(int i) const
    {
        const size_t n = size_t(i);
        return offsets_[n] != offsets_[n - 1] || offsets_[stride_ + n] != offsets_[stride_ + n - 1] || inexact_[n]
               || inexact_[n - 1];
    }
    // Bit i set when position i is an inexact half (every bit when one beyond 63 is).
    uint64_t inexactBits() const { return inexactBits_; }
    const std::vector<int>& inexactPositions() const { return inexactPositions_; }

private:
    double step_;   // the very division the stretch makes
    size_t stride_; // room for a group of four read from any position below count
    std::vector<int32_t> offsets_;
    std::vector<uint8_t> inexact_;
    std::vector<int> inexactPositions_;
    uint64_t inexactBits_ = 0;
};

// The ramps of one block size, made when first needed. The ramps depend on nothing
// but the size and the difference, so they are kept between calls (a few sizes).
class RampSet {
public:
    // Blocks of up to this many pixels also have their offsets in one flat table.
    static constexpr int kShortBlock = 8;

    explicit RampSet(int count)
        : count_(count)
    {
        if (count <= kShortBlock)
            makeShortTable();
    }
    int count() const { return count_; }
    const ChannelRamp& forDifference(int difference)
    {
        const std::unique_ptr<ChannelRamp>& ramp = ramps_[size_t(difference + 255)];
        return ramp ? *ramp : make(difference);
    }

    // For a count up to kShortBlock without inexact halves at any difference: the
    // offsets of difference d for a start of parity q, kShortBlock of them (zeros
    // past count), from (2 * (d + 255) + q) * kShortBlock. Null otherwise.
    const int16_t* shortTable() const { return shortTable_.empty() ? nullptr : shortTable_.data(); }

private:
    [[gnu::noinline]] const ChannelRamp& make(int difference)
    {
        std::unique_ptr<ChannelRamp>& ramp = ramps_[size_t(difference + 255)];
        ramp = std::make_unique<ChannelRamp>(count_, difference);
        return *ramp;
    }

    // Every difference's offsets at once (a few thousand points): a count that has
    // an inexact half anywhere gets no table, its blocks take the exact path.
    void makeShortTable()
    {
        shortTable_.assign(size_t(511) * 2 * kShortBlock, 0);
        for (int difference = -255; difference <= 255; ++difference) {
            const double step = difference / double(count_);
            int16_t* even = shortTable_.data() + size_t(2 * (difference + 255)) * kShortBlock;
            int16_t* odd = even + kShortBlock;
            for (int i = 0; i < count_; ++i) {
                const RampPoint point = rampPoint(count_, difference, step, i);
                if (point.inexact) {
                    shortTable_.clear();
                    return;
                }
                even[i] = int16_t(point.even);
                odd[i] = int16_t(point.odd);
            }
        }
    }

    int count_;
    std::array<std::unique_ptr<ChannelRamp>, 511> ramps_;
    std::vector<int16_t> shortTable_; // [difference + 255][parity][position]
};

std::vector<std::unique_ptr<RampSet>>& rampCache()
{
    thread_local std::vector<std::unique_ptr<RampSet>> sets;
    return sets;
}

// Counts the times the ramp cache was emptied: plans made before hold ramps that
// are gone.
uint64_t& rampGeneration()
{
    thread_local uint64_t generation = 0;
    return generation;
}

// The set rampsForCount found last (null once the cache is emptied).
RampSet*& lastRampSet()
{
    thread_local RampSet* last = nullptr;
    return last;
}

RampSet& rampsForCount(int count)
{
    // Neighbouring blocks mostly share their size.
    RampSet*& lastFound = lastRampSet();
    if (lastFound && lastFound->count() == count)
        return *lastFound;
    auto& sets = rampCache();
    for (const auto& set : sets)
        if (set->count() == count)
            return *(lastFound = set.get());
    sets.push_back(std::make_unique<RampSet>(count));
    return *(lastFound = sets.back().get());
}

// Sizes change with the skins drawn; once many have gathered, the next drawing
// starts the cache afresh (never during one, which holds on to its ramps).
void trimRampCache()
{
    constexpr size_t kMostSizesKept = 16;
    if (rampCache().size() > kMostSizesKept) {
        lastRampSet() = nullptr;
        rampCache().clear();
        ++rampGeneration();
    }
}

inline uint32_t opaque(uint32_t pixel)
{
    return pixel | 0xFF000000u;
}
inline bool sameColour(uint32_t a, uint32_t b)
{
    return ((a ^ b) & 0x00FFFFFFu) == 0;
}
inline int redOf(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}
inline int greenOf(uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}
inline int blueOf(uint32_t pixel)
{
    return int(pixel & 0xFF);
}

// Fills count pixels with one pixel value, four at a time.
inline void fillPixels(uint32_t* out, int count, uint32_t pixel)
{
    int i = 0;
#ifdef KESTRO_SSE2
    const __m128i four = _mm_set1_epi32(int(pixel));
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
#endif
    for (; i < count; ++i)
        out[i] = pixel;
}

// Fills four to eight pixels with one pixel value: two stores of four, which may
// overlap.
inline void fillFourToEight(uint32_t* out, int count, uint32_t pixel)
{
#ifdef KESTRO_SSE2
    const __m128i four = _mm_set1_epi32(int(pixel));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 4), four);
#else
    fillPixels(out, count, pixel);
#endif
}

// Puts the inexact half-way values of a block row in place: at each of a
// channel's inside [begin, end), the value the double arithmetic gives.
[[gnu::noinline]] void fixHalves(uint32_t* out, int begin, int end, const ChannelRamp* const ramps[3], uint32_t left)
{
    const bool wide = end > 64; // positions beyond the bits
    const uint64_t visible =
        wide ? ~uint64_t(0) : ((end == 64 ? 0 : uint64_t(1) << end) - 1) & ~((uint64_t(1) << begin) - 1);
    for (int c = 0; c < 3; ++c) {
        uint64_t halves = ramps[c]->inexactBits() & visible;
        if (!halves)
            continue;
        const int shift = 16 - 8 * c;
        const int start = int((left >> shift) & 0xFF);
        auto put = [&](int t) {
            out[t] = (out[t] & ~(0xFFu << shift)) | (uint32_t(ramps[c]->valueAt(start, t)) << shift);
        };
        if (wide) {
            for (int t : ramps[c]->inexactPositions())
                if (t >= begin && t < end)
                    put(t);
            continue;
        }
        for (; halves; halves &= halves - 1)
            put(__builtin_ctzll(halves));
    }
}

// The pixels [begin, end) of a block row between the colours at its ends: base
// pixel plus each channel's offsets, four pixels at a time, then the inexact half-way
// pixels worked out one by one. With overrun, the last group of four may write up
// to three pixels past end (pixels of the piece that later blocks draw again).
inline void fillBlockRow(uint32_t* out, int begin, int end, RampSet& ramps, uint32_t left, uint32_t right, bool overrun)
{
    const uint32_t base = opaque(left);
    // A block's first pixel is its left end itself.
    if (sameColour(left, right)) {
        fillPixels(out + begin, end - begin, base);
        return;
    }
    const ChannelRamp* channels[3] = {&ramps.forDifference(redOf(right) - redOf(left)),
                                      &ramps.forDifference(greenOf(right) - greenOf(left)),
                                      &ramps.forDifference(blueOf(right) - blueOf(left))};
    const int32_t* r = channels[0]->offsets(redOf(left));
    const int32_t* g = channels[1]->offsets(greenOf(left));
    const int32_t* b = channels[2]->offsets(blueOf(left));
    // Every channel stays within 0..255, so the packed sum carries nothing across.
    int i = begin;
#ifdef KESTRO_SSE2
    const __m128i base4 = _mm_set1_epi32(int(base));
    const int groupsEnd = overrun ? end : end - 3;
    for (; i < groupsEnd; i += 4) {
        const __m128i rr = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)), 16);
        const __m128i gg = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i)), 8);
        const __m128i bb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi32(base4, _mm_add_epi32(_mm_add_epi32(rr, gg), bb)));
    }
#else
    (void)overrun; // the plain loop never writes past end
#endif
    for (; i < end; ++i)
        out[i] = base + uint32_t(r[i] * 65536 + g[i] * 256 + b[i]);
    if (channels[0]->inexactBits() | channels[1]->inexactBits() | channels[2]->inexactBits())
        fixHalves(out, begin, end, channels, left);
}

// A block of at most RampSet::kShortBlock pixels, whole, between a source column
// and the next (or the last used column and itself).
struct ShortBlock {
    const int16_t* offsets; // RampSet::shortTable() of the block's width
    int first;              // surface x of the block's first pixel
    int column;             // its source column, from the first used one
    int width;
};

// Where a row's channel offsets start in a short table, by source column from the
// first used one: the byte offset of (difference to the next column + 255, parity
// of the column's value), for red, green and blue one after the other.
struct ColumnPairs {
    const uint32_t* red;
    const uint32_t* green;
    const uint32_t* blue;
};

// Works out ColumnPairs for the used source colours [0, count) of a row: column k
// pairs with k + 1, the last with itself (a difference of 0).
void findColumnPairs(const uint32_t* colours, int count, uint32_t* red, uint32_t* green, uint32_t* blue)
{
    constexpr uint32_t kRowBytes = RampSet::kShortBlock * sizeof(int16_t);
    auto place = [](int left, int right) { return uint32_t(2 * (right - left + 255) + (left & 1)) * kRowBytes; };
    int k = 0;
#ifdef KESTRO_SSE2
    static_assert(kRowBytes == 16, "rows of sixteen bytes");
    const __m128i low = _mm_set1_epi32(0xFF), one = _mm_set1_epi32(1), bias = _mm_set1_epi32(255);
    // (2 * (right - left + 255) + (left & 1)) * 16 for one channel of four columns.
    auto places = [&](__m128i left, __m128i right) {
        const __m128i difference = _mm_add_epi32(_mm_sub_epi32(right, left), bias);
        return _mm_add_epi32(_mm_slli_epi32(difference, 5), _mm_slli_epi32(_mm_and_si128(left, one), 4));
    };
    for (; k + 4 < count; k += 4) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + k));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + k + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(red + k), places(_mm_and_si128(_mm_srli_epi32(left, 16), low),
                                                                     _mm_and_si128(_mm_srli_epi32(right, 16), low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(green + k), places(_mm_and_si128(_mm_srli_epi32(left, 8), low),
                                                                       _mm_and_si128(_mm_srli_epi32(right, 8), low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + k),
                         places(_mm_and_si128(left, low), _mm_and_si128(right, low)));
    }
#endif
    for (; k < count; ++k) {
        const uint32_t left = colours[k], right = colours[k + 1 < count ? k + 1 : k];
        red[k] = place(redOf(left), redOf(right));
        green[k] = place(greenOf(left), greenOf(right));
        blue[k] = place(blueOf(left), blueOf(right));
    }
}

// Draws the short blocks [block, end) of a row between their source colours (by
// column from the first used one): base pixel plus each channel's offsets from the
// flat table, without a branch on the colours. With wide, each block is drawn
// kShortBlock pixels wide, the pixels past its end, which belong to later blocks,
// to be drawn again by them; without, the blocks are four pixels wide and exactly
// four pixels are drawn.
template <bool wide>
[[gnu::noinline]] void drawShortBlocks(uint32_t* row, const uint32_t* colours, const ColumnPairs& pairs,
                                       const ShortBlock* block, const ShortBlock* end)
{
    static_assert(RampSet::kShortBlock == 8, "two groups of four pixels");
    for (; block != end; ++block) {
        const size_t k = size_t(block->column);
        const auto* table = reinterpret_cast<const char*>(block->offsets);
        const auto* r = reinterpret_cast<const int16_t*>(table + pairs.red[k]);
        const auto* g = reinterpret_cast<const int16_t*>(table + pairs.green[k]);
        const auto* b = reinterpret_cast<const int16_t*>(table + pairs.blue[k]);
        uint32_t* out = row + block->first;
        const uint32_t base = opaque(colours[k]);
#ifdef KESTRO_SSE2
        const __m128i base4 = _mm_set1_epi32(int(base));
        const __m128i zero = _mm_setzero_si128();
        // Each offset times 65536, 256 and 1 as 32-bit lanes (sign extended): the
        // packed sum carries nothing across channels, each of which stays in 0..255.
        auto group = [&](__m128i redTimes65536, __m128i greenHigh, __m128i blueHigh) {
            return _mm_add_epi32(
                _mm_add_epi32(base4, redTimes65536),
                _mm_add_epi32(_mm_slli_epi32(_mm_srai_epi32(greenHigh, 16), 8), _mm_srai_epi32(blueHigh, 16)));
        };
        if constexpr (wide) {
            const __m128i rr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
            const __m128i gg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
            const __m128i bb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out),
                group(_mm_unpacklo_epi16(zero, rr), _mm_unpacklo_epi16(gg, gg), _mm_unpacklo_epi16(bb, bb)));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out + 4),
                group(_mm_unpackhi_epi16(zero, rr), _mm_unpackhi_epi16(gg, gg), _mm_unpackhi_epi16(bb, bb)));
        } else {
            const __m128i rr = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r));
            const __m128i gg = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(g));
            const __m128i bb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out),
                group(_mm_unpacklo_epi16(zero, rr), _mm_unpacklo_epi16(gg, gg), _mm_unpacklo_epi16(bb, bb)));
        }
#else
        for (int i = 0; i < (wide ? RampSet::kShortBlock : 4); ++i)
            out[i] = base + uint32_t(r[i] * 65536 + g[i] * 256 + b[i]);
#endif
    }
}

// A piece of the smooth mode: the bilinear stretch of SmoothStretch, one row at a
// time, with the same blocks and the same arithmetic. A row is worked out in two
// steps: first the row of source colours between the block's upper and lower
// source rows (row j of the block: per channel nearest(upper + (lower - upper) /
// dy * j)), then each column block between its two source colours. A row whose
// source colours are those of the row before gives the same pixels again.
class SmoothPieceRows {
public:
    // Plans the piece for a surface clipped to clipWidth x clipHeight. The buffers
    // are kept from one drawing to the next, and so is the plan while it fits.
    void prepare(const QImage& from, const PieceRect& p, int clipWidth, int clipHeight)
    {
        current_ = nullptr;
        lastValid_ = false;
        pairsStale_ = true;
        from_ = &from;
        const PiecePlanKey key{p, from.width(), from.height(), clipWidth, clipHeight, rampGeneration()};
        if (planned_ && key == plannedFor_)
            return;
        plan(from, p, clipWidth, clipHeight);
        plannedFor_ = key;
        planned_ = true;
    }

private:
    void plan(const QImage& from, const PieceRect& p, int clipWidth, int clipHeight)
    {
        columns_.clear();
        rows_.clear();
        shortBlocks_.clear();
        segments_.clear();
        // Column x's block runs from the previous block's right edge to
        // nearest(wD / wS * (x + 1)); columns outside the picture repeat its edge.
        const int lastColumn = from.width() - 1;
        int left = 0;
        for (int x = 0; x < p.wS; ++x) {
            const int right = nearestInt(double(p.wD) / double(p.wS) * double(x + 1));
            const int dx = right - left;
            const int first = p.xD + left;
            left = right;
            if (dx <= 0)
                continue;
            const int begin = std::max(0, -first), end = std::min(dx, clipWidth - first);
            if (begin < end)
                columns_.push_back({first, begin, end, &rampsForCount(dx), std::clamp(p.xS + x, 0, lastColumn),
                                    std::clamp(p.xS + x + 1, 0, lastColumn), false});
        }
        if (columns_.empty())
            return;
        const int spanEnd = columns_.back().first + columns_.back().end;
        usedBegin_ = lastColumn;
        usedEnd_ = 0;
        for (const Block& block : columns_) {
            usedBegin_ = std::min({usedBegin_, block.c0, block.c1});
            usedEnd_ = std::max({usedEnd_, block.c0 + 1, block.c1 + 1});
        }
        oneToOne_ = true;
        for (size_t k = 0; k < columns_.size(); ++k) {
            Block& block = columns_[k];
            block.overrun = spanEnd - (block.first + block.end) >= 3;
            oneToOne_ = oneToOne_ && block.ramps->count() == 1;
            const int16_t* table = block.ramps->shortTable();
            const bool pairsWithNext = block.c1 == block.c0 + 1 || (block.c1 == block.c0 && block.c0 + 1 == usedEnd_);
            const bool isShort =
                table && pairsWithNext && block.begin == 0 && spanEnd - block.first >= RampSet::kShortBlock;
            // Runs of short blocks and of other blocks, in the blocks' order.
            if (segments_.empty() || segments_.back().isShort != isShort)
                segments_.push_back({isShort, isShort ? shortBlocks_.size() : k, 0, 0});
            if (isShort)
                shortBlocks_.push_back({table, block.first, block.c0 - usedBegin_, block.ramps->count()});
            segments_.back().end = isShort ? shortBlocks_.size() : k + 1;
        }
        // In a run of short blocks, the blocks four pixels wide are drawn last,
        // exactly: the others' pixels past their ends never reach beyond the run's
        // pixels and those of the blocks after it.
        for (Segment& segment : segments_) {
            segment.fours = segment.end;
            if (!segment.isShort)
                continue;
            const auto begin = shortBlocks_.begin() + ptrdiff_t(segment.begin);
            const auto end = shortBlocks_.begin() + ptrdiff_t(segment.end);
            segment.fours = size_t(std::stable_partition(begin, end, [](const ShortBlock& b) { return b.width != 4; })
                                   - shortBlocks_.begin());
        }
        const size_t used = size_t(usedEnd_ - usedBegin_);
        columnPairs_.resize(3 * used);
        pairs_ = {columnPairs_.data(), columnPairs_.data() + used, columnPairs_.data() + 2 * used};

        const int sourceHeight = from.height();
        int top = 0;
        for (int y = 0; y < p.hS; ++y) {
            const int bottom = nearestInt(double(p.hD) / double(p.hS) * double(y + 1));
            const int dy = bottom - top;
            const int firstRow = p.yD + top;
            top = bottom;
            if (dy <= 0)
                continue;
            RampSet* ramps = &rampsForCount(dy);
            const int upper = std::clamp(p.yS + y, 0, sourceHeight - 1);
            const int lower = std::clamp(p.yS + y + 1, 0, sourceHeight - 1);
            for (int j = std::max(0, -firstRow); j < std::min(dy, clipHeight - firstRow); ++j) {
                if (rows_.empty())
                    firstRow_ = firstRow + j;
                rows_.push_back({ramps, upper, lower, j});
            }
        }
        blended_.resize(size_t(from.width()));
        last_.resize(size_t(usedEnd_ - usedBegin_));
    }

public:
    // Moves to surface row r; true when the piece's pixels there differ from the
    // previous row's (or there was none).
    bool moveTo(int r)
    {
        const int k = r - firstRow_;
        if (columns_.empty() || k < 0 || k >= int(rows_.size())) {
            const bool changed = current_ != nullptr;
            current_ = nullptr;
            lastValid_ = false;
            return changed;
        }
        const Row& row = rows_[size_t(k)];
        const bool sameBlock = lastValid_ && k > 0 && rows_[size_t(k - 1)].upper == row.upper
                               && rows_[size_t(k - 1)].ramps == row.ramps && rows_[size_t(k - 1)].j + 1 == row.j;
        if (!sameBlock)
            findChangingRows(row);
        else if (!rowChanges_[size_t(row.j)])
            return false; // the source colours of the row before, as they are
        current_ = sourceColours(row);
        const size_t bytes = last_.size() * sizeof(uint32_t);
        if (lastValid_ && std::memcmp(current_ + usedBegin_, last_.data(), bytes) == 0)
            return false;
        std::memcpy(last_.data(), current_ + usedBegin_, bytes);
        lastValid_ = true;
        pairsStale_ = true;
        return true;
    }

    // Every pixel of the span is drawn: the blocks follow one another without gaps.
    static constexpr bool kDrawsWholeSpan = true;

    // The surface columns [begin, end) the piece draws in the current row; false
    // when it draws none.
    bool span(int& begin, int& end) const
    {
        if (!current_)
            return false;
        begin = columns_.front().first + columns_.front().begin;
        end = columns_.back().first + columns_.back().end;
        return true;
    }

    // Draws the piece's pixels of the current row into row (surface coordinates).
    void draw(uint32_t* row)
    {
        if (!current_)
            return;
        if (oneToOne_) {
            // Blocks of one pixel: each is its source colour.
            for (const Block& block : columns_)
                row[block.first] = opaque(current_[block.c0]);
            return;
        }
        if (pairsStale_ && !shortBlocks_.empty()) {
            findColumnPairs(current_ + usedBegin_, usedEnd_ - usedBegin_, columnPairs_.data(),
                            columnPairs_.data() + (usedEnd_ - usedBegin_),
                            columnPairs_.data() + 2 * (usedEnd_ - usedBegin_));
            pairsStale_ = false;
        }
        for (const Segment& segment : segments_) {
            if (segment.isShort) {
                const ShortBlock* blocks = shortBlocks_.data();
                drawShortBlocks<true>(row, current_ + usedBegin_, pairs_, blocks + segment.begin,
                                      blocks + segment.fours);
                drawShortBlocks<false>(row, current_ + usedBegin_, pairs_, blocks + segment.fours,
                                       blocks + segment.end);
                continue;
            }
            for (size_t k = segment.begin; k < segment.end; ++k) {
                const Block& block = columns_[k];
                fillBlockRow(row + block.first, block.begin, block.end, *block.ramps, current_[block.c0],
                             current_[block.c1], block.overrun);
            }
        }
    }

private:
    struct Block {
        int first;      // surface x of the block's first pixel
        int begin, end; // visible pixels of the block, [begin, end) from first
        RampSet* ramps; // ramps of the block's width
        int c0, c1;     // the source column and its right neighbour
        bool overrun;   // whether at least three pixels of later blocks follow
    };
    // A run of blocks drawn the same way: short blocks [begin, end) of shortBlocks_,
    // or blocks [begin, end) of columns_.
    struct Segment {
        bool isShort;
        size_t begin, end;
        size_t fours; // short blocks four pixels wide from here to end
    };
    struct Row {
        RampSet* ramps;   // ramps of the block's height
        int upper, lower; // source rows above and below the block
        int j;            // row within the block
    };

    // The rows of a new block of rows at which any used column's source colour may
    // change; the other rows repeat the row before.
    void findChangingRows(const Row& row)
    {
        RampSet& ramps = *row.ramps;
        const int count = ramps.count();
        rowChanges_.assign(size_t(count), 0);
        if (count == 1 || row.upper == row.lower)
            return; // nothing after the block's first row differs from it
        const auto* upper = reinterpret_cast<const uint32_t*>(from_->constScanLine(row.upper));
        const auto* lower = reinterpret_cast<const uint32_t*>(from_->constScanLine(row.lower));
        std::array<bool, 511> seen{};
        auto add = [&](int difference) {
            if (difference == 0 || seen[size_t(difference + 255)])
                return;
            seen[size_t(difference + 255)] = true;
            const ChannelRamp& ramp = ramps.forDifference(difference);
            for (int j = 1; j < count; ++j)
                rowChanges_[size_t(j)] |= ramp.mayChangeAt(j);
        };
        for (int c = usedBegin_; c < usedEnd_; ++c) {
            add(redOf(lower[c]) - redOf(upper[c]));
            add(greenOf(lower[c]) - greenOf(upper[c]));
            add(blueOf(lower[c]) - blueOf(upper[c]));
        }
    }

    // The source colours of a row, indexed by source column: the upper source row
    // itself on a block's first row, the blend towards the lower one after it.
    const uint32_t* sourceColours(const Row& row)
    {
        const auto* upper = reinterpret_cast<const uint32_t*>(from_->constScanLine(row.upper));
        if (row.j == 0 || row.upper == row.lower)
            return upper;
        const auto* lower = reinterpret_cast<const uint32_t*>(from_->constScanLine(row.lower));
        RampSet& ramps = *row.ramps;
        for (int c = usedBegin_; c < usedEnd_; ++c) {
            const uint32_t a = upper[c], b = lower[c];
            if (sameColour(a, b)) {
                blended_[size_t(c)] = a;
                continue;
            }
            const int red = ramps.forDifference(redOf(b) - redOf(a)).valueAt(redOf(a), row.j);
            const int green = ramps.forDifference(greenOf(b) - greenOf(a)).valueAt(greenOf(a), row.j);
            const int blue = ramps.forDifference(blueOf(b) - blueOf(a)).valueAt(blueOf(a), row.j);
            blended_[size_t(c)] = pixelOf(red, green, blue);
        }
        return blended_.data();
    }

    const QImage* from_ = nullptr;
    bool planned_ = false;
    PiecePlanKey plannedFor_{};
    std::vector<Block> columns_;
    std::vector<ShortBlock> shortBlocks_;
    std::vector<Segment> segments_;
    std::vector<uint32_t> columnPairs_; // the current row's ColumnPairs, red, green, blue
    ColumnPairs pairs_{};
    bool pairsStale_ = true;
    bool oneToOne_ = false;           // every block one pixel wide
    int usedBegin_ = 0, usedEnd_ = 0; // source columns the blocks read
    std::vector<Row> rows_;           // one per visible row, from firstRow_
    int firstRow_ = 0;
    std::vector<uint32_t> blended_; // source colours of a row inside a block
    const uint32_t* current_ = nullptr;
    std::vector<uint32_t> last_;      // the used source colours of the last row drawn
    std::vector<uint8_t> rowChanges_; // rows of the current block where they may change
    bool lastValid_ = false;
};

// A piece of the direct mode: TransparentBlt's copy, one row at a time. Each
// visible column takes the source column under its centre; key-coloured and
// missing source pixels leave the row as it is.
class DirectPieceRows {
public:
    // Key-coloured source pixels leave the row as it is.
    static constexpr bool kDrawsWholeSpan = false;

    // Plans the piece for a surface clipped to clipWidth x clipHeight. The buffers
    // are kept from one drawing to the next, and so is the plan while it fits.
    void prepare(const QImage& from, const PieceRect& p, int clipWidth, int clipHeight, uint32_t keyPixel)
    {
        from_ = &from;
        key_ = keyPixel;
        sourceRow_ = spreadRow_ = -1;
        const PiecePlanKey key{p, from.width(), from.height(), clipWidth, clipHeight, 0};
        if (planned_ && key == plannedFor_)
            return;
        plan(from, p, clipWidth, clipHeight);
        plannedFor_ = key;
        planned_ = true;
    }

    bool moveTo(int r)
    {
        const int j = r - p_.yD;
        const int sy = j >= rowBegin_ && j < rowEnd_ ? sourceRows_[size_t(j - rowBegin_)] : -1;
        const bool changed = sy != sourceRow_;
        sourceRow_ = sy;
        return changed;
    }

private:
    void plan(const QImage& from, const PieceRect& p, int clipWidth, int clipHeight)
    {
        p_ = p;
        columns_.clear();
        sourceRows_.clear();
        firstColumn_ = rowBegin_ = rowEnd_ = 0;
        unscaled_ = false;
        if (p.wD < 1 || p.hD < 1 || p.wS < 1 || p.hS < 1)
            return;
        firstColumn_ = std::max(0, -p.xD);
        const int lastColumn = std::min(p.wD, clipWidth - p.xD);
        rowBegin_ = std::max(0, -p.yD);
        rowEnd_ = std::min(p.hD, clipHeight - p.yD);
        if (firstColumn_ >= lastColumn) {
            rowEnd_ = rowBegin_;
            return;
        }
        count_ = lastColumn - firstColumn_;
        // Each visible row's source row, -1 below the source picture.
        for (int j = rowBegin_; j < rowEnd_; ++j) {
            const int sy = sourceIndex(p.yS, j, p.hS, p.hD);
            sourceRows_.push_back(sy < from.height() ? sy : -1);
        }
        // Columns that map one to one onto a run inside the source row are copied
        // from it as they stand.
        unscaled_ = p.wS == p.wD && p.xS + firstColumn_ >= 0 && p.xS + lastColumn <= from.width();
        if (unscaled_)
            return;
        // Each visible column's source column; stretched pieces keep them as runs
        // of columns that take the same source pixel.
        const int sourceWidth = from.width();
        runs_.clear();
        for (int i = firstColumn_; i < lastColumn; ++i) {
            int sx = sourceIndex(p.xS, i, p.wS, p.wD);
            if (sx < 0 || sx >= sourceWidth)
                sx = -1;
            columns_.push_back(sx);
            if (!runs_.empty() && runs_.back().sourceColumn == sx)
                ++runs_.back().length;
            else
                runs_.push_back({sx, i - firstColumn_, 1});
        }
        // Runs outside the source draw nothing; the others write only their own
        // pixels, so they may be drawn in any order: those of four to eight pixels
        // (two stores each) first.
        std::erase_if(runs_, [](const Run& run) { return run.sourceColumn < 0; });
        shortRuns_ = size_t(std::partition(runs_.begin(), runs_.end(),
                                           [](const Run& run) { return run.length >= 4 && run.length <= 8; })
                            - runs_.begin());
        stretched_ = p.wD >= p.wS;
        spread_.resize(columns_.size());
    }

public:
    void draw(uint32_t* row)
    {
        if (sourceRow_ < 0)
            return;
        const auto* in = reinterpret_cast<const uint32_t*>(from_->constScanLine(sourceRow_));
        uint32_t* out = row + p_.xD + firstColumn_;
        if (unscaled_) {
            platform::copyRowSkippingKey(out, in + p_.xS + firstColumn_, count_, key_);
            return;
        }
        if (stretched_) {
            const Run* run = runs_.data();
            for (const Run* end = run + shortRuns_; run != end; ++run) {
                const uint32_t pixel = in[run->sourceColumn];
                if ((pixel & 0x00FFFFFFu) != key_)
                    fillFourToEight(out + run->first, run->length, opaque(pixel));
            }
            for (const Run* end = runs_.data() + runs_.size(); run != end; ++run) {
                const uint32_t pixel = in[run->sourceColumn];
                if ((pixel & 0x00FFFFFFu) != key_)
                    fillPixels(out + run->first, run->length, opaque(pixel));
            }
            return;
        }
        if (spreadRow_ != sourceRow_) {
            // The source row spread out along the visible columns; missing pixels
            // become the key colour, which the copy skips.
            for (size_t i = 0; i < columns_.size(); ++i)
                spread_[i] = columns_[i] < 0 ? key_ : in[columns_[i]];
            spreadRow_ = sourceRow_;
        }
        platform::copyRowSkippingKey(out, spread_.data(), count_, key_);
    }

private:
    // The source index under the centre of destination index i.
    static int sourceIndex(int start, int i, int sourceCount, int destinationCount)
    {
        return start + static_cast<int>((2 * int64_t(i) + 1) * sourceCount / (2 * int64_t(destinationCount)));
    }

    const QImage* from_ = nullptr;
    PieceRect p_{};
    uint32_t key_ = 0;
    int firstColumn_ = 0, count_ = 0;
    int rowBegin_ = 0, rowEnd_ = 0; // visible rows, relative to the piece
    struct Run {
        int sourceColumn; // -1 outside the source
        int first;        // first visible column of the run, from firstColumn_
        int length;
    };
    bool unscaled_ = false;
    bool stretched_ = false; // every source column covers a run of columns
    std::vector<Run> runs_;  // inside the source; four to eight pixels long first
    size_t shortRuns_ = 0;   // runs of four to eight pixels
    bool planned_ = false;
    PiecePlanKey plannedFor_{};
    std::vector<int> columns_;    // source column of each visible column, -1 outside
    std::vector<int> sourceRows_; // source row of each visible row, -1 outside
    std::vector<uint32_t> spread_;
    int sourceRow_ = -1, spreadRow_ = -1;
};

// What DrawSkin keeps between calls, so that drawing a skin allocates nothing once
// a skin of its size has been drawn: the planned pieces and the composition row.
struct SkinComposer {
    std::array<SmoothPieceRows, 9> smooth;
    std::array<DirectPieceRows, 9> direct;
    std::vector<uint32_t> row;
};

SkinComposer& composer()
{
    thread_local SkinComposer kept;
    return kept;
}

// Whether any of count pixels is the given pixel (alpha included), eight at a time.
bool rowHoldsPixel(const uint32_t* row, int count, uint32_t pixel)
{
    int x = 0;
#ifdef KESTRO_SSE2
    const __m128i wanted = _mm_set1_epi32(int(pixel));
    __m128i found = _mm_setzero_si128();
    for (; x + 8 <= count; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4));
        found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi32(a, wanted), _mm_cmpeq_epi32(b, wanted)));
    }
    if (_mm_movemask_epi8(found))
        return true;
#endif
    for (; x < count; ++x)
        if (row[x] == pixel)
            return true;
    return false;
}

// Fills the pixels of a row that no piece draws in this row. Pieces that draw
// every pixel of their span (kDrawsWholeSpan) leave only the gaps between their
// spans; others, which skip pixels, need the whole row filled.
template <typename Piece>
void fillUncovered(uint32_t* row, int columns, uint32_t fill, const Piece* pieces, size_t pieceCount)
{
    if constexpr (!Piece::kDrawsWholeSpan) {
        fillPixels(row, columns, fill);
    } else {
        std::array<std::pair<int, int>, 9> spans;
        size_t count = 0;
        for (size_t n = 0; n < pieceCount && count < spans.size(); ++n)
            if (pieces[n].span(spans[count].first, spans[count].second))
                ++count;
        std::sort(spans.begin(), spans.begin() + ptrdiff_t(count));
        int x = 0;
        for (size_t n = 0; n < count; ++n) {
            if (spans[n].first > x)
                fillPixels(row + x, spans[n].first - x, fill);
            x = std::max(x, spans[n].second);
        }
        if (x < columns)
            fillPixels(row + x, columns - x, fill);
    }
}

// Composes rows [0, rows) of the pieces, each row once, in a row that starts as
// the surface's fill, and copies each onto the target, key colour skipped. A row
// whose pieces all repeat themselves is copied again as it stands. mayHoldKey
// false says that no composed pixel can have the key colour.
template <typename Piece>
void composeRows(Piece* pieces, size_t pieceCount, QImage& target, int rows, int columns, uint32_t fill,
                 uint32_t keyPixel, bool mayHoldKey, std::vector<uint32_t>& buffer)
{
    if (buffer.size() < size_t(columns))
        buffer.resize(size_t(columns));
    uint32_t* row = buffer.data();
    uchar* const targetBits = target.bits(); // one detach check for all rows
    const qsizetype targetStride = target.bytesPerLine();
    bool composed = false, rowHasKey = false;
    for (int r = 0; r < rows; ++r) {
        bool changed = !composed;
        for (size_t n = 0; n < pieceCount; ++n)
            changed = pieces[n].moveTo(r) || changed;
        if (changed) {
            fillUncovered(row, columns, fill, pieces, pieceCount);
            for (size_t n = 0; n < pieceCount; ++n)
                pieces[n].draw(row);
            // Every composed pixel is opaque.
            rowHasKey = mayHoldKey && rowHoldsPixel(row, columns, keyPixel | 0xFF000000u);
            composed = true;
        }
        auto* out = reinterpret_cast<uint32_t*>(targetBits + r * targetStride);
        if (rowHasKey)
            platform::copyRowSkippingKey(out, row, columns, keyPixel);
        else
            std::memcpy(out, row, size_t(columns) * sizeof(uint32_t)); // every pixel of the row is opaque
    }
}

} // namespace

// The nine pieces are composed row by row, each row once, in a row of the work
// surface's width that starts as the surface's fill; the row then goes onto the
// target with the key colour skipped. The pixels are those of drawing the pieces
// onto a whole work surface and copying it with TransparentBlt.
//
// Twips become pixels at the target's density (its device pixel ratio) for the
// surface and the places of the pieces, and at the picture's density for the
// places in the picture. A target of ratio 2 takes the picture's drawing at twice
// the density where it has one, so its borders and corners are copied pixel for
// pixel as at ratio 1; a picture without one is stretched to the target.
void DrawSkin(const platform::Picture* picture, QImage& target, int& cornerWidth, int& cornerHeight, int& width,
              int& height, bool smooth, uint32_t bkColor)
{
    if (!picture)
        return;

    const double targetDensity = std::max(1.0, target.devicePixelRatio());
    bool drawsAt2x = targetDensity > 1 && picture->hasImageAt2x();
    const PixelMapping px(targetDensity);

    // The source context holds the picture's bitmap (a shared, read-only copy). A
    // drawing at twice the density that does not decode is left out, and the
    // picture's own bitmap is stretched instead.
    std::optional<DrawingContext> source;
    QImage sourceBitmap;
    if (picture->kind() == platform::Picture::Kind::Bitmap) {
        if (drawsAt2x)
            sourceBitmap = picture->imageAt2x();
        if (sourceBitmap.isNull()) {
            drawsAt2x = false;
            sourceBitmap = picture->image();
        }
        if (sourceBitmap.isNull())
            return; // no bitmap to describe: nothing is drawn
        source = platform::CreateCompatibleDC();
        platform::SelectObject(*source, &sourceBitmap);
    }
    const PixelMapping ps(drawsAt2x ? 2.0 : 1.0);
    const DrawingContext* sourceContext = source ? &*source : nullptr;

    // The work surface's size, from the values as passed, and its fill: a fresh
    // surface is black, and the fill from (1, 1) bounded by BkColor turns all of it
    // white unless BkColor is black or there is no pixel (1, 1).
    const int surfaceWidth = std::max(0, px.x(width)), surfaceHeight = std::max(0, px.y(height));
    const bool filledWhite =
        (platform::resolveColor(bkColor) & 0x00FFFFFFu) != 0 && surfaceWidth > 1 && surfaceHeight > 1;
    const uint32_t fill = filledWhite ? 0xFFFFFFFFu : 0xFF000000u;

    // The picture's size in twips and its key colour.
    const int pictureWidth = picture->widthTwips();
    const int pictureHeight = picture->heightTwips();
    const uint32_t keyColor = GetMaskColor(sourceContext);
    const uint32_t keyPixel = platform::toPixel(keyColor) & 0x00FFFFFFu;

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

    // The nine pieces; later pieces win where they overlap. The stretched middle
    // pieces reach 5 twips further than the gap they fill, a third of a pixel at
    // 15 twips a pixel; at a higher density the reach stays a third of a target
    // pixel, so that it does not grow into a whole pixel over the right or
    // bottom border.
    const double W = width, H = height, cw = cornerWidth, ch = cornerHeight;
    const double PW = pictureWidth, PH = pictureHeight;
    const double over = 5.0 / targetDensity;
    const PieceRect pieces[] = {
        {0, 0, px.x(cw), px.y(ch), 0, 0, ps.x(cw), ps.y(ch)},
        {px.x(W - cw), 0, px.x(cw), px.y(ch), ps.x(PW - cw), 0, ps.x(cw), ps.y(ch)},
        {0, px.y(H - ch), px.x(cw), px.y(ch), 0, ps.y(PH - ch), ps.x(cw), ps.y(ch)},
        {px.x(W - cw), px.y(H - ch), px.x(cw), px.y(ch), ps.x(PW - cw), ps.y(PH - ch), ps.x(cw), ps.y(ch)},
        {px.x(cw), 0, px.x(W - 2 * cw + over), px.y(ch), ps.x(cw), 0, ps.x(PW - 2 * cw), ps.y(ch)},
        {px.x(cw), px.y(H - ch), px.x(W - 2 * cw + over), px.y(ch), ps.x(cw), ps.y(PH - ch), ps.x(PW - 2 * cw),
         ps.y(ch)},
        {0, px.y(ch), px.x(cw), px.y(H - 2 * ch + over), 0, ps.y(ch), ps.x(cw), ps.y(PH - 2 * ch)},
        {px.x(W - cw), px.y(ch), px.x(cw), px.y(H - 2 * ch + over), ps.x(PW - cw), ps.y(ch), ps.x(cw),
         ps.y(PH - 2 * ch)},
        {px.x(cw), px.y(ch), px.x(W - 2 * cw + over), px.y(H - 2 * ch + over), ps.x(cw), ps.y(ch), ps.x(PW - 2 * cw),
         ps.y(PH - 2 * ch)},
    };

    // The smooth path works in 16 bits; a piece beyond that range is left out. Any
    // other smooth piece marks skin work busy, as the stretch does.
    auto fitsSmoothPath = [](const PieceRect& p) {
        for (int64_t v : {p.xD, p.yD, p.wD, p.hD, p.xS, p.yS, p.wS, p.hS})
            if (!fitsInt16(v))
                return false;
        return true;
    };
    if (smooth && std::any_of(std::begin(pieces), std::end(pieces), fitsSmoothPath))
        SubBusy = true;

    // Onto the target, where it and the surface overlap (a target of another depth
    // is made 32-bit first, as selecting it into a context does).
    DrawingContext targetContext = platform::CreateCompatibleDC();
    platform::SelectObject(targetContext, &target);
    if (target.isNull() || surfaceWidth < 1 || surfaceHeight < 1)
        return;
    const int columns = std::min(surfaceWidth, target.width());
    const int rows = std::min(surfaceHeight, target.height());
    if (columns < 1 || rows < 1)
        return;

    trimRampCache();
    SkinComposer& kept = composer();
    size_t pieceCount = 0;
    const bool drawsPieces = !sourceBitmap.isNull() && source;
    if (!smooth) {
        if (drawsPieces)
            for (const PieceRect& p : pieces)
                kept.direct[pieceCount++].prepare(sourceBitmap, p, columns, rows, keyPixel);
        // The pieces never write the key colour, so only the fill can leave it.
        composeRows(kept.direct.data(), pieceCount, target, rows, columns, fill, keyPixel,
                    (fill & 0x00FFFFFFu) == keyPixel, kept.row);
        return;
    }
    if (drawsPieces)
        for (const PieceRect& p : pieces)
            if (fitsSmoothPath(p) && p.wS >= 1 && p.hS >= 1)
                kept.smooth[pieceCount++].prepare(sourceBitmap, p, columns, rows);
    composeRows(kept.smooth.data(), pieceCount, target, rows, columns, fill, keyPixel, true, kept.row);
}

void ReleaseSkinWork()
{
    composer() = SkinComposer();
    lastRampSet() = nullptr;
    rampCache().clear();
    ++rampGeneration();
}

} // namespace basGeneral

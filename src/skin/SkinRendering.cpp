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

// Twips to the pixels of a bitmap drawn at a pixel density (device pixels per
// screen pixel): at density 2 a twip covers twice the pixels it covers at 1.
// Arguments are whole twips.
class PixelMapping {
public:
    explicit PixelMapping(double density)
        : twipsPerPixelX_(platform::twipsPerPixelX() / density), twipsPerPixelY_(platform::twipsPerPixelY() / density)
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

namespace {

// One of the nine pieces: destination and source rectangles in pixels.
struct PieceRect {
    int xD, yD, wD, hD, xS, yS, wS, hS;
};

// What a piece contributes to one row of the skin (the row as the work surface
// would hold it), row by row. Rows come in order; a piece says whether its
// contribution differs from the one it gave for the previous row, so that a row
// whose pieces all repeat themselves is not composed again.
class PieceRows {
public:
    virtual ~PieceRows() = default;
    // Moves to surface row r; true when the piece's pixels there differ from the
    // previous row's (or there was none).
    virtual bool moveTo(int r) = 0;
    // Draws the piece's pixels of the current row into row (surface coordinates).
    virtual void draw(uint32_t* row) = 0;
};

// One channel of the bilinear stretch along a block of count pixels (or rows),
// for one difference d between the block's ends: the value at i is
// nearest(start + d / count * i). The exact quotient is a multiple of 1 / count,
// so unless it is a half it lies at least 1 / (2 count) from one, far beyond what
// the double arithmetic can move it; there nearest(start + x) = start + nearest(x)
// for every start, and the offset nearest(x) is kept as a whole number. At a half
// the double arithmetic decides (and start's parity), so there the value is worked
// out as the stretch writes it.
class ChannelRamp {
public:
    ChannelRamp(int count, int difference) : step_(difference / double(count)), offsets_(size_t(count)), ties_(size_t(count))
    {
        const int64_t denominator = 2 * int64_t(count);
        for (int i = 0; i < count; ++i) {
            const int64_t numerator = 2 * int64_t(difference) * i + count;
            int64_t quotient = numerator / denominator, remainder = numerator % denominator;
            if (remainder < 0) {
                --quotient;
                remainder += denominator;
            }
            offsets_[size_t(i)] = int32_t(quotient);
            ties_[size_t(i)] = remainder == 0;
            if (remainder == 0)
                tiePositions_.push_back(i);
        }
    }

    int valueAt(int start, int i) const
    {
        return ties_[size_t(i)] ? nearestInt(start + step_ * double(i)) : start + offsets_[size_t(i)];
    }
    const int32_t* offsets() const { return offsets_.data(); }
    const std::vector<int>& tiePositions() const { return tiePositions_; }
    // Whether the value at i may differ from the one at i - 1.
    bool mayChangeAt(int i) const
    {
        return offsets_[size_t(i)] != offsets_[size_t(i - 1)] || ties_[size_t(i)] || ties_[size_t(i - 1)];
    }

private:
    double step_; // the very division the stretch makes
    std::vector<int32_t> offsets_;
    std::vector<uint8_t> ties_;
    std::vector<int> tiePositions_;
};

// The ramps of one block size, made when first needed. The ramps depend on nothing
// but the size and the difference, so they are kept between calls (a few sizes).
class RampSet {
public:
    explicit RampSet(int count) : count_(count) {}
    int count() const { return count_; }
    const ChannelRamp& forDifference(int difference)
    {
        const std::unique_ptr<ChannelRamp>& ramp = ramps_[size_t(difference + 255)];
        return ramp ? *ramp : make(difference);
    }

private:
    [[gnu::noinline]] const ChannelRamp& make(int difference)
    {
        std::unique_ptr<ChannelRamp>& ramp = ramps_[size_t(difference + 255)];
        ramp = std::make_unique<ChannelRamp>(count_, difference);
        return *ramp;
    }

    int count_;
    std::array<std::unique_ptr<ChannelRamp>, 511> ramps_;
};

std::vector<std::unique_ptr<RampSet>>& rampCache()
{
    thread_local std::vector<std::unique_ptr<RampSet>> sets;
    return sets;
}

RampSet& rampsForCount(int count)
{
    auto& sets = rampCache();
    for (const auto& set : sets)
        if (set->count() == count)
            return *set;
    sets.push_back(std::make_unique<RampSet>(count));
    return *sets.back();
}

// Sizes change with the skins drawn; once many have gathered, the next drawing
// starts the cache afresh (never during one, which holds on to its ramps).
void trimRampCache()
{
    constexpr size_t kMostSizesKept = 16;
    if (rampCache().size() > kMostSizesKept)
        rampCache().clear();
}

// A block row from the channel values at its ends: base pixel plus each channel's
// offsets, four pixels at a time, then the half-way pixels worked out one by one.
void fillBlockRow(uint32_t* out, int begin, int end, RampSet& ramps, const Rgb& left, const Rgb& right)
{
    // A block's first pixel is its left end itself.
    if (ramps.count() == 1 || (left.red == right.red && left.green == right.green && left.blue == right.blue)) {
        std::fill(out + begin, out + end, pixelOf(left.red, left.green, left.blue));
        return;
    }
    const ChannelRamp& red = ramps.forDifference(right.red - left.red);
    const ChannelRamp& green = ramps.forDifference(right.green - left.green);
    const ChannelRamp& blue = ramps.forDifference(right.blue - left.blue);
    const int32_t* r = red.offsets();
    const int32_t* g = green.offsets();
    const int32_t* b = blue.offsets();
    // Every channel stays within 0..255, so the packed sum carries nothing across.
    const uint32_t base = pixelOf(left.red, left.green, left.blue);
    int i = begin;
#if defined(__SSE2__)
    const __m128i base4 = _mm_set1_epi32(int(base));
    for (; i + 4 <= end; i += 4) {
        const __m128i rr = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i)), 16);
        const __m128i gg = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i)), 8);
        const __m128i bb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi32(base4, _mm_add_epi32(_mm_add_epi32(rr, gg), bb)));
    }
#endif
    for (; i < end; ++i)
        out[i] = base + uint32_t(r[i] * 65536 + g[i] * 256 + b[i]);
    const struct {
        const ChannelRamp& ramp;
        int start, shift;
    } halves[] = {{red, left.red, 16}, {green, left.green, 8}, {blue, left.blue, 0}};
    for (const auto& channel : halves)
        for (int t : channel.ramp.tiePositions())
            if (t >= begin && t < end)
                out[t] = (out[t] & ~(0xFFu << channel.shift))
                    | (uint32_t(channel.ramp.valueAt(channel.start, t)) << channel.shift);
}

// A piece of the smooth mode: the bilinear stretch of SmoothStretch, one row at a
// time, with the same blocks and the same arithmetic. Within one source row's block
// of rows the piece's pixels change only at the rows where one of its columns'
// end values changes; the other rows repeat the last one.
class SmoothPieceRows : public PieceRows {
public:
    SmoothPieceRows(const QImage& from, const PieceRect& p, int surfaceWidth, int surfaceHeight)
    {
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
            const int begin = std::max(0, -first), end = std::min(dx, surfaceWidth - first);
            if (begin < end)
                columns_.push_back({first, begin, end, &rampsForCount(dx), std::clamp(p.xS + x, 0, lastColumn),
                                    std::clamp(p.xS + x + 1, 0, lastColumn)});
        }
        if (columns_.empty())
            return;
        spanBegin_ = columns_.front().first + columns_.front().begin;
        spanEnd_ = columns_.back().first + columns_.back().end;

        const int sourceHeight = from.height();
        auto sourceRow = [&](int y) {
            return reinterpret_cast<const uint32_t*>(from.constScanLine(std::clamp(y, 0, sourceHeight - 1)));
        };
        int top = 0;
        for (int y = 0; y < p.hS; ++y) {
            const int bottom = nearestInt(double(p.hD) / double(p.hS) * double(y + 1));
            const int dy = bottom - top;
            const int firstRow = p.yD + top;
            top = bottom;
            if (dy <= 0)
                continue;
            RampSet* ramps = &rampsForCount(dy);
            for (int j = std::max(0, -firstRow); j < std::min(dy, surfaceHeight - firstRow); ++j) {
                if (rows_.empty())
                    firstRow_ = firstRow + j;
                rows_.push_back({sourceRow(p.yS + y), sourceRow(p.yS + y + 1), ramps, y, j});
            }
        }
        ends_.resize(columns_.size() * 2);
        segment_.resize(size_t(spanEnd_ - spanBegin_));
    }

    bool moveTo(int r) override
    {
        const int k = r - firstRow_;
        if (k < 0 || k >= int(rows_.size())) {
            const bool changed = current_ != nullptr;
            current_ = nullptr;
            return changed;
        }
        const Row& row = rows_[size_t(k)];
        const bool sameBlock = current_ && current_->y == row.y;
        current_ = &row;
        if (!sameBlock)
            findChangingRows(row);
        else if (segmentValid_ && !rowChanges_[size_t(row.j)])
            return false;

        // Row j of the block between the upper and the lower pixel, per channel
        // nearest(upper + (lower - upper) / dy * j).
        bool changed = !segmentValid_;
        for (size_t b = 0; b < columns_.size(); ++b) {
            const Block& block = columns_[b];
            const Rgb ends[2] = {verticalEnd(row, block.c0), verticalEnd(row, block.c1)};
            changed = changed || !same(ends_[2 * b], ends[0]) || !same(ends_[2 * b + 1], ends[1]);
            ends_[2 * b] = ends[0];
            ends_[2 * b + 1] = ends[1];
        }
        if (changed)
            segmentValid_ = false;
        return changed;
    }

    void draw(uint32_t* row) override
    {
        if (!current_)
            return;
        if (!segmentValid_) {
            for (size_t b = 0; b < columns_.size(); ++b) {
                const Block& block = columns_[b];
                fillBlockRow(row + block.first, block.begin, block.end, *block.ramps, ends_[2 * b], ends_[2 * b + 1]);
            }
            std::copy(row + spanBegin_, row + spanEnd_, segment_.begin());
            segmentValid_ = true;
            return;
        }
        std::copy(segment_.begin(), segment_.end(), row + spanBegin_);
    }

private:
    struct Block {
        int first;      // surface x of the block's first pixel
        int begin, end; // visible pixels of the block, [begin, end) from first
        RampSet* ramps; // ramps of the block's width
        int c0, c1;     // the source column and its right neighbour
    };
    struct Row {
        const uint32_t* upper; // source rows above and below the block
        const uint32_t* lower;
        RampSet* ramps;        // ramps of the block's height
        int y;                 // the source row of the block
        int j;                 // row within the block
    };
    static bool same(const Rgb& a, const Rgb& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

    static Rgb verticalEnd(const Row& row, int column)
    {
        const Rgb a = channels(row.upper[column]);
        if (row.j == 0)
            return a;
        const Rgb b = channels(row.lower[column]);
        RampSet& ramps = *row.ramps;
        return {ramps.forDifference(b.red - a.red).valueAt(a.red, row.j),
                ramps.forDifference(b.green - a.green).valueAt(a.green, row.j),
                ramps.forDifference(b.blue - a.blue).valueAt(a.blue, row.j)};
    }

    // The rows of the new block at which any column's end values may change.
    void findChangingRows(const Row& row)
    {
        RampSet& ramps = *row.ramps;
        const int count = ramps.count();
        rowChanges_.assign(size_t(count), 0);
        if (count == 1)
            return; // a block of one row has nothing after its first
        std::array<bool, 511> seen{};
        auto add = [&](int difference) {
            if (difference == 0 || seen[size_t(difference + 255)])
                return;
            seen[size_t(difference + 255)] = true;
            const ChannelRamp& ramp = ramps.forDifference(difference);
            for (int j = 1; j < count; ++j)
                rowChanges_[size_t(j)] |= ramp.mayChangeAt(j);
        };
        for (const Block& block : columns_)
            for (int column : {block.c0, block.c1}) {
                const Rgb a = channels(row.upper[column]), b = channels(row.lower[column]);
                add(b.red - a.red);
                add(b.green - a.green);
                add(b.blue - a.blue);
            }
    }

    std::vector<Block> columns_;
    int spanBegin_ = 0, spanEnd_ = 0; // visible columns of the piece, surface x
    std::vector<Row> rows_;           // one per visible row, from firstRow_
    int firstRow_ = 0;
    const Row* current_ = nullptr;
    std::vector<uint8_t> rowChanges_; // rows of the current block where the ends may change
    std::vector<Rgb> ends_;           // left and right values of each block in the current row
    std::vector<uint32_t> segment_;   // the piece's pixels of the last row drawn
    bool segmentValid_ = false;
};

// A piece of the direct mode: TransparentBlt's copy, one row at a time. Each
// visible column takes the source column under its centre; key-coloured and
// missing source pixels leave the row as it is.
class DirectPieceRows : public PieceRows {
public:
    DirectPieceRows(const QImage& from, const PieceRect& p, int surfaceWidth, int surfaceHeight, uint32_t keyPixel)
        : from_(from), p_(p), key_(keyPixel)
    {
        if (p.wD < 1 || p.hD < 1 || p.wS < 1 || p.hS < 1)
            return;
        firstColumn_ = std::max(0, -p.xD);
        const int lastColumn = std::min(p.wD, surfaceWidth - p.xD);
        rowBegin_ = std::max(0, -p.yD);
        rowEnd_ = std::min(p.hD, surfaceHeight - p.yD);
        if (firstColumn_ >= lastColumn)
            rowEnd_ = rowBegin_;
        for (int i = firstColumn_; i < lastColumn; ++i) {
            const int sx = sourceIndex(p.xS, i, p.wS, p.wD);
            columns_.push_back(sx >= 0 && sx < from.width() ? sx : -1);
        }
        spread_.resize(columns_.size());
    }

    bool moveTo(int r) override
    {
        const int j = r - p_.yD;
        int sy = -1;
        if (j >= rowBegin_ && j < rowEnd_) {
            sy = sourceIndex(p_.yS, j, p_.hS, p_.hD);
            if (sy >= from_.height())
                sy = -1;
        }
        const bool changed = sy != sourceRow_;
        sourceRow_ = sy;
        return changed;
    }

    void draw(uint32_t* row) override
    {
        if (sourceRow_ < 0)
            return;
        if (spreadRow_ != sourceRow_) {
            // The source row spread out along the visible columns; missing pixels
            // become the key colour, which the copy skips.
            const auto* in = reinterpret_cast<const uint32_t*>(from_.constScanLine(sourceRow_));
            for (size_t i = 0; i < columns_.size(); ++i)
                spread_[i] = columns_[i] < 0 ? key_ : in[columns_[i]];
            spreadRow_ = sourceRow_;
        }
        platform::copyRowSkippingKey(row + p_.xD + firstColumn_, spread_.data(), int(spread_.size()), key_);
    }

private:
    // The source index under the centre of destination index i.
    static int sourceIndex(int start, int i, int sourceCount, int destinationCount)
    {
        return start + static_cast<int>((2 * int64_t(i) + 1) * sourceCount / (2 * int64_t(destinationCount)));
    }

    const QImage& from_;
    PieceRect p_;
    uint32_t key_;
    int firstColumn_ = 0;
    int rowBegin_ = 0, rowEnd_ = 0; // visible rows, relative to the piece
    std::vector<int> columns_;      // source column of each visible column, -1 outside
    std::vector<uint32_t> spread_;
    int sourceRow_ = -1, spreadRow_ = -1;
};

// The row the pieces are composed in; kept between calls, so that drawing a skin
// allocates no work surface once a row of its width has been used.
std::vector<uint32_t>& compositionRow(int width)
{
    thread_local std::vector<uint32_t> row;
    if (row.size() < size_t(width))
        row.resize(size_t(width));
    return row;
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
    const bool drawsAt2x = targetDensity > 1 && picture->hasImageAt2x();
    const PixelMapping px(targetDensity);
    const PixelMapping ps(drawsAt2x ? 2.0 : 1.0);

    // The source context holds the picture's bitmap (a shared, read-only copy).
    std::optional<DrawingContext> source;
    QImage sourceBitmap;
    if (picture->kind() == platform::Picture::Kind::Bitmap) {
        sourceBitmap = picture->imageForRatio(targetDensity);
        if (sourceBitmap.isNull())
            return; // no bitmap to describe: nothing is drawn
        source = platform::CreateCompatibleDC();
        platform::SelectObject(*source, &sourceBitmap);
    }
    const DrawingContext* sourceContext = source ? &*source : nullptr;

    // The work surface's size, from the values as passed, and its fill: a fresh
    // surface is black, and the fill from (1, 1) bounded by BkColor turns all of it
    // white unless BkColor is black or there is no pixel (1, 1).
    const int surfaceWidth = std::max(0, px.x(width)), surfaceHeight = std::max(0, px.y(height));
    const bool filledWhite = (platform::resolveColor(bkColor) & 0x00FFFFFFu) != 0 && surfaceWidth > 1 && surfaceHeight > 1;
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
        {px.x(cw), px.y(H - ch), px.x(W - 2 * cw + over), px.y(ch), ps.x(cw), ps.y(PH - ch), ps.x(PW - 2 * cw), ps.y(ch)},
        {0, px.y(ch), px.x(cw), px.y(H - 2 * ch + over), 0, ps.y(ch), ps.x(cw), ps.y(PH - 2 * ch)},
        {px.x(W - cw), px.y(ch), px.x(cw), px.y(H - 2 * ch + over), ps.x(PW - cw), ps.y(ch), ps.x(cw), ps.y(PH - 2 * ch)},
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
    std::vector<std::unique_ptr<PieceRows>> pieceRows;
    if (!sourceBitmap.isNull() && source) {
        for (const PieceRect& p : pieces) {
            if (!smooth)
                pieceRows.push_back(std::make_unique<DirectPieceRows>(sourceBitmap, p, surfaceWidth, surfaceHeight, keyPixel));
            else if (fitsSmoothPath(p) && p.wS >= 1 && p.hS >= 1)
                pieceRows.push_back(std::make_unique<SmoothPieceRows>(sourceBitmap, p, surfaceWidth, surfaceHeight));
        }
    }

    uint32_t* row = compositionRow(surfaceWidth).data();
    bool composed = false, rowHasKey = false;
    for (int r = 0; r < rows; ++r) {
        bool changed = !composed;
        for (const auto& piece : pieceRows)
            changed = piece->moveTo(r) || changed;
        if (changed) {
            std::fill(row, row + surfaceWidth, fill);
            for (const auto& piece : pieceRows)
                piece->draw(row);
            rowHasKey = platform::rowHasColor(row, columns, keyPixel);
            composed = true;
        }
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(r));
        if (rowHasKey)
            platform::copyRowSkippingKey(out, row, columns, keyPixel);
        else
            std::copy(row, row + columns, out); // every pixel of the row is opaque
    }
}

} // namespace basGeneral

/*
 * Checks a small pixel layer over QImage. CreateCompatibleBitmap makes RGB32 images, and a
 * DrawingContext has one image selected at a time. GetPixel and SetPixel pass colours as
 * 0x00BBGGRR, while the image holds 0xAARRGGBB. TransparentBlt copies a scaled source rectangle
 * onto the selected target, taking for each destination pixel the source pixel under its centre.
 * It skips pixels that match the key colour or that lie outside the source, and it clips to the
 * target.
 */
#include "platform/forms/Raster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

using namespace platform;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Builds a one-row RGB32 image from ARGB values.
QImage rowImage(const std::vector<uint32_t>& pixels)
{
    QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, pixels[size_t(x)]);
    return image;
}

// Reads row y back as ARGB values, for comparing whole rows.
std::vector<uint32_t> pixelsOf(const QImage& image, int y = 0)
{
    std::vector<uint32_t> row;
    for (int x = 0; x < image.width(); ++x)
        row.push_back(image.pixel(x, y));
    return row;
}

// Pixels 0xFF000000 + n, so a copy shows which source column each pixel took.
QImage numbered(int count)
{
    std::vector<uint32_t> pixels;
    for (int n = 0; n < count; ++n)
        pixels.push_back(kBlack + uint32_t(n + 1));
    return rowImage(pixels);
}

} // namespace

TEST(Raster, PixelAccessUsesColourValuesAndReportsOutsideReads)
{
    // A new bitmap starts black, which the read of its last pixel shows.
    QImage bitmap = CreateCompatibleBitmap(3, 2);
    ASSERT_EQ(bitmap.format(), QImage::Format_RGB32);
    EXPECT_EQ(bitmap.pixel(2, 1), kBlack);
    DrawingContext context = CreateCompatibleDC();
    // With no image selected, a read returns kInvalidColor.
    EXPECT_EQ(GetPixel(context, 0, 0), kInvalidColor);
    // Selecting into an empty context displaces nothing.
    EXPECT_EQ(SelectObject(context, &bitmap), nullptr);
    EXPECT_TRUE(SetPixel(context, 1, 1, 0x00332211)); // 0x00BBGGRR
    // The red and blue bytes trade places and alpha becomes 0xFF: 0x00332211 is stored as
    // 0xFF112233.
    EXPECT_EQ(bitmap.pixel(1, 1), 0xFF112233u);
    EXPECT_EQ(GetPixel(context, 1, 1), 0x00332211u);
    // x = 3 is one past a width of 3, so the read is outside.
    EXPECT_EQ(GetPixel(context, 3, 0), kInvalidColor);
    EXPECT_EQ(GetPixel(context, 0, -1), kInvalidColor);
    EXPECT_FALSE(SetPixel(context, -1, 0, 0));
    // A zero width gives a null image rather than an empty bitmap.
    EXPECT_TRUE(CreateCompatibleBitmap(0, 5).isNull());
}

TEST(Raster, SelectObjectReturnsTheDisplacedBitmapAndConvertsToRgb32)
{
    // An Indexed8 image with one palette colour, to show the format conversion.
    QImage first(2, 2, QImage::Format_Indexed8);
    first.setColorCount(1);
    first.setColor(0, qRgb(1, 2, 3));
    first.fill(0);
    QImage second = CreateCompatibleBitmap(1, 1);
    DrawingContext context = CreateCompatibleDC();
    SelectObject(context, &first);
    // Selection converts the caller's image in place, through the pointer, to RGB32.
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    // qRgb(1, 2, 3) reads back with its channels in reverse order as 0x00030201.
    EXPECT_EQ(GetPixel(context, 1, 1), 0x00030201u);
    // Selecting another image returns the pointer to the image that was selected before.
    EXPECT_EQ(SelectObject(context, &second), &first);
}

TEST(Raster, TransparentBltTakesTheSourcePixelUnderEachDestinationCentre)
{
    struct Case {
        int wS, wD;
        std::vector<uint32_t> taken; // 1-based source columns
    };
    // Destination column d takes source column (2d+1)*wS/(2*wD), rounded down; for 4 onto 2, d = 1
    // gives 3*4/4 = 3, the 4th column.
    const Case cases[] = {
        {3, 3, {1, 2, 3}},       {2, 4, {1, 1, 2, 2}}, {4, 2, {2, 4}},
        {3, 5, {1, 1, 2, 3, 3}}, {5, 3, {1, 3, 5}},    {1, 3, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        QImage from = numbered(c.wS);
        QImage to = CreateCompatibleBitmap(c.wD, 1);
        DrawingContext in = CreateCompatibleDC(), out = CreateCompatibleDC();
        SelectObject(in, &from);
        SelectObject(out, &to);
        // No numbered pixel has the key colour, so every column is copied.
        EXPECT_TRUE(TransparentBlt(out, 0, 0, c.wD, 1, in, 0, 0, c.wS, 1, 0x00FF00FF));
        std::vector<uint32_t> expected;
        for (uint32_t n : c.taken)
            expected.push_back(kBlack + n);
        EXPECT_EQ(pixelsOf(to), expected) << c.wS << " onto " << c.wD;
    }
}

TEST(Raster, TransparentBltSkipsKeyColouredAndMissingSourcePixelsAndClips)
{
    // Blue, the key colour magenta (0x00FF00FF as BBGGRR), and green.
    QImage from = rowImage({0xFF0000FFu, 0xFFFF00FFu, 0xFF00FF00u});
    DrawingContext in = CreateCompatibleDC(), out = CreateCompatibleDC();
    SelectObject(in, &from);

    QImage to = rowImage({kWhite, kWhite, kWhite, kWhite});
    SelectObject(out, &to);
    EXPECT_TRUE(TransparentBlt(out, 0, 0, 4, 1, in, 1, 0, 4, 1, 0x00FF00FF)); // columns 1..4 of a 3-wide source
    // Destination 0 takes column 1, the key, and destination 1 takes green; columns 3 and 4 do not
    // exist, so those two pixels stay white.
    EXPECT_EQ(pixelsOf(to), (std::vector<uint32_t>{kWhite, 0xFF00FF00u, kWhite, kWhite}));

    to = rowImage({kWhite, kWhite});
    SelectObject(out, &to);
    // With black as the key, destinations -1 to 1 take columns 0 to 2; the one left of the target
    // is clipped.
    EXPECT_TRUE(TransparentBlt(out, -1, 0, 3, 1, in, 0, 0, 3, 1, 0x00000000)); // starts left of the target
    EXPECT_EQ(pixelsOf(to), (std::vector<uint32_t>{0xFFFF00FFu, 0xFF00FF00u}));

    // A zero or negative size, in either rectangle, makes the call fail.
    for (int size : {0, -2}) {
        EXPECT_FALSE(TransparentBlt(out, 0, 0, size, 1, in, 0, 0, 1, 1, 0));
        EXPECT_FALSE(TransparentBlt(out, 0, 0, 1, 1, in, 0, 0, 1, size, 0));
    }
    // The failed calls left the row as it was.
    EXPECT_EQ(pixelsOf(to), (std::vector<uint32_t>{0xFFFF00FFu, 0xFF00FF00u}));
}

TEST(Raster, TransparentBltStretchesRowsTheSameWay)
{
    QImage from(1, 2, QImage::Format_RGB32);
    from.setPixel(0, 0, 0xFF111111u);
    from.setPixel(0, 1, 0xFF222222u);
    QImage to = CreateCompatibleBitmap(2, 3);
    DrawingContext in = CreateCompatibleDC(), out = CreateCompatibleDC();
    SelectObject(in, &from);
    SelectObject(out, &to);
    // A 1x2 source stretched onto 2x3 maps the rows by the same centre rule as the columns.
    TransparentBlt(out, 0, 0, 2, 3, in, 0, 0, 1, 2, 0x00FF00FF);
    EXPECT_EQ(pixelsOf(to, 0), (std::vector<uint32_t>{0xFF111111u, 0xFF111111u}));
    EXPECT_EQ(pixelsOf(to, 1), (std::vector<uint32_t>{0xFF222222u, 0xFF222222u})); // (2*1+1)*2/6 = 1
    EXPECT_EQ(pixelsOf(to, 2), (std::vector<uint32_t>{0xFF222222u, 0xFF222222u}));
}

TEST(Raster, TransparentBltSkipsKeyColouredPixelsWhenRowsRepeat)
{
    QImage from(2, 2, QImage::Format_RGB32);
    from.setPixel(0, 0, 0xFF111111u);
    from.setPixel(1, 0, 0xFFFF00FFu); // key
    from.setPixel(0, 1, 0xFF222222u);
    from.setPixel(1, 1, 0xFF333333u);
    // The target starts white, so skipped pixels show.
    QImage to(4, 4, QImage::Format_RGB32);
    to.fill(kWhite);
    DrawingContext in = CreateCompatibleDC(), out = CreateCompatibleDC();
    SelectObject(in, &from);
    SelectObject(out, &to);
    // Source columns 0, 1, 1, 2; the third source column is missing.
    TransparentBlt(out, 0, 0, 4, 4, in, 0, 0, 3, 2, 0x00FF00FF);
    // Destination rows 0 and 1 take source row 0, where column 1 is the key; columns 2 and 3 map
    // to source columns 1 and 2.
    for (int y : {0, 1})
        EXPECT_EQ(pixelsOf(to, y), (std::vector<uint32_t>{0xFF111111u, kWhite, kWhite, kWhite})) << y;
    // In rows 2 and 3, from source row 1, only the missing third source column is skipped.
    for (int y : {2, 3})
        EXPECT_EQ(pixelsOf(to, y), (std::vector<uint32_t>{0xFF222222u, 0xFF333333u, 0xFF333333u, kWhite})) << y;
}

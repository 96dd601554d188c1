/*
 * Tests DrawSkin, which draws a picture as a nine-piece skin onto a target image with sizes in
 * twips, along with its helpers GetMaskColor and SmoothStretch. drawn runs DrawSkin on a copy of
 * the target and passes a Sizes by reference, so both the pixels and the sizes DrawSkin writes
 * back can be checked. stretched runs SmoothStretch between two fresh drawing contexts. The cases
 * fix the choice of key colour, the default and limited corner sizes, the black work surface
 * filled from (1, 1), transparency in direct and smooth mode, the stretch's block sizes and
 * rounding checked against a literal per-pixel version, and drawing onto a target of device pixel
 * ratio 2.
 */
#include "SkinFixtures.h"

#include "platform/forms/Colors.h"
#include "platform/forms/Raster.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <cmath>

using basGeneral::DrawSkin;
using basGeneral::GetMaskColor;
using basGeneral::SmoothStretch;
using platform::Picture;

namespace {

// Opaque colours in the 0xAARRGGBB layout that QImage::pixel returns; kBlue fills the targets so
// any pixel DrawSkin leaves alone stands out.
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

// Sizes in twips, as DrawSkin takes them; these tests count 15 twips to a pixel, so 75 is 5 pixels
// and 300 is 20.
struct Sizes {
    int cornerWidth, cornerHeight, width, height;
};

// The target is taken by value and the sizes by reference: DrawSkin draws into the copy, which is
// returned, and may rewrite all four sizes for the caller to inspect. The last argument is the
// colour that bounds the work surface's fill.
QImage drawn(const Picture& picture, Sizes& sizes, bool smooth, QImage target)
{
    DrawSkin(&picture, target, sizes.cornerWidth, sizes.cornerHeight, sizes.width, sizes.height, smooth, 0x8000000Fu);
    return target;
}

// Stretches the whole of source (or the given rectangle) onto a fresh black
// destination of wD x hD.
QImage stretched(const QImage& source, int xS, int yS, int wS, int hS, int wD, int hD)
{
    QImage from = source;
    QImage to = platform::CreateCompatibleBitmap(wD, hD);
    platform::DrawingContext in = platform::CreateCompatibleDC();
    platform::DrawingContext out = platform::CreateCompatibleDC();
    platform::SelectObject(in, &from);
    platform::SelectObject(out, &to);
    // Each argument is narrowed to int16_t for SmoothStretch, and the destination origin is (0,
    // 0).
    SmoothStretch(&in, int16_t(xS), int16_t(yS), int16_t(wS), int16_t(hS), int16_t(wD), int16_t(hD), 0, 0, out);
    return to;
}

// A one-row RGB32 image with the given red values and zero green and blue, so a stretch result can
// be read back as a list of reds alone.
QImage reds(std::initializer_list<int> values)
{
    QImage image(int(values.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int red : values)
        image.setPixel(x++, 0, rgb(red, 0, 0));
    return image;
}

// A 20 x 20 skin: a red left border and a blue right border, 5 pixels each,
// green in between, the given colour in the top-left pixel.
QImage borderedSkin(uint32_t corner = rgb(200, 0, 0))
{
    // The border loops paint over the green fill. The top-left pixel is set last because that is
    // the pixel the key colour is taken from.
    QImage image = filled(20, 20, rgb(0, 128, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 5; ++x) {
            image.setPixel(x, y, rgb(200, 0, 0));
            image.setPixel(19 - x, y, rgb(0, 0, 255));
        }
    image.setPixel(0, 0, corner);
    return image;
}

} // namespace

class DrawSkinTest : public SkinTest {};

TEST_F(DrawSkinTest, KeyColourIsTheTopLeftPixelWhenItIsAKnownKeyOtherwiseMagenta)
{
    struct Case {
        int red, green, blue;
        uint32_t key; // 0x00BBGGRR
    };
    // The first eight rows are the known keys, each returned as itself in 0x00BBGGRR. Any other
    // colour falls back to magenta, even one a single step away from a known key, as (152, 152,
    // 153) is.
    const Case cases[] = {
        {255, 149, 255, 0x00FF95FF}, {152, 152, 152, 0x00989898}, {148, 34, 158, 0x009E2294},
        {177, 184, 194, 0x00C2B8B1}, {255, 0, 0, 0x000000FF},     {0, 0, 0, 0x00000000},
        {255, 255, 255, 0x00FFFFFF}, {255, 0, 255, 0x00FF00FF},   {10, 20, 30, 0x00FF00FF},
        {152, 152, 153, 0x00FF00FF},
    };
    for (const Case& c : cases) {
        // The rest is filled with rgb(1, 2, 3), so only pixel (0, 0) can decide the key.
        QImage bitmap = filled(2, 2, rgb(1, 2, 3));
        bitmap.setPixel(0, 0, rgb(c.red, c.green, c.blue));
        platform::DrawingContext source = platform::CreateCompatibleDC();
        platform::SelectObject(source, &bitmap);
        EXPECT_EQ(GetMaskColor(&source), c.key) << c.red << "," << c.green << "," << c.blue;
    }
    // With no drawing context at all, the key is magenta as well.
    EXPECT_EQ(GetMaskColor(nullptr), 0x00FF00FFu);
}

TEST_F(DrawSkinTest, NaturalSizeReproducesThePictureInBothModes)
{
    const Picture picture = Picture::fromImage(borderedSkin());
    for (bool smooth : {true, false}) {
        // 75-twip corners and 300-twip sides are 5 and 20 pixels, the picture's own size, so every
        // piece is copied one to one.
        Sizes sizes{75, 75, 300, 300};
        const QImage target = drawn(picture, sizes, smooth, filled(20, 20, kBlue));
        EXPECT_EQ(target, picture.image()) << "smooth " << smooth;
    }
}

TEST_F(DrawSkinTest, DefaultsAndCornerLimitsAreWrittenBack)
{
    const Picture wide = Picture::fromImage(filled(20, 80, rgb(0, 128, 0))); // 299 x 1200 twips
    struct Case {
        Sizes in, out;
    };
    const Case cases[] = {
        {{0, 200, 600, 300}, {60, 60, 600, 300}}, // corner width 0: both corners 60
        {{75, 75, 0, 200}, {75, 75, 1000, 300}},  // width 0: 1000 x 300
        {{75, 75, -5, 200}, {75, 75, 1000, 300}},
        {{75, 75, 600, 0}, {75, 75, 600, 0}},       // height alone is not defaulted
        {{150, 75, 600, 300}, {119, 75, 600, 300}}, // 299 / 5 < 299 - 2 * 119
        {{119, 75, 600, 300}, {119, 75, 600, 300}},
        {{75, 600, 600, 300}, {75, 479, 600, 300}}, // 1200 / 5 < 1200 - 2 * 479
    };
    // A corner shrinks one twip at a time while a fifth of the picture is at least what the two
    // corners leave. For a width of 299 and a corner of 150, 120 still fails (59.8 >= 59) and 119
    // stops the shrinking (59.8 < 61).
    for (const Case& c : cases) {
        for (bool smooth : {true, false}) {
            Sizes sizes = c.in;
            // The target's pixels don't matter here: only the sizes written back are checked, and
            // they must agree in both modes.
            drawn(wide, sizes, smooth, filled(10, 10, kBlue));
            EXPECT_EQ(sizes.cornerWidth, c.out.cornerWidth) << c.in.cornerWidth << " smooth " << smooth;
            EXPECT_EQ(sizes.cornerHeight, c.out.cornerHeight) << c.in.cornerHeight;
            EXPECT_EQ(sizes.width, c.out.width) << c.in.width;
            EXPECT_EQ(sizes.height, c.out.height) << c.in.height;
        }
    }
}

TEST_F(DrawSkinTest, ZeroWidthDrawsNothingBecauseTheWorkSurfaceIsEmpty)
{
    const Picture picture = Picture::fromImage(borderedSkin());
    for (bool smooth : {true, false}) {
        // The work surface takes its size from the width as passed, 0, so it has no pixels; the
        // target keeps its blue even though the width is rewritten to 1000.
        Sizes sizes{75, 75, 0, 300};
        EXPECT_EQ(drawn(picture, sizes, smooth, filled(80, 30, kBlue)), filled(80, 30, kBlue));
    }
}

TEST_F(DrawSkinTest, TheWorkSurfaceIsABlackSurfaceBorderFilledFromOneOne)
{
    // The oracle itself: a red ring keeps the fill inside it.
    QImage ring = platform::CreateCompatibleBitmap(6, 6);
    // Draws the outline of a square from (1, 1) to (4, 4) in red.
    for (int i = 1; i < 5; ++i)
        for (int j : {1, 4}) {
            ring.setPixel(i, j, rgb(255, 0, 0));
            ring.setPixel(j, i, rgb(255, 0, 0));
        }
    // In 0x00BBGGRR, 0x000000FF is the red of the ring, so a fill started inside it whitens up to
    // the ring and stops there.
    EXPECT_TRUE(borderFill(ring, 2, 2, 0x000000FF));
    EXPECT_EQ(ring.pixel(3, 3), kWhite);
    // Outside the ring the fresh surface stays black.
    EXPECT_EQ(ring.pixel(0, 0), rgb(0, 0, 0));
    // A fill that starts on a pixel of the bounding colour changes nothing and reports false.
    EXPECT_FALSE(borderFill(ring, 1, 1, 0x000000FF));

    // A picture wholly of its key colour draws nothing, so the target shows the
    // work surface as it was made.
    const Picture keyOnly = Picture::fromImage(filled(4, 4, rgb(152, 152, 152)));
    const uint32_t backColours[] = {0x00000000u, 0x00FFFFFFu, 0x000000FFu, 0x8000000Fu, 0x80000012u};
    const QSize sizesTwips[] = {{15, 15}, {15, 300}, {300, 15}, {30, 30}, {300, 150}};
    for (uint32_t back : backColours)
        for (const QSize twips : sizesTwips) {
            // The sizes run from 1 x 1, where the surface has no pixel (1, 1) to fill from, up to
            // 20 x 10 pixels.
            const int w = twips.width() / 15, h = twips.height() / 15;
            QImage target = filled(w, h, kBlue);
            // The picture is entirely grey 152, which is its own key, so no piece puts a visible
            // pixel on the surface. The target, being the same size as the surface, must then
            // equal it pixel for pixel.
            int cornerWidth = 15, cornerHeight = 15, width = twips.width(), height = twips.height();
            DrawSkin(&keyOnly, target, cornerWidth, cornerHeight, width, height, false, back);
            QImage expected = platform::CreateCompatibleBitmap(w, h);
            borderFill(expected, 1, 1, back);
            EXPECT_EQ(target, expected) << std::hex << back << std::dec << " " << w << " x " << h;
        }
}

TEST_F(DrawSkinTest, DirectModeShowsTheWhiteFillWhereThePictureHasItsKeyColour)
{
    struct Case {
        uint32_t key;
        uint32_t expectedThere;
    };
    // Grey key: the work surface's white reaches the target. White key: white
    // is transparent in the last copy too, so the target's background stays.
    for (const Case& c : {Case{rgb(152, 152, 152), kWhite}, Case{kWhite, kBlue}}) {
        QImage skin = borderedSkin(c.key);
        // A key pixel in the middle, as well as the one in the corner, shows that key pixels are
        // treated the same wherever they are.
        skin.setPixel(10, 10, c.key);
        const Picture picture = Picture::fromImage(skin);
        Sizes sizes{75, 75, 300, 300};
        // Natural size, so each target pixel comes from the picture pixel at the same place.
        const QImage target = drawn(picture, sizes, false, filled(20, 20, kBlue));
        EXPECT_EQ(target.pixel(0, 0), c.expectedThere);
        EXPECT_EQ(target.pixel(10, 10), c.expectedThere);
        // The green neighbour of the key pixel is drawn as usual.
        EXPECT_EQ(target.pixel(11, 10), rgb(0, 128, 0));
    }
}

TEST_F(DrawSkinTest, SmoothModeLeavesOnlyExactKeyPixelsTransparent)
{
    // The picture is all magenta, which is itself a known key, so every pixel except the black one
    // is the key before stretching.
    QImage skin = filled(20, 20, kMagenta);
    skin.setPixel(10, 10, rgb(0, 0, 0));
    const Picture picture = Picture::fromImage(skin);
    Sizes sizes{75, 75, 600, 600}; // the centre's 10 source pixels onto 30
    const QImage target = drawn(picture, sizes, true, filled(40, 40, kBlue));
    // Blending the black pixel with its magenta neighbours makes fringe colours that are no longer
    // exactly the key, so they are drawn. Only one pixel stays pure black, and most of the 1600
    // keep the background.
    int black = 0, fringe = 0, background = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t pixel = target.pixel(x, y);
            if (pixel == kBlue)
                ++background;
            else if (pixel == rgb(0, 0, 0))
                ++black;
            else
                ++fringe;
        }
    EXPECT_EQ(black, 1);
    EXPECT_GT(fringe, 0);
    EXPECT_GT(background, 1500);
    // The corner pieces are pure key colour, so the target's own colour shows through there.
    EXPECT_EQ(target.pixel(0, 0), kBlue);
}

TEST_F(DrawSkinTest, TargetNarrowerThanTwoCornersGetsTheRightCornerOverTheLeft)
{
    const Picture picture = Picture::fromImage(borderedSkin());
    for (bool smooth : {true, false}) {
        Sizes sizes{75, 75, 90, 300}; // 6 pixels: the right corner starts at pixel 1
        const QImage target = drawn(picture, sizes, smooth, filled(10, 20, kBlue));
        // Row 10 meets only the side pieces. The left piece's first red column survives at pixel
        // 0, and the right piece's five blue columns cover pixels 1 to 5. The middle is 90 - 150 +
        // 5 twips wide, a negative width, so nothing is drawn there, and past the 6-pixel width
        // the target keeps its blue.
        const auto row = rowOf(target, 10);
        const std::vector<uint32_t> expected = {rgb(200, 0, 0), rgb(0, 0, 255), rgb(0, 0, 255), rgb(0, 0, 255),
                                                rgb(0, 0, 255), rgb(0, 0, 255), kBlue,          kBlue,
                                                kBlue,          kBlue};
        EXPECT_EQ(row, expected) << "smooth " << smooth;
    }
}

TEST_F(DrawSkinTest, PictureThatIsNotABitmapLeavesThePreparedWorkSurface)
{
    const Picture none;
    Sizes sizes{75, 75, 150, 150};
    // A picture that is not a bitmap gives no source, so the 10 x 10 white work surface is copied
    // as it is, and the pixels beyond it keep their blue.
    const QImage target = drawn(none, sizes, true, filled(12, 12, kBlue));
    EXPECT_EQ(target.copy(0, 0, 10, 10), filled(10, 10, kWhite));
    EXPECT_EQ(target.pixel(11, 11), kBlue);
}

TEST_F(DrawSkinTest, PreparedWorkSurfaceIsWhatTheFillLeavesOnAFreshBlackSurface)
{
    // The fill from (1, 1) bounded by BkColor whitens a fresh black surface,
    // except when BkColor is black itself or the surface has no pixel (1, 1).
    struct Case {
        uint32_t bkColor;
        int heightTwips;
        uint32_t expected;
    };
    // Any BkColor other than black leaves white, including white itself and an arbitrary colour. A
    // black BkColor stops the fill at its first pixel, and a height of 15 twips gives a surface
    // one row high, so both of those leave black.
    const Case cases[] = {
        {0x8000000Fu, 150, kWhite},      {0x00FFFFFFu, 150, kWhite},     {0x00123456u, 150, kWhite},
        {0x00000000u, 150, 0xFF000000u}, {0x8000000Fu, 15, 0xFF000000u},
    };
    for (const Case& c : cases) {
        const Picture none;
        int cw = 75, ch = 75, w = 150, h = c.heightTwips;
        QImage target = filled(12, 12, kBlue);
        DrawSkin(&none, target, cw, ch, w, h, false, c.bkColor);
        EXPECT_EQ(target.pixel(0, 0), c.expected) << std::hex << c.bkColor << " " << std::dec << c.heightTwips;
    }
}

TEST_F(DrawSkinTest, NullPictureChangesNothing)
{
    QImage target = filled(4, 4, kBlue);
    int cw = 0, ch = 0, w = 0, h = 0;
    // A null picture returns before anything else: the sizes keep their zeros instead of taking
    // the 1000 x 300 default.
    DrawSkin(nullptr, target, cw, ch, w, h, true, 0);
    EXPECT_EQ(target, filled(4, 4, kBlue));
    EXPECT_EQ(w, 0);
}

TEST_F(DrawSkinTest, SmoothStretchBlocksAndRounding)
{
    struct Case {
        const char* name;
        QImage source;
        int wS, wD;
        std::vector<int> reds;
    };
    // Each source pixel x gets a block that ends at round(wD / wS * (x + 1)) and is blended across
    // it toward its right-hand neighbour. For 3 onto 5 the blocks end at 2, 3 and 5, which gives
    // 0, 30 | 60 | 120, 150. Rounding is half to even.
    const Case cases[] = {
        {"2 onto 4, right neighbour outside the rectangle", reds({0, 100, 200}), 2, 4, {0, 50, 100, 150}},
        {"2 onto 5: blocks of 2 and 3", reds({0, 100, 100}), 2, 5, {0, 50, 100, 100, 100}},
        {"3 onto 5: blocks of 2, 1, 2", reds({0, 60, 120, 180}), 3, 5, {0, 30, 60, 120, 150}},
        {"0 to 1 over 2 pixels: half rounds to even 0", reds({0, 1}), 1, 2, {0, 0}},
        {"1 to 2 over 2 pixels: half rounds to even 2", reds({1, 2}), 1, 2, {1, 2}},
        {"shrinking skips source pixels (blocks of 0, 1, 1, 0)", reds({10, 20, 30, 40, 50}), 4, 2, {20, 30}},
        {"last neighbour outside the picture repeats the edge", reds({0, 100}), 2, 4, {0, 50, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(redsOf(stretched(c.source, 0, 0, c.wS, 1, c.wD, 1), 0), c.reds) << c.name;
}

TEST_F(DrawSkinTest, SmoothStretchInterpolatesRowsBeforeColumns)
{
    // 1 x 1 onto 2 x 2 between p00 = 0, p10 = 100, p01 = 200, p11 = 50 (red).
    const QImage source = imageOf({{rgb(0, 0, 0), rgb(100, 0, 0)}, {rgb(200, 0, 0), rgb(50, 0, 0)}});
    const QImage out = stretched(source, 0, 0, 1, 1, 2, 2);
    // Row 0 is the first step down each block, so L and R are simply p00 and p10.
    EXPECT_EQ(redsOf(out, 0), (std::vector<int>{0, 50}));
    EXPECT_EQ(redsOf(out, 1), (std::vector<int>{100, 88})); // L 100, R 75: 100 - 12.5 = 87.5 -> 88
}

TEST_F(DrawSkinTest, SmoothStretchSetsSubBusyAndIgnoresAMissingSource)
{
    QImage to = filled(2, 2, kBlue);
    platform::DrawingContext out = platform::CreateCompatibleDC();
    platform::SelectObject(out, &to);
    // A null source leaves the target untouched, but the busy flag is still set.
    SmoothStretch(nullptr, 0, 0, 1, 1, 2, 2, 0, 0, out);
    EXPECT_TRUE(basGeneral::SubBusy);
    EXPECT_EQ(to, filled(2, 2, kBlue));
}

// The stretch written out literally, one pixel read and one pixel written at a
// time, to hold the fast scanline version to the same results.
static void referenceStretch(const QImage& source, int xS, int yS, int wS, int hS, int wD, int hD, int xD, int yD,
                             QImage& target)
{
    auto read = [&](int x, int y) {
        return source.pixel(std::clamp(x, 0, source.width() - 1), std::clamp(y, 0, source.height() - 1));
    };
    int top = 0;
    for (int y = 0; y < hS; ++y) {
        // Row blocks end where round(hD / hS * (y + 1)) falls. A zero or negative hD gives a dy of
        // zero or less, and the loops below then write nothing.
        const int bottom = int(std::nearbyint(double(hD) / hS * (y + 1)));
        const int dy = bottom - top;
        int left = 0;
        for (int x = 0; x < wS; ++x) {
            const int right = int(std::nearbyint(double(wD) / wS * (x + 1)));
            const int dx = right - left;
            // The pixel itself and its right, lower and lower-right neighbours are the four
            // corners that the block is interpolated between.
            const QRgb p[4] = {read(xS + x, yS + y), read(xS + x + 1, yS + y), read(xS + x, yS + y + 1),
                               read(xS + x + 1, yS + y + 1)};
            for (int j = 0; j < dy; ++j) {
                int channel[3];
                // Each channel is computed and written on its own, and each write keeps the
                // pixel's other two channels, so after the three passes the pixel holds all three
                // blended values.
                for (int k = 0; k < 3; ++k) {
                    auto part = [&](QRgb v) { return k == 0 ? qRed(v) : k == 1 ? qGreen(v) : qBlue(v); };
                    // L and R step down the block's left and right columns and are rounded before
                    // the horizontal step. That is why 87.5 rounds to 88 in the test above.
                    const double L = std::nearbyint(part(p[0]) + double(part(p[2]) - part(p[0])) / dy * j);
                    const double R = std::nearbyint(part(p[1]) + double(part(p[3]) - part(p[1])) / dy * j);
                    channel[k] = 0;
                    for (int i = 0; i < dx; ++i) {
                        channel[k] = int(std::nearbyint(L + (R - L) / dx * i));
                        const int tx = xD + left + i, ty = yD + top + j;
                        // Destination pixels outside the target are skipped, so negative origins
                        // and oversized blocks clip rather than wrap.
                        if (tx >= 0 && ty >= 0 && tx < target.width() && ty < target.height()) {
                            QRgb old = target.pixel(tx, ty);
                            int c[3] = {qRed(old), qGreen(old), qBlue(old)};
                            c[k] = channel[k];
                            target.setPixel(tx, ty, qRgb(c[0], c[1], c[2]));
                        }
                    }
                }
            }
            left = right;
        }
        top = bottom;
    }
}

TEST_F(DrawSkinTest, SmoothStretchMatchesThePixelByPixelArithmetic)
{
    QRandomGenerator random(20261212);
    QImage source(9, 7, QImage::Format_RGB32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            source.setPixel(x, y, rgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    for (int round = 0; round < 300; ++round) {
        const int xS = random.bounded(9), yS = random.bounded(7);
        // Source rectangles stay inside the 9 x 7 picture. Destination sizes from -3 and origins
        // from -5 cover empty blocks and clipping at the edges of the 32 x 24 target.
        const int wS = random.bounded(1, 10 - xS), hS = random.bounded(1, 8 - yS);
        const int wD = random.bounded(-3, 40), hD = random.bounded(-3, 30);
        const int xD = random.bounded(-5, 10), yD = random.bounded(-5, 10);
        QImage expected = filled(32, 24, kBlue);
        referenceStretch(source, xS, yS, wS, hS, wD, hD, xD, yD, expected);

        QImage from = source, to = filled(32, 24, kBlue);
        platform::DrawingContext in = platform::CreateCompatibleDC();
        platform::DrawingContext out = platform::CreateCompatibleDC();
        platform::SelectObject(in, &from);
        platform::SelectObject(out, &to);
        SmoothStretch(&in, int16_t(xS), int16_t(yS), int16_t(wS), int16_t(hS), int16_t(wD), int16_t(hD), int16_t(xD),
                      int16_t(yD), out);
        ASSERT_EQ(to, expected) << xS << "," << yS << " " << wS << "x" << hS << " onto " << wD << "x" << hD << " at "
                                << xD << "," << yD;
    }
}

TEST_F(DrawSkinTest, SmoothPiecesBeyondSixteenBitsAreLeftOut)
{
    const Picture picture = Picture::fromImage(borderedSkin());
    Sizes sizes{75, 75, 40000 * 15, 300}; // the right-hand pieces start beyond 32767 pixels
    // 600000 twips is 40000 pixels, but the target is only 8 wide, so only the left pieces and the
    // start of the centre fall on it.
    const QImage target = drawn(picture, sizes, true, filled(8, 20, kBlue));
    EXPECT_EQ(target.pixel(4, 10), rgb(200, 0, 0)); // the left border is drawn
    // Where nothing is drawn, the white of the work surface shows.
    EXPECT_EQ(target.pixel(6, 10), kWhite);         // the centre (39990 pixels wide) is not
}

// A target of device pixel ratio 2 is drawn in its own pixels: from the picture's
// drawing at twice the density where it has one (a detail only that drawing holds,
// a yellow line one pixel wide, comes through pixel for pixel), from the picture
// itself, doubled, where it has none; a target of ratio 1 never sees the 2x drawing.
TEST_F(DrawSkinTest, ATargetOfRatioTwoIsDrawnFromThePictureAtTwiceTheDensity)
{
    const QImage once = borderedSkin();
    QImage twice = once.scaled(40, 40);
    for (int y = 0; y < 40; ++y)
        twice.setPixel(1, y, rgb(255, 255, 0));
    const Picture plain = Picture::fromImage(once);
    const Picture withTwice = plain.withImageAt2x(twice);
    ASSERT_TRUE(withTwice.hasImageAt2x());
    EXPECT_FALSE(plain.withImageAt2x(once.scaled(41, 40)).hasImageAt2x()) << "not twice the size";

    auto atRatio = [](int side, qreal ratio) {
        QImage target = filled(side, side, kBlue);
        target.setDevicePixelRatio(ratio);
        return target;
    };
    for (bool smooth : {true, false}) {
        Sizes sizes{75, 75, 300, 300};
        // At ratio 2, a 40 x 40 target covers the 300 twips in its own pixels, so the natural size
        // reproduces the 2x drawing exactly, yellow line included.
        EXPECT_EQ(drawn(withTwice, sizes, smooth, atRatio(40, 2)), withTwice.imageAt2x()) << "smooth " << smooth;
        sizes = {75, 75, 300, 300};
        EXPECT_EQ(drawn(withTwice, sizes, smooth, atRatio(20, 1)), once) << "smooth " << smooth;
    }
    // Wider than the picture: the borders stay ten pixels, the yellow line with them.
    Sizes wide{75, 75, 600, 300};
    const QImage stretchedWide = drawn(withTwice, wide, true, atRatio(80, 2));
    for (int y : {0, 20, 39}) {
        EXPECT_EQ(stretchedWide.pixel(1, y), rgb(255, 255, 0)) << y;
        EXPECT_EQ(stretchedWide.pixel(9, y), rgb(200, 0, 0)) << y;
        EXPECT_EQ(stretchedWide.pixel(70, y), rgb(0, 0, 255)) << y;
    }
    Sizes doubled{75, 75, 300, 300};
    // The plain picture at ratio 2 comes out as each source pixel doubled both ways, even in
    // direct mode.
    const QImage fromOnce = drawn(plain, doubled, false, atRatio(40, 2));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(fromOnce.pixel(x, y), once.pixel(x / 2, y / 2)) << x << "," << y;

    // Kept PNG data whose header reads but whose pixels do not decode is left out:
    // the picture itself is drawn, as if it had no such drawing.
    QByteArray damaged;
    QBuffer buffer(&damaged);
    buffer.open(QIODevice::WriteOnly);
    twice.save(&buffer, "PNG");
    // Flips six bytes just after the IDAT tag, inside the compressed pixel data, so the header
    // still reads but decoding the pixels fails.
    const qsizetype data = damaged.indexOf("IDAT") + 4;
    for (qsizetype i = data; i < data + 6; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const Picture withDamaged = plain.withPngAt2x(damaged);
    ASSERT_TRUE(withDamaged.hasImageAt2x());
    for (bool smooth : {true, false}) {
        Sizes sizes{75, 75, 300, 300}, same{75, 75, 300, 300};
        // Each side gets its own Sizes, because DrawSkin may rewrite them.
        EXPECT_EQ(drawn(withDamaged, sizes, smooth, atRatio(40, 2)), drawn(plain, same, smooth, atRatio(40, 2)))
            << "smooth " << smooth;
    }
}

// DrawSkin composes the skin row by row straight onto the target. Its pixels are
// held to the straightforward way of drawing it, written out below: a whole work
// surface, filled, the nine pieces drawn onto it one after the other with
// DrawSkinPiece, and the surface copied onto the target with TransparentBlt.
#include "SkinFixtures.h"

#include "platform/forms/Colors.h"
#include "platform/forms/Raster.h"

#include <QRandomGenerator>
#include <cmath>

using platform::Picture;

namespace {

// Rounds to the nearest pixel, halves to even: 75 twips at 12 a pixel is 6.25 and gives 6, while
// 90 at 12 is 7.5 and gives 8.
int referencePx(int64_t twips)
{
    return int(std::nearbyint(double(twips) / platform::twipsPerPixelX()));
}
int referencePy(int64_t twips)
{
    return int(std::nearbyint(double(twips) / platform::twipsPerPixelY()));
}

// Draws the skin the long way: a work surface the size of the skin, filled, then the nine pieces
// drawn onto it, then one keyed copy onto the target. Sizes are in twips and written back through
// the references, as DrawSkin's are.
void referenceDrawSkin(const Picture* picture, QImage& target, int& cw, int& ch, int& W, int& H, bool smooth,
                       uint32_t bkColor)
{
    if (!picture)
        return;
    QImage sourceBitmap;
    platform::DrawingContext sourceContext = platform::CreateCompatibleDC();
    const platform::DrawingContext* source = nullptr;
    // Only bitmap pictures give a source. Other kinds leave it null, so GetMaskColor falls back to
    // magenta and only the filled surface reaches the target.
    if (picture->kind() == Picture::Kind::Bitmap) {
        sourceBitmap = picture->image();
        // A bitmap picture without an image returns before touching the target or the sizes.
        if (sourceBitmap.isNull())
            return;
        platform::SelectObject(sourceContext, &sourceBitmap);
        source = &sourceContext;
    }

    // A fresh black surface, filled from (1, 1) up to BkColor.
    platform::DrawingContext work = platform::CreateCompatibleDC();
    // The surface is sized from W and H as passed, before the defaults below, so a width under 1
    // gives an empty surface even though W becomes 1000.
    QImage surface = platform::CreateCompatibleBitmap(referencePx(W), referencePy(H));
    platform::SelectObject(work, &surface);
    platform::SetBkMode(work, platform::BackgroundMode::Transparent);
    platform::SetBkColor(work, bkColor);
    borderFill(surface, 1, 1, bkColor);

    const int PW = picture->widthTwips(), PH = picture->heightTwips();
    const uint32_t key = basGeneral::GetMaskColor(source);
    // Only W is tested, and H is overwritten along with it, so a valid width keeps whatever height
    // was given, even 0. The corner sizes follow the same rule below.
    if (W < 1) {
        W = 1000;
        H = 300;
    }
    if (cw < 1) {
        cw = 60;
        ch = 60;
    }
    // Shrinks each corner until the middle it leaves is more than a fifth of the picture. For 1200
    // twips high and 600, ch stops at 479, because 240 < 1200 - 958.
    while (PW / 5.0 >= double(PW - 2 * cw))
        --cw;
    while (PH / 5.0 >= double(PH - 2 * ch))
        --ch;

    auto px = referencePx;
    auto py = referencePy;
    // Each row holds the destination x, y, width and height, then the source x, y, width and
    // height, all in pixels. The rows are the four corners, then the top and bottom edges, the
    // left and right edges, and the centre. The right and bottom pieces are placed from W - cw and
    // H - ch.
    const int pieces[9][8] = {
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
    // The pieces are drawn in this order, so a later piece covers an earlier one where they
    // overlap, as the right corner covers the left on narrow targets.
    for (const auto& p : pieces)
        basGeneral::DrawSkinPiece(work, p[0], p[1], p[2], p[3], source, p[4], p[5], p[6], p[7], key, smooth);

    platform::DrawingContext out = platform::CreateCompatibleDC();
    platform::SelectObject(out, &target);
    // Surface pixels of the key colour are skipped. This is why a white key lets the target's
    // background show where the fill left white.
    platform::TransparentBlt(out, 0, 0, px(W), py(H), work, 0, 0, px(W), py(H), key);
}

// A picture of random colours with patches of its own key colour (a known key in
// the top-left pixel, or an arbitrary colour there and magenta patches).
QImage randomSkin(QRandomGenerator& random)
{
    // The eight known keys, the same ones the key colour test lists.
    static const uint32_t keys[] = {rgb(255, 149, 255), rgb(152, 152, 152), rgb(148, 34, 158),  rgb(177, 184, 194),
                                    rgb(255, 0, 0),     rgb(0, 0, 0),       rgb(255, 255, 255), rgb(255, 0, 255)};
    const int width = random.bounded(1, 24), height = random.bounded(1, 20);
    // Two rounds in three use a known key; the rest put a colour that is no key in the corner and
    // fall back to magenta.
    const bool knownKey = random.bounded(3) != 0;
    const uint32_t key = knownKey ? keys[random.bounded(8)] : rgb(255, 0, 255);
    // Few colours, so that rows and blocks repeat as they do in real skins.
    const uint32_t palette[] = {key, rgb(random.bounded(256), random.bounded(256), random.bounded(256)),
                                rgb(random.bounded(256), random.bounded(256), random.bounded(256)),
                                rgb(random.bounded(256), random.bounded(256), random.bounded(256))};
    // Uses one to four palette entries, the first of which is the key, and makes about one pixel
    // in four a random colour outside the palette.
    const int colours = random.bounded(1, 5);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           random.bounded(4) == 0 ? rgb(random.bounded(256), random.bounded(256), random.bounded(256))
                                                  : palette[random.bounded(colours)]);
    // The top-left pixel is set last so that it decides the key.
    image.setPixel(0, 0, knownKey ? key : rgb(10, 20, 30));
    return image;
}

// The four sizes in twips, copied so that the reference and DrawSkin each get their own set to
// rewrite.
struct Call {
    int cornerWidth, cornerHeight, width, height;
};

class DrawSkinRowsTest : public SkinTest {};

TEST_F(DrawSkinRowsTest, SameAsDrawingTheNinePiecesOnAWholeWorkSurface)
{
    QRandomGenerator random(20261213);
    const uint32_t backgrounds[] = {0x8000000Fu, 0x00000000u, 0x00FFFFFFu, 0x00F0F0F0u};
    // Twips per pixel cycle through 15, 15, 12 and 20, so the pixel rounding of odd twip values
    // changes from round to round.
    const double scales[] = {15, 15, 12, 20};
    for (int round = 0; round < 1500; ++round) {
        const double scale = scales[round % 4];
        platform::setTwipsPerPixelForTesting(scale, scale);
        const Picture picture = Picture::fromImage(randomSkin(random));
        // The ranges reach below 1 to hit the defaults, and well past the picture's size so that
        // pieces stretch as well as shrink.
        const Call call{random.bounded(-30, 200), random.bounded(-30, 200), random.bounded(-40, 1200),
                        random.bounded(-40, 900)};
        const bool smooth = random.bounded(2) == 0;
        const uint32_t bkColor = backgrounds[random.bounded(4)];
        QImage background(random.bounded(1, 90), random.bounded(1, 70), QImage::Format_RGB32);
        // Green 7 and blue 9 give the background colours that the skins' palettes are unlikely to
        // match exactly.
        background.fill(rgb(random.bounded(256), 7, 9));

        QImage expected = background, actual = background;
        Call expectedCall = call, actualCall = call;
        referenceDrawSkin(&picture, expected, expectedCall.cornerWidth, expectedCall.cornerHeight, expectedCall.width,
                          expectedCall.height, smooth, bkColor);
        basGeneral::DrawSkin(&picture, actual, actualCall.cornerWidth, actualCall.cornerHeight, actualCall.width,
                             actualCall.height, smooth, bkColor);
        const auto describe = [&] {
            return QStringLiteral("round %1: %2x%3 picture, corners %4,%5, size %6x%7 twips at %8, onto %9x%10, %11")
                .arg(round)
                .arg(picture.image().width())
                .arg(picture.image().height())
                .arg(call.cornerWidth)
                .arg(call.cornerHeight)
                .arg(call.width)
                .arg(call.height)
                .arg(scale)
                .arg(background.width())
                .arg(background.height())
                .arg(smooth ? "smooth" : "direct")
                .toStdString();
        };
        // Pixels are checked first, then each size written back, all with the round's inputs in
        // the message.
        ASSERT_EQ(actual, expected) << describe();
        ASSERT_EQ(actualCall.cornerWidth, expectedCall.cornerWidth) << describe();
        ASSERT_EQ(actualCall.cornerHeight, expectedCall.cornerHeight) << describe();
        ASSERT_EQ(actualCall.width, expectedCall.width) << describe();
        ASSERT_EQ(actualCall.height, expectedCall.height) << describe();
    }
}

// Colour ramps of random steps stretched far: many channel differences, halves at
// many positions, and blocks of pixels or rows wider than 64.
TEST_F(DrawSkinRowsTest, SameForSmoothRampsStretchedFar)
{
    QRandomGenerator random(1213);
    platform::setTwipsPerPixelForTesting(15, 15);
    for (int round = 0; round < 40; ++round) {
        const int width = random.bounded(2, 12), height = random.bounded(2, 9);
        QImage image(width, height, QImage::Format_RGB32);
        const int steps[] = {random.bounded(-40, 41), random.bounded(-40, 41), random.bounded(-40, 41)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y,
                               rgb(std::clamp(128 + steps[0] * x, 0, 255), std::clamp(128 + steps[1] * y, 0, 255),
                                   std::clamp(128 + steps[2] * (x - y), 0, 255)));
        // rgb(10, 20, 30) is not a known key, so the key falls back to magenta.
        image.setPixel(0, 0, rgb(10, 20, 30));
        const Picture picture = Picture::fromImage(image);
        // Every fourth round is direct, and the rest are smooth.
        const bool smooth = round % 4 != 0;
        QImage background(random.bounded(100, 700), random.bounded(20, 300), QImage::Format_RGB32);
        background.fill(rgb(3, 7, 9));
        QImage expected = background, actual = background;
        // The size equals the target at 15 twips a pixel with 1-pixel corners, so the middle
        // pieces stretch a few source pixels across up to 700.
        Call e{15, 15, background.width() * 15, background.height() * 15}, a = e;
        referenceDrawSkin(&picture, expected, e.cornerWidth, e.cornerHeight, e.width, e.height, smooth, 0x8000000Fu);
        basGeneral::DrawSkin(&picture, actual, a.cornerWidth, a.cornerHeight, a.width, a.height, smooth, 0x8000000Fu);
        ASSERT_EQ(actual, expected) << "round " << round << ": " << width << "x" << height << " onto "
                                    << background.width() << "x" << background.height();
    }
}

// A button draws its faces again and again at one size: the calls share their
// geometry, but the pictures, key colours, backgrounds and targets change; a
// hidden program lets go of what the calls keep in between.
TEST_F(DrawSkinRowsTest, SameWhenCallsRepeatOneGeometryWithOtherPictures)
{
    QRandomGenerator random(1612);
    const uint32_t backgrounds[] = {0x8000000Fu, 0x00000000u, 0x00FFFFFFu};
    for (int round = 0; round < 300; ++round) {
        // The scale is set again each round, since the earlier test changes it.
        platform::setTwipsPerPixelForTesting(15, 15);
        const QImage first = randomSkin(random);
        // Sizes around the picture's own, so that pieces shrink as well as stretch.
        const Call call{random.bounded(10, 200), random.bounded(10, 200), random.bounded(30, 800),
                        random.bounded(30, 600)};
        const bool smooth = round % 3 != 0;
        QImage background(random.bounded(1, 90), random.bounded(1, 70), QImage::Format_RGB32);
        for (int repeat = 0; repeat < 4; ++repeat) {
            // Same size as the first picture, other colours (and keys) on most repeats.
            QImage image = first;
            // Later repeats tile another random skin over the first one's size, so the geometry
            // stays the same while the colours, and possibly the key, change.
            if (repeat > 0) {
                const QImage other = randomSkin(random);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, other.pixel(x % other.width(), y % other.height()));
            }
            const Picture picture = Picture::fromImage(image);
            // ReleaseSkinWork runs before the third repeat only, so that call starts from nothing
            // while the others follow calls of the same geometry.
            if (repeat == 2)
                basGeneral::ReleaseSkinWork();
            const uint32_t bkColor = backgrounds[random.bounded(3)];
            background.fill(rgb(random.bounded(256), 7, 9));
            QImage expected = background, actual = background;
            Call e = call, a = call;
            referenceDrawSkin(&picture, expected, e.cornerWidth, e.cornerHeight, e.width, e.height, smooth, bkColor);
            basGeneral::DrawSkin(&picture, actual, a.cornerWidth, a.cornerHeight, a.width, a.height, smooth, bkColor);
            ASSERT_EQ(actual, expected) << "round " << round << ", repeat " << repeat << ": " << image.width() << "x"
                                        << image.height() << (smooth ? " smooth" : " direct");
        }
    }
}

TEST_F(DrawSkinRowsTest, SameForPicturesAndTargetsOfOtherDepthsAndPicturesThatAreNoBitmaps)
{
    QRandomGenerator random(7);
    // The pictures are an indexed and an ARGB bitmap, an icon-kind picture that gives no source,
    // and an empty picture.
    QImage indexed = randomSkin(random).convertToFormat(QImage::Format_Indexed8);
    QImage argb = randomSkin(random).convertToFormat(QImage::Format_ARGB32);
    const Picture pictures[] = {Picture::fromImage(indexed), Picture::fromImage(argb),
                                Picture::fromImage(randomSkin(random), Picture::Kind::Icon), Picture()};
    // The targets are 16-bit, premultiplied ARGB, and the fixture's default format; the reference
    // and DrawSkin both start from the same converted pixels.
    const QImage targets[] = {filled(30, 20, rgb(1, 2, 3)).convertToFormat(QImage::Format_RGB16),
                              filled(30, 20, rgb(1, 2, 3)).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                              filled(30, 20, rgb(1, 2, 3))};
    for (const Picture& picture : pictures)
        for (const QImage& target : targets)
            for (bool smooth : {true, false}) {
                QImage expected = target, actual = target;
                Call e{75, 75, 400, 250}, a = e;
                referenceDrawSkin(&picture, expected, e.cornerWidth, e.cornerHeight, e.width, e.height, smooth,
                                  0x8000000Fu);
                basGeneral::DrawSkin(&picture, actual, a.cornerWidth, a.cornerHeight, a.width, a.height, smooth,
                                     0x8000000Fu);
                EXPECT_EQ(actual, expected) << int(picture.kind()) << " onto format " << int(target.format());
            }
}

TEST_F(DrawSkinRowsTest, SmoothModeMarksSkinWorkBusyAsTheStretchDoes)
{
    const Picture picture = Picture::fromImage(filled(20, 20, rgb(0, 128, 0)));
    struct Case {
        bool smooth;
        int width;
        bool busy;
    };
    // Width 0 draws nothing, yet the pieces are still stretched (onto nothing).
    for (const Case& c : {Case{true, 300, true}, Case{true, 0, true}, Case{false, 300, false}}) {
        // The flag is cleared first so that each case sees only what its own call sets.
        basGeneral::SubBusy = false;
        QImage target = filled(10, 10, rgb(1, 2, 3));
        int cw = 75, ch = 75, w = c.width, h = 300;
        basGeneral::DrawSkin(&picture, target, cw, ch, w, h, c.smooth, 0x8000000Fu);
        // Smooth mode sets SubBusy even at width 0, while direct mode leaves it clear.
        EXPECT_EQ(basGeneral::SubBusy, c.busy) << c.smooth << " " << c.width;
    }
}

} // namespace

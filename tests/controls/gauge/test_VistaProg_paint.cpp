#include "controls/gauge/VistaProg.h"
#include "platform/Screen.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Hue { Green, Red, Grey, Other };

Hue hueOf(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (g > r + 40 && g > b + 40)
        return Hue::Green;
    if (r > g + 40 && r > b + 40)
        return Hue::Red;
    if (std::max({ r, g, b }) - std::min({ r, g, b }) < 12)
        return Hue::Grey;
    return Hue::Other;
}

// A gauge 200 pixels wide, limits 0 and 100, at 96 dpi.
class GaugePaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setTwipsPerPixelForTesting(15, 15);
        gauge = std::make_unique<VistaProg>();
        gauge->resize(200, 15);
        gauge->show();
        gauge->setMax(100);
        gauge->setMin(0);
    }
    void TearDown() override
    {
        gauge.reset();
        platform::setTwipsPerPixelForTesting(0, 0);
    }
    void showValue(int v)
    {
        gauge->setValue(v);
        while (gauge->isRisingTimerEnabled())
            gauge->TmrMaduAnimatePlus_Timer();
        while (gauge->isFallingTimerEnabled())
            gauge->TmrMaduAnimateMinus_Timer();
    }
    QImage render(double devicePixelRatio)
    {
        QImage image(gauge->size() * devicePixelRatio, QImage::Format_RGB32);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::black);
        gauge->render(&image);
        return image;
    }

    std::unique_ptr<VistaProg> gauge;
};

// The saturated lower half of the tube shows the colour most clearly.
constexpr int kProbeRow = 11;

TEST_F(GaugePaintTest, BarIsGreenBelowEightyPerCentAndRedFromIt)
{
    struct Case {
        int value;
        Hue bar;
        int barPixels;
    };
    const Case cases[] = {
        { 1, Hue::Green, 2 }, { 25, Hue::Green, 50 }, { 50, Hue::Green, 100 },
        { 79, Hue::Green, 158 }, { 80, Hue::Red, 160 }, { 93, Hue::Red, 186 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        SetUp();
        showValue(c.value);
        const QImage shot = gauge->grab().toImage();
        ASSERT_EQ(shot.size(), QSize(200, 15));
        EXPECT_EQ(hueOf(shot.pixel(1, kProbeRow)), c.bar) << "left cap";
        for (int x = 2; x < 198; ++x) {
            const Hue expected = x < c.barPixels ? c.bar : Hue::Grey;
            ASSERT_EQ(hueOf(shot.pixel(x, kProbeRow)), expected) << "column " << x;
        }
        EXPECT_EQ(hueOf(shot.pixel(198, kProbeRow)), Hue::Grey) << "right cap";
    }
}

TEST_F(GaugePaintTest, EmptyAtZeroAndRedRightCapAtMax)
{
    showValue(0);
    QImage shot = gauge->grab().toImage();
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(hueOf(shot.pixel(x, kProbeRow)), Hue::Grey) << "column " << x;

    showValue(100);
    shot = gauge->grab().toImage();
    for (int x = 1; x < 199; ++x)
        ASSERT_EQ(hueOf(shot.pixel(x, kProbeRow)), Hue::Red) << "column " << x;
    // The caps round the ends off: their outer column is the grey rim.
    EXPECT_EQ(hueOf(shot.pixel(0, kProbeRow)), Hue::Grey);
    EXPECT_EQ(hueOf(shot.pixel(199, kProbeRow)), Hue::Grey);
}

// Every device row of the bar and the track is the picture's own row, unblurred,
// at one and at two device pixels per logical pixel.
TEST_F(GaugePaintTest, PiecesAreDrawnPixelExactAtBothScales)
{
    showValue(50);
    for (int ratio : { 1, 2 }) {
        SCOPED_TRACE(testing::Message() << "pixel ratio " << ratio);
        const QString suffix = ratio == 2 ? "@2x.png" : ".png";
        const QImage bar(":/assets/gauge/bar_green" + suffix);
        const QImage track(":/assets/gauge/track" + suffix);
        ASSERT_EQ(bar.height(), 15 * ratio);
        ASSERT_EQ(track.height(), 15 * ratio);

        const QImage shot = render(ratio);
        for (int y = 0; y < 15 * ratio; ++y) {
            EXPECT_EQ(shot.pixel(50 * ratio, y), bar.pixel(0, y)) << "bar row " << y;
            EXPECT_EQ(shot.pixel(150 * ratio, y), track.pixel(0, y)) << "track row " << y;
        }
        // The bar ends on a whole device pixel: no blended column at its edge.
        EXPECT_EQ(shot.pixel(100 * ratio - 1, 11 * ratio), bar.pixel(0, 11 * ratio));
        EXPECT_EQ(shot.pixel(100 * ratio, 11 * ratio), track.pixel(0, 11 * ratio));
    }
}

} // namespace

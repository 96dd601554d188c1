#include "GaugeFixture.h"
#include "controls/gauge/VistaProg.h"
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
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
    if (std::max({r, g, b}) - std::min({r, g, b}) < 12)
        return Hue::Grey;
    return Hue::Other;
}

class GaugePaintTest : public GaugeFixture {
protected:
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
        {1, Hue::Green, 2},    {25, Hue::Green, 50}, {50, Hue::Green, 100},
        {79, Hue::Green, 158}, {80, Hue::Red, 160},  {93, Hue::Red, 186},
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

// Every device row of the bar and the track is the picture's own row, unblurred:
// at 96 dpi, with two device pixels per logical pixel, and on a 192-dpi screen
// where 225 twips are 30 logical pixels.
TEST_F(GaugePaintTest, PiecesAreDrawnPixelExactAtEveryScale)
{
    struct Case {
        double twipsPerPixel;
        int ratio;
        int artScale;
    };
    const Case cases[] = {{15, 1, 1}, {15, 2, 2}, {7.5, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twipsPerPixel << " twips per pixel, ratio " << c.ratio);
        platform::setTwipsPerPixelForTesting(c.twipsPerPixel, c.twipsPerPixel);
        gauge = std::make_unique<VistaProg>();
        gauge->resize(200, 1);
        gauge->show();
        gauge->setMax(100);
        showValue(50);

        const QString suffix = c.artScale == 2 ? "@2x.png" : ".png";
        const QImage bar(":/assets/gauge/bar_green" + suffix);
        const QImage track(":/assets/gauge/track" + suffix);
        ASSERT_EQ(bar.height(), 15 * c.artScale);
        ASSERT_EQ(track.height(), 15 * c.artScale);

        const QImage shot = render(c.ratio);
        ASSERT_EQ(shot.height(), 15 * c.artScale);
        const int middle = 100 * c.ratio; // the bar ends half way
        for (int y = 0; y < shot.height(); ++y) {
            EXPECT_EQ(shot.pixel(middle / 2, y), bar.pixel(0, y)) << "bar row " << y;
            EXPECT_EQ(shot.pixel(middle + middle / 2, y), track.pixel(0, y)) << "track row " << y;
        }
        // The bar ends on a whole device pixel: no blended column at its edge.
        const int row = shot.height() * 3 / 4;
        EXPECT_EQ(shot.pixel(middle - 1, row), bar.pixel(0, row));
        EXPECT_EQ(shot.pixel(middle, row), track.pixel(0, row));
    }
}

// Records the region of every paint event the gauge receives.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// The main window sets the same values every second: a value that leaves every
// piece where it was repaints nothing, and a sliding bar repaints only the strip
// around its moving end. What reaches the screen is still exactly a full paint.
TEST_F(GaugePaintTest, RepaintsOnlyWhatChangedAndShowsWhatAFullPaintShows)
{
    showValue(40);
    QApplication::processEvents();
    PaintRecorder recorder(gauge.get());

    gauge->setValue(40);
    QApplication::processEvents();
    EXPECT_TRUE(recorder.regions.empty()) << "the same value repainted the gauge";

    gauge->setValue(60); // rises in steps of 3 (60 / 20)
    while (gauge->isRisingTimerEnabled()) {
        gauge->TmrMaduAnimatePlus_Timer();
        // Only the repaint this step asked for: a full pass of the event loop would
        // also let the gauge's own 1 ms timer tick, two steps in one repaint.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    ASSERT_FALSE(recorder.regions.empty());
    for (const QRegion& region : recorder.regions) {
        const QRect box = region.boundingRect();
        EXPECT_GE(box.left(), 70) << "repainted from " << box.left();
        EXPECT_LE(box.right(), 130) << "repainted up to " << box.right();
        EXPECT_LE(box.width(), 12) << "a step repainted " << box.width() << " columns";
    }
    const QImage onScreen = gauge->screen()->grabWindow(gauge->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fullPaint = gauge->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), fullPaint.size());
    EXPECT_EQ(onScreen, fullPaint);

    // A change of colour repaints the whole bar.
    recorder.regions.clear();
    showValue(90);
    QApplication::processEvents();
    ASSERT_FALSE(recorder.regions.empty());
    EXPECT_EQ(recorder.regions.front().boundingRect(), gauge->rect());
}

} // namespace

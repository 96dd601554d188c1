#include <app/frmindex.h>

#include <controls/button/ctlButton.h>
#include <controls/gauge/VistaProg.h>
#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <support/ScopedExecutableFolder.h>

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

// This program's windows run at a device pixel ratio of 2, as on a screen at scale
// 2: Qt reads the factor when the application object is made, after this.
static const bool kScaleTwo = qputenv("QT_SCALE_FACTOR", "2");

namespace {

// A widget painted into an image at a pixel ratio.
QImage renderAt(QWidget& widget, qreal ratio)
{
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// Edge softness: along each row of a region (logical pixels), the pixels whose
// brightness lies well between the row's darkest and lightest, averaged over the
// rows with an edge. A sharp drawing keeps about one such pixel per edge at any
// pixel ratio; a drawing scaled up from fewer pixels has twice as many or more.
double intermediatesPerRow(const QImage& image, const QRect& logical)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect region = QRect((QPointF(logical.topLeft()) * ratio).toPoint(), (QSizeF(logical.size()) * ratio).toSize())
                             .intersected(image.rect());
    int rows = 0;
    long intermediates = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        int darkest = 255, lightest = 0;
        for (int x = region.left(); x <= region.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
        const int span = lightest - darkest;
        if (span < 96)
            continue;
        ++rows;
        for (int x = region.left(); x <= region.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            intermediates += grey > darkest + span / 4 && grey < lightest - span / 4;
        }
    }
    return rows ? double(intermediates) / rows : 0;
}

// Blocks of 2 x 2 device pixels, one per logical pixel, whose four pixels differ: none
// in a drawing of one pixel per logical pixel doubled up.
int unevenBlocks(const QImage& image, const QRect& logical)
{
    int uneven = 0;
    for (int y = logical.top(); y <= logical.bottom(); ++y)
        for (int x = logical.left(); x <= logical.right(); ++x) {
            const QRgb corner = image.pixel(2 * x, 2 * y);
            uneven += image.pixel(2 * x + 1, 2 * y) != corner || image.pixel(2 * x, 2 * y + 1) != corner
                || image.pixel(2 * x + 1, 2 * y + 1) != corner;
        }
    return uneven;
}

class ScaleTwoTest : public ::testing::Test {
protected:
    ScaleTwoTest()
    {
        window.Timerpbar->stop();
        window.Form_Load();
        window.english();
        memory.current = {8ull << 30, 5ull << 30};
        for (int i = 0; i < 100; ++i)
            window.GetMemoryStatus();
        for (VistaProg* gauge : {window.ProgressBar_memoriatotal, window.ProgressBar_usada,
                                 window.ProgressBar_memoriadisponible})
            while (gauge->isRisingTimerEnabled())
                gauge->TmrMaduAnimatePlus_Timer();
    }

    ScopedExecutableFolder programFolder;
    ScopedEventPump pump;
    RecordingTrayHost tray;
    RecordingMessageBox messages;
    FakeMemory memory;
    RecordingWebOpener web;
    frmindex window{memory, web};
};

TEST_F(ScaleTwoTest, HeaderGaugesAndButtonsAreAsSharpAtTwiceThePixelsAsAtOnce)
{
    ASSERT_TRUE(kScaleTwo);
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 2.0);
    const QImage once = renderAt(window, 1);
    const QImage twice = renderAt(window, 2);

    // At scale 1 the header is the shipped picture itself.
    QImage header(QStringLiteral(":/assets/app/background.png"));
    ASSERT_FALSE(header.isNull());
    header.setDevicePixelRatio(1);
    struct Region {
        const char* name;
        QRect place;
        const QImage& atScaleOne;
    };
    const Region regions[] = {
        {"header title", QRect(58, 10, 110, 36), header},
        {"optimise button", window.cmd_optimizar->geometry().adjusted(4, 4, -4, -4), once},
        {"settings button", window.cmd_configuracion->geometry().adjusted(4, 4, -4, -4), once},
    };
    for (const Region& r : regions) {
        const double atOne = intermediatesPerRow(r.atScaleOne, r.place);
        const double atTwo = intermediatesPerRow(twice, r.place);
        ASSERT_GT(atOne, 0) << r.name;
        EXPECT_LT(atTwo / atOne, 1.5) << r.name << ": " << atOne << " at 1x, " << atTwo << " at 2x";
    }

    // The gauges draw their own pictures for two pixels a side: their rounded ends
    // hold detail that a picture of one pixel a side, doubled, cannot.
    for (VistaProg* gauge : {window.ProgressBar_memoriatotal, window.ProgressBar_usada})
        EXPECT_GT(unevenBlocks(twice, gauge->geometry()), 8) << gauge->objectName().toStdString();
}

} // namespace

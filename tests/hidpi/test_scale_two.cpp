#include <app/frmconfig.h>
#include <app/frmindex.h>

#include <controls/button/ctlButton.h>
#include <controls/gauge/VistaProg.h>
#include <support/FakeMemory.h>
#include <support/RecordingTrayHost.h>
#include <support/Recorders.h>
#include <support/ScopedExecutableFolder.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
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

// Edge softness: along each row of a region (logical pixels) whose darkest and
// lightest pixels differ by at least minimumSpan grey levels (a row with an edge),
// the pixels whose brightness lies well between the two. A sharp drawing keeps
// about one such pixel per edge at any pixel ratio; a drawing scaled up from fewer
// pixels has twice as many or more.
struct Softness {
    int rows = 0;      // rows with an edge
    double perRow = 0; // soft pixels per such row
};

Softness softness(const QImage& image, const QRect& logical, int minimumSpan)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect region =
        QRect((QPointF(logical.topLeft()) * ratio).toPoint(), (QSizeF(logical.size()) * ratio).toSize())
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
        if (span < minimumSpan)
            continue;
        ++rows;
        for (int x = region.left(); x <= region.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            intermediates += grey > darkest + span / 4 && grey < lightest - span / 4;
        }
    }
    return {rows, rows ? double(intermediates) / rows : 0};
}

double intermediatesPerRow(const QImage& image, const QRect& logical)
{
    return softness(image, logical, 96).perRow;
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
        for (VistaProg* gauge :
             {window.ProgressBar_memoriatotal, window.ProgressBar_usada, window.ProgressBar_memoriadisponible})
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

    // At scale 1 the header is the shipped picture of its band itself.
    QImage header(QStringLiteral(":/assets/app/background_top.png"));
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

namespace {

// Strips across the left and right edges of the skinned buttons of the window's
// top row, between their rounded corners: dark green border on a darker green.
std::vector<std::pair<std::string, QRect>> buttonEdges(const frmindex& window)
{
    std::vector<std::pair<std::string, QRect>> edges;
    for (ctlButton* button : {window.cmd_configuracion, window.cmd_acercade}) {
        const QRect g = button->geometry();
        const std::string name = button->objectName().toStdString();
        edges.emplace_back(name + " left edge", QRect(g.left() - 3, g.top() + 8, 7, g.height() - 16));
        edges.emplace_back(name + " right edge", QRect(g.right() - 3, g.top() + 8, 7, g.height() - 16));
    }
    return edges;
}

constexpr int kEdgeContrast = 32; // grey levels: the green border against its face

// The buttons' faces at scale 2 come from their drawings at twice the density: a
// button edge has no more soft pixels per row at 2x than at 1x (the 1x faces,
// smoothly scaled, had a pixel or two more in every row). A skin whose pictures
// have no such drawing still shows at scale 2, scaled from its 1x faces as before.
TEST_F(ScaleTwoTest, ButtonEdgesAreDrawnAtDeviceResolution)
{
    for (ctlButton* button : {window.cmd_configuracion, window.cmd_acercade})
        ASSERT_TRUE(button->PicState1().hasImageAt2x()) << button->objectName().toStdString();
    const QImage once = renderAt(window, 1);
    const QImage twice = renderAt(window, 2);
    for (const auto& [name, place] : buttonEdges(window)) {
        const Softness atOne = softness(once, place, kEdgeContrast);
        const Softness atTwo = softness(twice, place, kEdgeContrast);
        ASSERT_GT(atOne.rows, 0) << name;
        ASSERT_GT(atTwo.rows, 0) << name;
        EXPECT_LE(atTwo.perRow, atOne.perRow + 0.5)
            << name << ": " << atOne.perRow << " at 1x, " << atTwo.perRow << " at 2x";
    }

    auto withoutDrawingAt2x = [](const platform::Picture& face) { return platform::Picture::fromImage(face.image()); };
    for (ctlButton* button : {window.cmd_configuracion, window.cmd_acercade})
        button->SetSkin(withoutDrawingAt2x(button->PicState1()), withoutDrawingAt2x(button->PicState2()),
                        withoutDrawingAt2x(button->PicState3()), button->Skin_Cords(), button->theme_file_no(),
                        button->theme_no(), false);
    const QImage scaled = renderAt(window, 2);
    for (const auto& [name, place] : buttonEdges(window)) {
        const Softness atOne = softness(once, place, kEdgeContrast);
        const Softness atTwo = softness(scaled, place, kEdgeContrast);
        EXPECT_GT(atTwo.perRow, atOne.perRow + 0.5)
            << name << " scaled from 1x: " << atOne.perRow << " at 1x, " << atTwo.perRow << " at 2x";
    }
}

} // namespace

namespace {

// The settings window's language flags come from their pictures at twice the
// density: rendered at scale 2, each shows its @2x picture pixel for pixel.
TEST_F(ScaleTwoTest, LanguageFlagsAreDrawnFromTheirPicturesAtTwiceTheDensity)
{
    frmconfig* settings = window.settingsWindow();
    ASSERT_TRUE(settings);
    const std::pair<QLabel*, const char*> flags[] = {{settings->img_spanish(), ":/assets/app/flag_spanish@2x.png"},
                                                     {settings->img_english(), ":/assets/app/flag_english@2x.png"}};
    for (const auto& [label, resource] : flags) {
        const QImage expected =
            QImage(QString::fromLatin1(resource)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(expected.size(), QSize(32, 22)) << resource;
        QImage shown = renderAt(*label, 2);
        shown.setDevicePixelRatio(1);
        EXPECT_EQ(shown, expected) << resource;
    }
}

} // namespace

namespace {

QStringList* recordedWarnings = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (recordedWarnings && type != QtDebugMsg && type != QtInfoMsg)
        recordedWarnings->append(message);
}

// The settings window built and shown at scale 2 reads each of its pictures at
// twice the density where one is shipped and its plain one where none is (the
// working icon has none), and Qt has nothing to warn about on the way.
TEST_F(ScaleTwoTest, TheSettingsWindowShowsWithoutAWarning)
{
    frmconfig* settings = window.settingsWindow();
    ASSERT_TRUE(settings);
    ASSERT_FALSE(settings->hasControls());
    QStringList warnings;
    recordedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    settings->show();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    recordedWarnings = nullptr;
    EXPECT_TRUE(settings->hasControls());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_FALSE(settings->ico_optrabajando()->pixmap().isNull()) << "the working icon did not load";
    settings->hide();
}

} // namespace

// The skinned button against what a Qt program would otherwise use, in the same run:
//  - a state change (face swap, caption drawn, one paint) against a QPushButton
//    pressed or released and painted, both 249 x 25 pixels;
//  - one rebuild of the three faces (ResizenSave, smooth nine-slice rendering)
//    against scaling the three state pictures with QImage::scaled and
//    Qt::SmoothTransformation to the same size.
// Both widgets stay hidden and paint into an image, so each pass is exactly one
// paint of each. Prints the ratios.

#include "BenchSupport.h"

#include "controls/button/ctlButton.h"
#include "platform/forms/Picture.h"
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The main window's settings button: 3735 x 375 twips at 96 dpi.
const QSize kButtonSize(249, 25);
const QString kCaption = QStringLiteral("Configuración");

// A state picture of our own: a rounded border around a vertical gradient.
platform::Picture statePicture(QColor top, QColor bottom)
{
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 24);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setBrush(gradient);
    painter.setPen(bottom.darker(140));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 39, 23), 4, 4);
    painter.end();
    return platform::Picture::fromImage(image);
}

std::array<platform::Picture, 3> skin()
{
    return {statePicture(QColor(80, 200, 90), QColor(30, 140, 50)),
            statePicture(QColor(110, 220, 120), QColor(40, 160, 60)),
            statePicture(QColor(30, 140, 50), QColor(80, 200, 90))};
}

void BM_ButtonStateChange(benchmark::State& state)
{
    ctlButton button;
    button.resize(kButtonSize);
    button.setCaption(kCaption);
    const auto pictures = skin();
    button.SetSkin(pictures[0], pictures[1], pictures[2], QStringLiteral("1000,300,75,75,75,75,75,75"), 0, 0, false);
    QImage image(kButtonSize, QImage::Format_RGB32);
    bool pressed = false;
    for (auto _ : state) {
        pressed = !pressed;
        button.Draw(pressed, pressed ? 2 : 1);
        button.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ButtonStateChange);

void BM_QPushButtonStateChange(benchmark::State& state)
{
    QPushButton button(kCaption);
    button.resize(kButtonSize);
    QImage image(kButtonSize, QImage::Format_RGB32);
    bool pressed = false;
    for (auto _ : state) {
        pressed = !pressed;
        button.setDown(pressed);
        button.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPushButtonStateChange);

void BM_ButtonResizenSave(benchmark::State& state)
{
    ctlButton button;
    button.resize(kButtonSize);
    const auto pictures = skin();
    for (auto _ : state) {
        // Each pass starts again from the theme's pictures, as a new style does.
        state.PauseTiming();
        button.SetSkin(pictures[0], pictures[1], pictures[2], QStringLiteral("1000,300,75,75,75,75,75,75"), 0, 0, true);
        state.ResumeTiming();
        button.ResizenSave(false);
        benchmark::DoNotOptimize(button.PicState3().image().constBits());
    }
}
BENCHMARK(BM_ButtonResizenSave);

void BM_QImageSmoothScaleThree(benchmark::State& state)
{
    const auto pictures = skin();
    for (auto _ : state) {
        for (const platform::Picture& picture : pictures) {
            const QImage face = picture.image().scaled(kButtonSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(face.constBits());
        }
    }
}
BENCHMARK(BM_QImageSmoothScaleThree);

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    platform::setTwipsPerPixelForTesting(15, 15);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);

    const double stateChange = reporter.ratio("BM_ButtonStateChange", "BM_QPushButtonStateChange");
    const double rebuild = reporter.ratio("BM_ButtonResizenSave", "BM_QImageSmoothScaleThree");
    if (stateChange >= 0)
        std::printf("button state change / QPushButton setDown and paint: ratio %.2f\n", stateChange);
    if (rebuild >= 0)
        std::printf("button ResizenSave (three faces) / three QImage smooth scales: ratio %.2f\n", rebuild);
    bench::tableRow("button state change / QPushButton setDown and paint", reporter.realTime("BM_ButtonStateChange"),
                    reporter.realTime("BM_QPushButtonStateChange"), "ns", "-");
    bench::tableRow("button ResizenSave (three faces) / three QImage smooth scales",
                    reporter.realTime("BM_ButtonResizenSave"), reporter.realTime("BM_QImageSmoothScaleThree"), "ns",
                    "-");
    return 0;
}

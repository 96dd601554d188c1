// One animation tick of the gauge (a step and its repaint) against what a Qt
// program would otherwise use: QProgressBar::setValue and its repaint, at the size
// of the main window's gauges. Prints the ratio gauge / QProgressBar. Both widgets
// stay hidden and paint into the same kind of image, so each pass is exactly one
// paint of each (a shown QProgressBar would also repaint itself on screen).

#include "BenchSupport.h"

#include "controls/gauge/VistaProg.h"

#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The main window's gauges: 6735 × 225 twips at 96 dpi.
const QSize kGaugeSize(449, 15);

void BM_GaugeTick(benchmark::State& state)
{
    VistaProg gauge;
    gauge.resize(kGaugeSize);
    gauge.Resize(); // hidden widgets get their resize event only when shown
    gauge.setMax(100);
    gauge.setMin(0);
    QImage image(kGaugeSize, QImage::Format_RGB32);
    bool up = true;
    for (auto _ : state) {
        if (!gauge.isRisingTimerEnabled() && !gauge.isFallingTimerEnabled()) {
            // At rest: head for the other end.
            gauge.setValue(up ? 100 : 0);
            up = !up;
        }
        if (gauge.isRisingTimerEnabled())
            gauge.TmrMaduAnimatePlus_Timer();
        else
            gauge.TmrMaduAnimateMinus_Timer();
        gauge.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GaugeTick);

void BM_QProgressBarSetValue(benchmark::State& state)
{
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setTextVisible(false);
    bar.resize(kGaugeSize);
    QImage image(kGaugeSize, QImage::Format_RGB32);
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) % 101;
        bar.setValue(value);
        bar.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QProgressBarSetValue);

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);

    const double ratio = reporter.ratio("BM_GaugeTick", "BM_QProgressBarSetValue");
    if (ratio >= 0)
        std::printf("gauge tick / QProgressBar::setValue: ratio %.2f (goal 1.0 or less)\n", ratio);
    bench::tableRow("gauge tick / QProgressBar::setValue", reporter.realTime("BM_GaugeTick"),
                    reporter.realTime("BM_QProgressBarSetValue"), "ns", "<= 1.0");
    return 0;
}

// Skin imaging against what a Qt program would otherwise use, all in one run:
//  - a whole DrawSkin (nine pieces and the keyed copy onto the target), smooth and
//    direct, against Qt's own nine-slice drawing, qDrawBorderPixmap with the same
//    margins onto a QImage of the same size (with SmoothPixmapTransform for the
//    smooth mode), at 249 x 25, 1000 x 300 and 1920 x 1080;
//  - SmoothStretch alone (the whole 64 x 25 skin picture as one rectangle) against
//    QImage::scaled(..., Qt::SmoothTransformation), and TransparentBlt alone (key
//    colour skipped) against QImage::scaled(..., Qt::FastTransformation);
//  - LoadThemeFile of a 1000-picture theme against decoding the same 1000 bitmaps
//    with QImage alone.
// The ratios (ours / Qt's) are printed at the end.

#include "BenchSupport.h"

#include "platform/forms/Raster.h"
#include "platform/forms/Screen.h"
#include "skin/ThemeFileWriter.h"
#include "skin/basGeneral.h"

#include <qdrawutil.h>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QSize kTargets[] = {{249, 25}, {1000, 300}, {1920, 1080}};

// A 64 x 25 button skin: rounded magenta corners, a border and a vertical gradient.
QImage skinPicture(int shade = 0)
{
    QImage image(64, 25, QImage::Format_RGB32);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool corner = (x < 2 || x > 61) && (y < 2 || y > 22);
            const bool border = x == 0 || y == 0 || x == 63 || y == 24;
            const int g = 200 - 4 * y + shade % 40;
            image.setPixel(x, y, corner ? qRgb(255, 0, 255) : border ? qRgb(20, 110, 70) : qRgb(40, g, 100 + x));
        }
    return image;
}

const platform::Picture& picture()
{
    static const platform::Picture skin = platform::Picture::fromImage(skinPicture());
    return skin;
}

void drawSkin(benchmark::State& state, bool smooth)
{
    platform::setTwipsPerPixelForTesting(15, 15);
    const QSize size = kTargets[state.range(0)];
    QImage target(size, QImage::Format_RGB32);
    target.fill(0xFFFFFFFFu);
    for (auto _ : state) {
        int cornerWidth = 75, cornerHeight = 75, width = size.width() * 15, height = size.height() * 15;
        basGeneral::DrawSkin(&picture(), target, cornerWidth, cornerHeight, width, height, smooth, 0x00F0F0F0u);
        benchmark::DoNotOptimize(target.constBits());
    }
    // The smooth stretch marks skin work busy; the button clears the mark when its
    // faces are done, and so does this.
    basGeneral::SubBusy = false;
}

void BM_DrawSkinSmooth(benchmark::State& state)
{
    drawSkin(state, true);
}
void BM_DrawSkinDirect(benchmark::State& state)
{
    drawSkin(state, false);
}

// Qt's nine-slice drawing of the same picture with the same 5-pixel margins.
void qtBorderPixmap(benchmark::State& state, bool smooth)
{
    const QSize size = kTargets[state.range(0)];
    const QPixmap pixmap = QPixmap::fromImage(picture().image());
    QImage target(size, QImage::Format_RGB32);
    target.fill(0xFFFFFFFFu);
    const QMargins margins(5, 5, 5, 5);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        qDrawBorderPixmap(&painter, target.rect(), margins, pixmap);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_QtBorderSmooth(benchmark::State& state)
{
    qtBorderPixmap(state, true);
}
void BM_QtBorderDirect(benchmark::State& state)
{
    qtBorderPixmap(state, false);
}

void BM_SmoothStretch(benchmark::State& state)
{
    const QSize size = kTargets[state.range(0)];
    QImage source = picture().image();
    QImage target(size, QImage::Format_RGB32);
    platform::DrawingContext in = platform::CreateCompatibleDC(), out = platform::CreateCompatibleDC();
    platform::SelectObject(in, &source);
    platform::SelectObject(out, &target);
    for (auto _ : state) {
        basGeneral::SmoothStretch(&in, 0, 0, 64, 25, int16_t(size.width()), int16_t(size.height()), 0, 0, out);
        benchmark::DoNotOptimize(target.constBits());
    }
    basGeneral::SubBusy = false;
}

void BM_TransparentBlt(benchmark::State& state)
{
    const QSize size = kTargets[state.range(0)];
    QImage source = picture().image();
    QImage target(size, QImage::Format_RGB32);
    target.fill(0xFFFFFFFFu);
    platform::DrawingContext in = platform::CreateCompatibleDC(), out = platform::CreateCompatibleDC();
    platform::SelectObject(in, &source);
    platform::SelectObject(out, &target);
    for (auto _ : state) {
        platform::TransparentBlt(out, 0, 0, size.width(), size.height(), in, 0, 0, 64, 25, 0x00FF00FFu);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void qtScaled(benchmark::State& state, Qt::TransformationMode mode)
{
    const QSize size = kTargets[state.range(0)];
    const QImage source = picture().image();
    for (auto _ : state) {
        QImage scaled = source.scaled(size, Qt::IgnoreAspectRatio, mode);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

void BM_QtSmooth(benchmark::State& state)
{
    qtScaled(state, Qt::SmoothTransformation);
}
void BM_QtFast(benchmark::State& state)
{
    qtScaled(state, Qt::FastTransformation);
}

BENCHMARK(BM_SmoothStretch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtSmooth)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransparentBlt)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtFast)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
// Qt's raster engine hands the spans of large drawings to worker threads, so the
// whole-call pairs are timed by the CPU time of the whole process, every thread.
BENCHMARK(BM_DrawSkinSmooth)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QtBorderSmooth)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DrawSkinDirect)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QtBorderDirect)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A theme file of 1000 different skins and the bitmaps it holds.
struct ThousandTheme {
    QTemporaryDir folder;
    QString path;
    QVector<QByteArray> bitmaps;

    ThousandTheme()
    {
        QVector<skin::ThemeRecord> records;
        for (int n = 0; n < 1000; ++n) {
            records.append({skinPicture(n), 5, 5});
            bitmaps.append(skin::encodeBitmap(records.back().image));
        }
        path = folder.filePath(QStringLiteral("thousand.qdl"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.write(*skin::packThemeFile(records)))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
};

ThousandTheme& thousandTheme()
{
    static ThousandTheme theme;
    return theme;
}

void BM_LoadThemeFile1000(benchmark::State& state)
{
    const QString path = thousandTheme().path;
    for (auto _ : state) {
        QVector<platform::Picture> pictures;
        basGeneral::LoadThemeFile(path, pictures);
        if (pictures.size() != 1001)
            state.SkipWithError("the theme did not load");
        benchmark::DoNotOptimize(pictures.data());
    }
}
BENCHMARK(BM_LoadThemeFile1000)->Unit(benchmark::kMillisecond);

void BM_QImageDecode1000(benchmark::State& state)
{
    const QVector<QByteArray>& bitmaps = thousandTheme().bitmaps;
    for (auto _ : state) {
        QVector<QImage> images;
        images.reserve(bitmaps.size());
        for (const QByteArray& bytes : bitmaps)
            images.append(QImage::fromData(bytes, "BMP"));
        benchmark::DoNotOptimize(images.data());
    }
}
BENCHMARK(BM_QImageDecode1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QGuiApplication app(argc, argv); // QPixmap needs a platform
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);

    const char* sizes[] = {"249x25", "1000x300", "1920x1080"};
    std::printf("\nRatios of CPU time, ours / Qt's (-1: not run)\n");
    // The whole-call pairs carry the suffix of their process-wide timing.
    const std::string processTime = "/process_time";
    for (int k = 0; k < 3; ++k) {
        const std::string arg = "/" + std::to_string(k);
        const std::string whole = arg + processTime;
        std::printf("  %-9s smooth: whole DrawSkin %.2f   direct: whole DrawSkin %.2f   "
                    "(qDrawBorderPixmap; goal 1.0 or less)\n",
                    sizes[k], reporter.cpuRatio("BM_DrawSkinSmooth" + whole, "BM_QtBorderSmooth" + whole),
                    reporter.cpuRatio("BM_DrawSkinDirect" + whole, "BM_QtBorderDirect" + whole));
        std::printf("  %-9s SmoothStretch alone %.2f, TransparentBlt alone %.2f (QImage::scaled)\n", sizes[k],
                    reporter.cpuRatio("BM_SmoothStretch" + arg, "BM_QtSmooth" + arg),
                    reporter.cpuRatio("BM_TransparentBlt" + arg, "BM_QtFast" + arg));
    }
    std::printf("  LoadThemeFile, 1000 pictures / QImage decoding of the 1000 bitmaps: %.2f (goal 1.2 or less)\n",
                reporter.cpuRatio("BM_LoadThemeFile1000", "BM_QImageDecode1000"));

    for (int k = 0; k < 3; ++k) {
        const std::string arg = "/" + std::to_string(k) + processTime;
        for (const char* mode : {"Smooth", "Direct"}) {
            const std::string figure = std::string("whole DrawSkin ") + sizes[k]
                                       + (mode[0] == 'S' ? " smooth" : " direct") + " / qDrawBorderPixmap";
            bench::tableRow(figure.c_str(), reporter.cpuTime(std::string("BM_DrawSkin") + mode + arg),
                            reporter.cpuTime(std::string("BM_QtBorder") + mode + arg), "us", "<= 1.0");
        }
    }
    bench::tableRow("LoadThemeFile 1000 pictures / QImage decoding", reporter.cpuTime("BM_LoadThemeFile1000"),
                    reporter.cpuTime("BM_QImageDecode1000"), "ms", "<= 1.2");
    return 0;
}

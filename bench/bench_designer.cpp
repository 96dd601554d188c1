// The style page's grid for a theme of 1000 pictures (333 styles), from the file
// click to the last preview drawn into its box, against what a plain Qt page
// would do with the same file: read it the same way, then one QLabel per face
// showing a QPixmap of the picture scaled with Qt::SmoothTransformation.
// The reading alone is measured too, to show what the grid adds to it.
// The ratios are printed at the end.

#include "BenchSupport.h"

#include "designer/PreviewBox.h"
#include "designer/shtStyles.h"
#include "platform/forms/Screen.h"
#include "skin/ThemeFileWriter.h"
#include "skin/basGeneral.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kPictures = 1000;
const QSize kPreviewSize(89, 20); // 1335 x 300 twips at 15 twips per pixel

// A 64 x 25 skin of our own whose shade follows n.
QImage skinPicture(int n)
{
    QImage image(64, 25, QImage::Format_RGB32);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool border = x == 0 || y == 0 || x == 63 || y == 24;
            image.setPixel(x, y, border ? qRgb(20, 60 + n % 100, 90) : qRgb(40 + n % 150, 200 - 4 * y, 100 + x));
        }
    return image;
}

// Two folders holding the same theme of 1000 pictures under the same name, so
// that every click loads a file afresh.
struct ThousandTheme {
    QTemporaryDir root;
    QString folders[2];

    ThousandTheme()
    {
        QVector<skin::ThemeRecord> records;
        for (int n = 1; n <= kPictures; ++n)
            records.append({skinPicture(n), 5, 5});
        const QByteArray bytes = *skin::packThemeFile(records);
        for (int i = 0; i < 2; ++i) {
            folders[i] = root.filePath(QString::number(i));
            QDir().mkpath(folders[i]);
            QFile file(QDir(folders[i]).filePath(QStringLiteral("thousand.qdl")));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::fprintf(stderr, "cannot write the theme in %s\n", qPrintable(folders[i]));
        }
    }
};

ThousandTheme& theme()
{
    static ThousandTheme files;
    return files;
}

void BM_StylePageGrid(benchmark::State& state)
{
    platform::setTwipsPerPixelForTesting(15, 15);
    shtStyles page([] { return QList<ctlButton*>(); }, theme().root.path());
    page.Timer1.stop();
    int next = 0;
    for (auto _ : state) {
        page.setFile1Folder(theme().folders[next]);
        page.File1->setCurrentRow(0); // the click: load, then build every preview
        next = 1 - next;
        if (page.State3().size() != kPictures / 3)
            state.SkipWithError("the grid was not built");
        benchmark::DoNotOptimize(page.State3().last()->picture().constBits());
    }
}
BENCHMARK(BM_StylePageGrid)->Unit(benchmark::kMillisecond);

void BM_ReadThemeOnly(benchmark::State& state)
{
    const QString path = QDir(theme().folders[0]).filePath(QStringLiteral("thousand.qdl"));
    for (auto _ : state) {
        QVector<platform::Picture> pictures;
        basGeneral::LoadThemeFile(path, pictures);
        benchmark::DoNotOptimize(pictures.data());
    }
}
BENCHMARK(BM_ReadThemeOnly)->Unit(benchmark::kMillisecond);

void BM_PlainQtGrid(benchmark::State& state)
{
    const QString path = QDir(theme().folders[0]).filePath(QStringLiteral("thousand.qdl"));
    QWidget canvas;
    QList<QLabel*> labels;
    for (auto _ : state) {
        qDeleteAll(labels);
        labels.clear();
        QVector<platform::Picture> pictures;
        basGeneral::LoadThemeFile(path, pictures);
        for (int n = 1; n + 2 < pictures.size(); ++n) {
            auto* label = new QLabel(&canvas);
            const int k = (n - 1) / 3;
            label->setGeometry(8 + (k % 4) * 92, 8 + (k / 4) * 23, kPreviewSize.width(), kPreviewSize.height());
            label->setPixmap(QPixmap::fromImage(
                pictures[n].image().scaled(kPreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            label->show();
            labels << label;
        }
        benchmark::DoNotOptimize(labels.last());
    }
    qDeleteAll(labels);
}
BENCHMARK(BM_PlainQtGrid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);

    std::printf("\nStyle page grid, 1000 pictures (333 styles), click to last preview drawn: %.1f ms CPU\n",
                reporter.cpuTime("BM_StylePageGrid"));
    std::printf("Ratios of CPU time (-1: not run)\n");
    std::printf("  style page grid / plain Qt grid of smoothly scaled QLabel pixmaps: %.2f (goal 1.0 or less)\n",
                reporter.cpuRatio("BM_StylePageGrid", "BM_PlainQtGrid"));
    std::printf("  style page grid / reading the theme alone: %.2f\n",
                reporter.cpuRatio("BM_StylePageGrid", "BM_ReadThemeOnly"));
    bench::tableRow("style page grid, 1000 pictures / plain Qt grid of scaled QLabel pixmaps",
                    reporter.cpuTime("BM_StylePageGrid"), reporter.cpuTime("BM_PlainQtGrid"), "ms", "<= 1.0");
    return 0;
}

// One full optimisation run (32768 pairs of 40000-byte blocks, since this platform
// does not refuse them) against the same number of plain malloc/free pairs, and
// the process's peak memory during the run.
#include "BenchSupport.h"

#include <app/frmindex.h>

#include "platform/forms/EventPump.h"
#include "platform/os/MemoryStatus.h"
#include "platform/desktop/WebOpener.h"

#include <QApplication>
#include <QTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each timed pass allocates 2 × 32768 = 65536 blocks of 40000 bytes, about 2.6 GB in all, before
// freeing any.
constexpr int kPairs = 32768;

// Returns the VmHWM figure from /proc/self/status in kB: "VmHWM:    12345 kB" gives 12345. Returns
// -1 when the file cannot be opened or has no such line.
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void BM_PlainMallocFree(benchmark::State& state)
{
    std::vector<void*> blocks(kPairs * 2);
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            blocks[i * 2] = std::malloc(40000);
            blocks[i * 2 + 1] = std::malloc(40000);
        }
        // Pairs are freed from the last to the first, each pair's even slot before its odd one.
        for (int i = kPairs - 1; i >= 0; --i) {
            std::free(blocks[i * 2]);
            std::free(blocks[i * 2 + 1]);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
}

void BM_Optimisation(benchmark::State& state)
{
    auto source = platform::makeSystemMemoryStatusSource();
    platform::DesktopWebOpener web;
    frmindex window(*source, web);
    // Timerpbar is stopped before the loop, so each pass times only opmitiza.
    window.Timerpbar->stop();
    for (auto _ : state)
        window.opmitiza();
}

BENCHMARK(BM_PlainMallocFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Optimisation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    // VmHWM is a high-water mark and never falls, so the peak stays recorded after the block
    // destroys the window. The difference between before and after is what one untimed run adds.
    const long before = peakResidentKb();
    {
        // Peak memory of one run, measured before the timed runs.
        auto source = platform::makeSystemMemoryStatusSource();
        platform::DesktopWebOpener web;
        frmindex window(*source, web);
        window.Timerpbar->stop();
        window.opmitiza();
    }
    const long after = peakResidentKb();
    std::printf("peak resident memory: %ld kB before a run, %ld kB during it (+%ld kB)\n", before, after,
                after - before);
    // The reporter and the timed runs come after both peaks are read, so their allocations never
    // enter the printed figures.
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);
    // ratio gives -1 when either benchmark was filtered out by the command line.
    std::printf("ratio optimisation / plain malloc-free pairs: %.2f (goal 1.5 or less)\n",
                reporter.ratio("BM_Optimisation", "BM_PlainMallocFree"));
    bench::tableRow("optimisation / plain malloc-free pairs", reporter.realTime("BM_Optimisation"),
                    reporter.realTime("BM_PlainMallocFree"), "ms", "<= 1.5");
    return 0;
}

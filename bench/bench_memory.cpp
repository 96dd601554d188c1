// One memory sample of the main window against the plain read of /proc/meminfo
// that any monitor needs (the floor), in the same run.
#include "BenchSupport.h"

#include <app/frmindex.h>

#include "platform/os/MemoryStatus.h"
#include "platform/desktop/WebOpener.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void BM_PlainMeminfoRead(benchmark::State& state)
{
    for (auto _ : state)
        bench::readMeminfoOnce();
}

// The least any sampler can do: re-read a file it keeps open.
void BM_PreadKeptOpen(benchmark::State& state)
{
    char buffer[4096];
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    for (auto _ : state)
        benchmark::DoNotOptimize(::pread(fd, buffer, sizeof buffer, 0));
    ::close(fd);
}

void BM_GetMemoryStatus(benchmark::State& state)
{
    auto source = platform::makeSystemMemoryStatusSource();
    platform::DesktopWebOpener web;
    frmindex window(*source, web);
    window.Timerpbar->stop();
    window.english(); // the texts the display refreshes with
    for (auto _ : state)
        window.GetMemoryStatus(); // every 100th call also refreshes the display
}

BENCHMARK(BM_PlainMeminfoRead);
BENCHMARK(BM_PreadKeptOpen);
BENCHMARK(BM_GetMemoryStatus);

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);
    std::printf("ratio GetMemoryStatus / plain /proc/meminfo read (open, read, close): %.2f (goal 1.5 or less)\n",
                reporter.ratio("BM_GetMemoryStatus", "BM_PlainMeminfoRead"));
    std::printf("ratio GetMemoryStatus / re-read of a kept-open /proc/meminfo: %.2f\n",
                reporter.ratio("BM_GetMemoryStatus", "BM_PreadKeptOpen"));
    bench::tableRow("GetMemoryStatus / plain /proc/meminfo read", reporter.realTime("BM_GetMemoryStatus"),
                    reporter.realTime("BM_PlainMeminfoRead"), "ns", "<= 1.5");
    return 0;
}

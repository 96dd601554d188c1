// The once-a-second sample of the history (meminfo, the pressure and what compressed
// swap takes of RAM, each file kept open) against the plain read of /proc/meminfo that
// any monitor needs, in the same run.
#include "BenchSupport.h"

#include <core/watching/MemorySampler.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void BM_PlainMeminfoRead(benchmark::State& state)
{
    for (auto _ : state)
        bench::readMeminfoOnce();
}

void BM_MemorySample(benchmark::State& state)
{
    MemorySampler sampler;
    uint32_t time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.sample(++time));
}

BENCHMARK(BM_PlainMeminfoRead);
BENCHMARK(BM_MemorySample);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);
    std::printf("ratio history sample / plain /proc/meminfo read (open, read, close): %.2f\n",
                reporter.ratio("BM_MemorySample", "BM_PlainMeminfoRead"));
    bench::tableRow("history sample (meminfo, pressure, compressed swap) / plain /proc/meminfo read",
                    reporter.realTime("BM_MemorySample"), reporter.realTime("BM_PlainMeminfoRead"), "ns", "<= 2");
    return 0;
}

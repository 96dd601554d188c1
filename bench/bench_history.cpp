// Writing the day's history, which a hidden Kestro does once every ten minutes at
// most, against the floor of what it does anyway in those ten minutes: 600 plain
// reads of /proc/meminfo, one a second. The day is full (1440 minutes, each naming
// five applications); the writing is the real one (QSaveFile, flushed to the disk).
#include "BenchSupport.h"

#include "core/watching/HistoryFile.h"
#include "core/watching/WatchingSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

MemoryHistory fullDay()
{
    MemoryHistory history;
    const uint32_t first = 1'700'000'040;
    for (uint32_t i = 0; i < MemoryHistory::kDaySamples; ++i) {
        MemorySample minute{};
        minute.time = first + i * 60;
        minute.totalKiB = 16'000'000;
        minute.usedKiB = 6'000'000 + i * 100;
        minute.cachedKiB = 3'000'000;
        minute.swapUsedKiB = 200'000;
        minute.compressedKiB = 50'000;
        minute.pressureSome = 120;
        minute.pressureFull = 10;
        std::vector<ApplicationFigure> largest;
        for (uint32_t a = 0; a < MemoryHistory::kLargestApplications; ++a)
            largest.push_back({QStringLiteral("org.example.Application%1").arg((i / 30 + a) % 20), 900'000 - a * 1000});
        history.restoreMinute(minute, largest);
    }
    return history;
}

void BM_TenMinutesOfMeminfoReads(benchmark::State& state)
{
    for (auto _ : state) {
        for (uint32_t second = 0; second < WatchingSession::kSaveSeconds; ++second)
            bench::readMeminfoOnce();
    }
}

void BM_HistoryWriteOfAFullDay(benchmark::State& state)
{
    const MemoryHistory history = fullDay();
    QTemporaryDir state_folder;
    const QString path = state_folder.filePath(QStringLiteral("Kestro/history"));
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryFile::save(path, history).ok);
    state.counters["bytes"] = double(HistoryFile::encode(history).size());
}

// The bytes alone, without the file.
void BM_HistoryEncodeOfAFullDay(benchmark::State& state)
{
    const MemoryHistory history = fullDay();
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryFile::encode(history));
}

BENCHMARK(BM_HistoryEncodeOfAFullDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenMinutesOfMeminfoReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryWriteOfAFullDay)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);
    std::printf("ratio history write (full day) / 600 plain /proc/meminfo reads, CPU: %.3f, wall: %.3f\n",
                reporter.cpuRatio("BM_HistoryWriteOfAFullDay", "BM_TenMinutesOfMeminfoReads"),
                reporter.ratio("BM_HistoryWriteOfAFullDay", "BM_TenMinutesOfMeminfoReads"));
    bench::tableRow("history write while hidden (one a 10 min, full day), CPU / the 600 meminfo reads of those 10 min",
                    reporter.cpuTime("BM_HistoryWriteOfAFullDay"), reporter.cpuTime("BM_TenMinutesOfMeminfoReads"),
                    "us", "<= 1.0");
    return 0;
}

// One refresh of the memory details' applications over a fake /proc of 10,000
// processes against one of 1,000, in the same run: the reading is linear when the
// ratio stays near 10 (goal at most 11). Half the processes are the user's own
// (measured by PSS from smaps_rollup), half another user's (RSS from statm), spread
// over 50 executables, as the details window reads them where applications are not
// kept apart by unit. The window reads the same list again each second, keeping each
// PSS while the process's resident size stays the same (and reading it again every
// 30 s, which a run this short never reaches); its first refresh reads every one.
#include "BenchSupport.h"

#include <core/applications/ApplicationList.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A /proc of count processes in a temporary folder.
class FakeProc {
public:
    explicit FakeProc(int count)
    {
        put(QStringLiteral("proc/self/cgroup"), "12:memory:/\n");
        for (int pid = 1000; pid < 1000 + count; ++pid) {
            const QString folder = QStringLiteral("proc/%1").arg(pid);
            QDir(dir_.path()).mkpath(folder);
            const QByteArray exe = "/usr/bin/worker" + QByteArray::number(pid % 50);
            const QByteArray link = QFile::encodeName(dir_.filePath(folder + QStringLiteral("/exe")));
            if (::symlink(exe.constData(), link.constData()) != 0)
                std::perror("symlink");
            put(folder + QStringLiteral("/statm"), "100000 2500 400 10 0 900 0\n");
            put(folder + QStringLiteral("/stat"), QByteArray::number(pid)
                                                      + " (worker) S 1 1 1 0 -1 4194304 100 0 0 0 5 3 0 0 20 0 1 0 "
                                                        "4242 409600000 2500 18446744073709551615 0 0 0 0 0\n");
            put(folder + QStringLiteral("/smaps_rollup"),
                "00400000-7fff0000 ---p 00000000 00:00 0 [rollup]\nRss: 10000 kB\nPss: 6000 kB\nPss_Anon: 4000 kB\n"
                "Pss_File: 1500 kB\nPss_Shmem: 500 kB\nShared_Clean: 4000 kB\nPrivate_Dirty: 4000 kB\n"
                "Swap: 0 kB\nSwapPss: 0 kB\nLocked: 0 kB\n");
            // Half of them another user's, where the bench may give files away (root).
            if (pid % 2 && ::getuid() == 0) [[maybe_unused]]
                const int owned = ::chown(QFile::encodeName(dir_.filePath(folder)).constData(), 4343, -1);
        }
    }
    QString root() const { return dir_.path(); }

private:
    void put(const QString& relative, const QByteArray& text)
    {
        QFile file(dir_.filePath(relative));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QTemporaryDir dir_;
};

const FakeProc& fakeProc(int count)
{
    // Each tree is made once, when its benchmark first runs.
    static FakeProc thousand(1000);
    static FakeProc tenThousand(10000);
    return count == 1000 ? thousand : tenThousand;
}

// The window's refresh once a second: the same list read again, what was read of each
// process kept while its name, start time and resident size stay the same.
void refresh(benchmark::State& state, const QString& root)
{
    ApplicationList list(root, ::getuid(), DesktopEntries({}, {}));
    benchmark::DoNotOptimize(list.read());
    for (auto _ : state)
        benchmark::DoNotOptimize(list.read());
}

// The first refresh of a window just opened: every process read whole (owner,
// executable, smaps_rollup).
void firstRefresh(benchmark::State& state, const QString& root)
{
    for (auto _ : state) {
        ApplicationList list(root, ::getuid(), DesktopEntries({}, {}));
        benchmark::DoNotOptimize(list.read());
    }
}

void BM_DetailsRefresh1000(benchmark::State& state)
{
    refresh(state, fakeProc(1000).root());
}
void BM_DetailsRefresh10000(benchmark::State& state)
{
    refresh(state, fakeProc(10000).root());
}
void BM_DetailsFirstRefresh1000(benchmark::State& state)
{
    firstRefresh(state, fakeProc(1000).root());
}
// This machine's own /proc, where smaps_rollup walks each process's address space
// (the fake tree's are plain files): the kept processes against reading every one again.
void BM_DetailsRefreshThisMachine(benchmark::State& state)
{
    refresh(state, QStringLiteral("/"));
}
void BM_DetailsFirstRefreshThisMachine(benchmark::State& state)
{
    firstRefresh(state, QStringLiteral("/"));
}

} // namespace

// A refresh of the small tree takes about 10 ms, of the large one about 100: each is
// timed in windows of half a second that this virtual machine's neighbours slow by a
// quarter now and then, so both are repeated, their repetitions interleaved, and each
// taken at its median.
BENCHMARK(BM_DetailsRefresh1000)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_DetailsRefresh10000)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_DetailsFirstRefresh1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsRefreshThisMachine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsFirstRefreshThisMachine)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    bench::RatioReporter reporter;
    bench::runAll(count, arguments.data(), reporter);
    const double ours = reporter.cpuTime("BM_DetailsRefresh10000");
    const double peer = reporter.cpuTime("BM_DetailsRefresh1000");
    std::printf("ratio one details refresh over 10,000 processes / over 1,000: %.2f\n",
                ours < 0 || peer <= 0 ? -1.0 : ours / peer);
    bench::tableRow("details refresh, 10,000 processes vs 1,000 (CPU)", ours, peer, "ms", "<= 11");
    const double kept = reporter.cpuTime("BM_DetailsRefreshThisMachine");
    const double everyOne = reporter.cpuTime("BM_DetailsFirstRefreshThisMachine");
    std::printf("ratio one details refresh of this machine, processes kept / every process read: %.2f\n",
                kept < 0 || everyOne <= 0 ? -1.0 : kept / everyOne);
    bench::tableRow("details refresh of this machine, processes kept vs every process read (CPU)", kept, everyOne, "ms",
                    "(reported)");
    return 0;
}

// One refresh of the memory details' applications over a fake /proc of 10,000
// processes against one of 1,000, in the same run: the reading is linear when the
// ratio stays near 10 (goal at most 11). Half the processes are the user's own
// (measured by PSS from smaps_rollup), half another user's (RSS from statm), spread
// over 50 executables, as the details window reads them where applications are not
// kept apart by unit.
#include "BenchSupport.h"

#include <details/ApplicationList.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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

// Each tree is made once, when its benchmark first runs.
void refresh(benchmark::State& state, int count)
{
    static FakeProc thousand(1000);
    static FakeProc tenThousand(10000);
    const FakeProc& proc = count == 1000 ? thousand : tenThousand;
    ApplicationList list(proc.root(), ::getuid(), DesktopEntries({}, {}));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.read());
}

void BM_DetailsRefresh1000(benchmark::State& state)
{
    refresh(state, 1000);
}
void BM_DetailsRefresh10000(benchmark::State& state)
{
    refresh(state, 10000);
}

} // namespace

BENCHMARK(BM_DetailsRefresh1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsRefresh10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);
    const double ours = reporter.cpuTime("BM_DetailsRefresh10000");
    const double peer = reporter.cpuTime("BM_DetailsRefresh1000");
    std::printf("ratio one details refresh over 10,000 processes / over 1,000: %.2f\n",
                ours < 0 || peer <= 0 ? -1.0 : ours / peer);
    bench::tableRow("details refresh, 10,000 processes vs 1,000 (CPU)", ours, peer, "ms", "<= 11");
    return 0;
}

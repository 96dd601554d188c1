// The reclaim stage's own cost against one read of /proc/meminfo, in the same run:
// CPU time, the kernel's reclaim left out. The stage walks a user's tree like a
// desktop's (in a temporary folder, answered by a writer that takes no time), reads
// meminfo and PSI around every write and measures every cgroup before and after.
// Then one real run of the stage on this machine, and its report.
#include "core/language/Language.h"
#include "BenchSupport.h"

#include <core/language/ReclaimReportText.h>
#include <app/ReclaimStage.h>

#include "platform/os/Reclaimer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void BM_MeminfoReadOnce(benchmark::State& state)
{
    for (auto _ : state)
        bench::readMeminfoOnce();
}

// Answers every write at once, as if the kernel found the step's worth to take.
class InstantKernel : public platform::ReclaimWriter {
public:
    int write(const QByteArray&, const QByteArray&, uid_t) override { return 0; }
};

// The root of a machine whose user has the cgroups a typical desktop session has.
class DesktopTree {
public:
    DesktopTree()
    {
        const QString service = QStringLiteral("user.slice/user-%1.slice/user@%1.service").arg(::getuid());
        put(QStringLiteral("proc/self/cgroup"), "0::/" + service.toUtf8() + "/app.slice/kestro.scope\n");
        put(QStringLiteral("proc/meminfo"), readAll(QStringLiteral("/proc/meminfo")));
        put(QStringLiteral("proc/pressure/memory"), "some avg10=0.00 avg60=0.00 avg300=0.00 total=1000\n");
        put(QStringLiteral("sys/fs/cgroup/cgroup.controllers"), "cpu io memory pids\n");
        for (const char* cgroup : {"app.slice", "session.slice", "background.slice", "init.scope"}) {
            const QString folder =
                QStringLiteral("sys/fs/cgroup/") + service + QLatin1Char('/') + QLatin1String(cgroup);
            put(folder + QStringLiteral("/memory.current"), "200000000\n");
            put(folder + QStringLiteral("/memory.reclaim"), "");
        }
    }
    QString root() const { return dir_.path(); }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void put(const QString& relative, const QByteArray& text)
    {
        const QString path = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QTemporaryDir dir_;
};

void BM_ReclaimStageOwnCost(benchmark::State& state)
{
    DesktopTree tree;
    InstantKernel kernel;
    for (auto _ : state) {
        platform::Reclaimer reclaimer(tree.root(), ::getuid(), kernel);
        benchmark::DoNotOptimize(reclaimer.run());
    }
}

BENCHMARK(BM_MeminfoReadOnce);
BENCHMARK(BM_ReclaimStageOwnCost);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runAll(argc, argv, reporter);
    std::printf("ratio reclaim stage's own CPU time (4 cgroups, 16 writes) / one /proc/meminfo read: %.1f\n",
                reporter.cpuRatio("BM_ReclaimStageOwnCost", "BM_MeminfoReadOnce"));
    const platform::ReclaimReport report = ReclaimStage::runOnSystem();
    Language::use(Language::kEnglishKey);
    std::printf("one run of the stage on this machine:\n%s", qPrintable(ReclaimReportText::details(report)));
    return 0;
}

// The interface thread's longest stall while the low-memory warning reads the
// applications, on this machine with 5,000 sleeping processes of the bench's own
// added and no application units (the processes are read one by one, each
// smaps_rollup walking its address space): a 1 ms timer on the interface thread, and
// the longest it came late, against the same loop with nothing read. The warning
// reads the applications on a thread of its own, so the goal is a frame: 16 ms. The
// same read done on the interface thread itself (as it once was) is reported beside it.
#include "BenchSupport.h"

#include <core/applications/ApplicationList.h>
#include <core/applications/ApplicationReader.h>
#include <core/watching/WatchingSession.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExtraProcesses = 5000;

// Sleeping children, killed when this goes (or when the bench dies: they hear of it).
class SleepingProcesses {
public:
    explicit SleepingProcesses(int count)
    {
        const pid_t parent = ::getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent)
                    ::_exit(0);
                for (;;)
                    ::pause();
            }
            if (pid < 0) {
                std::perror("fork");
                break;
            }
            pids_.push_back(pid);
        }
    }
    ~SleepingProcesses()
    {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }
    int count() const { return int(pids_.size()); }

private:
    std::vector<pid_t> pids_;
};

// The longest lateness of a 1 ms timer, in milliseconds, while start runs (given a
// function that ends the measurement) until it ends it, and 100 ms after. lasted
// says how long it ran before it was ended (ms).
double longestStall(const std::function<void(std::function<void()>)>& start, qint64* lasted = nullptr)
{
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            longest = std::max(longest, now - last - 1'000'000);
        last = now;
    });
    QEventLoop loop;
    qint64 started = 0;
    const auto finish = [&] {
        if (lasted)
            *lasted = clock.elapsed() - started;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
    };
    clock.start();
    tick.start();
    QTimer::singleShot(50, &loop, [&] {
        started = clock.elapsed();
        start(finish);
    });
    loop.exec();
    return double(longest) / 1e6;
}

// "/" whose /sys/fs/cgroup holds no unit: the applications are read as processes,
// as on a machine without application units.
QString rootWithoutUnits(const QTemporaryDir& dir)
{
    if (::symlink("/proc", QFile::encodeName(dir.filePath(QStringLiteral("proc"))).constData()) != 0)
        std::perror("symlink");
    return dir.path();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A kernel root whose memory is short: every sample is low.
QString lowMemoryRoot(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("proc"));
    QFile meminfo(dir.filePath(QStringLiteral("proc/meminfo")));
    if (meminfo.open(QIODevice::WriteOnly))
        meminfo.write("MemTotal: 10000000 kB\nMemFree: 0 kB\nMemAvailable: 300000 kB\nCached: 0 kB\n"
                      "SwapTotal: 0 kB\nSwapFree: 0 kB\n");
    return dir.path();
}

} // namespace

int main(int argc, char** argv)
{
    // The children are forked before Qt starts any thread.
    SleepingProcesses sleeping(kExtraProcesses);
    std::printf("%d sleeping processes added\n", sleeping.count());
    bench::useOffscreenPlatform();
    QCoreApplication app(argc, argv);
    QTemporaryDir listDir;
    QTemporaryDir kernelDir;
    const QString listRoot = rootWithoutUnits(listDir);
    const QString kernelRoot = lowMemoryRoot(kernelDir);
    const auto makeList = [&] { return ApplicationList(listRoot, ::getuid(), DesktopEntries({}, {})); };

    // Each is taken at the median of its runs: this virtual machine's neighbours
    // delay a thread now and then by tens of milliseconds whatever it does.
    constexpr int kRuns = 5;
    std::vector<double> idleRuns, offThreadRuns, onThisThreadRuns;
    size_t rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The warning as Kestro gives it: the watch's ticks, the read off this thread.
        qint64 readMs = 0;
        offThreadRuns.push_back(longestStall(
            [&](const std::function<void()>& finish) {
                auto* session = new WatchingSession(kernelRoot, platform::UserAppSlice(listRoot, ::getuid()), makeList);
                QObject::connect(session, &WatchingSession::lowMemory, session, [session, finish] {
                    finish();
                    session->deleteLater();
                });
                QObject::connect(&session->applications(), &ApplicationReader::rowsRead,
                                 [&rows](const ApplicationRead& read) { rows = read.rows.size(); });
                const uint32_t start = 1'700'000'000;
                for (uint32_t t = 0; t <= LowMemoryWatch::kLastingSeconds; ++t)
                    session->tick(start + t);
            },
            &readMs));
        // The same loop as long, nothing read.
        idleRuns.push_back(
            longestStall([readMs](const std::function<void()>& finish) { QTimer::singleShot(int(readMs), finish); }));
        // The same read on this thread, as the warning once did.
        onThisThreadRuns.push_back(longestStall([&](const std::function<void()>& finish) {
            ApplicationList list = makeList();
            rows = list.read().size();
            finish();
        }));
    }
    std::printf("the warning's read found %zu rows\n", rows);
    const double idle = median(idleRuns);
    const double offThread = median(offThreadRuns);
    const double onThisThread = median(onThisThreadRuns);
    std::printf("longest stall of the interface thread: nothing read %.2f ms, the warning's read %.2f ms, "
                "the same read on the interface thread %.2f ms\n",
                idle, offThread, onThisThread);
    bench::tableRow("interface thread's longest stall, low-memory warning's read with 5,000 extra processes vs "
                    "nothing read",
                    offThread, idle, "ms", "<= 16 ms");
    bench::tableRow("interface thread's longest stall, the same read on the interface thread vs nothing read",
                    onThisThread, idle, "ms", "(reported)");
    return 0;
}

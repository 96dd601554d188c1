#include "details/WatchCommand.h"

#include "core/applications/ApplicationList.h"
#include "core/watching/ClosedApplications.h"
#include "core/watching/LowMemoryMonitor.h"
#include "core/watching/MemorySampler.h"
#include "core/language/WatchTexts.h"
#include "platform/os/SystemdOomd.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace WatchCommand {

QString kernelRoot()
{
    const QString root = qEnvironmentVariable("KESTRO_PROC_ROOT");
    return root.isEmpty() ? QStringLiteral("/") : root;
}

int takeStopSignals()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0)
        return -1;
    const int fd = signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) // the signals end the program as they did
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    return fd;
}

bool outputClosed(int fd)
{
    pollfd output{fd, 0, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

int run(int signalFd, bool json, QTextStream& out)
{
    // A write into a pipe nobody reads ends the program quietly, as it ends any
    // command-line tool, even where the parent left SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    MemorySampler sampler(kernelRoot());
    ApplicationList applications = ApplicationList::forThisUser();
    LowMemoryMonitor monitor;

    // Nothing may be printed for minutes: the reader that went away (kestro --watch |
    // head -n 1) is noticed when it goes, not at the next warning.
    QSocketNotifier hangUp(STDOUT_FILENO, QSocketNotifier::Read);
    QObject::connect(&hangUp, &QSocketNotifier::activated, [&hangUp] {
        if (outputClosed(STDOUT_FILENO)) {
            QCoreApplication::quit();
            return;
        }
        // Readable, not closed: a terminal with typed input or a file. The
        // once-a-second check below is left to notice.
        hangUp.setEnabled(false);
    });

    ClosedApplicationsDetector closedDetector;
    const auto printClosed = [&](const ApplicationClosed& closed) {
        out << (json ? WatchTexts::closedJsonLine(closed) : WatchTexts::closedLine(closed)) << '\n';
        out.flush();
    };
    platform::SystemdOomd oomd;
    platform::UserAppSlice appSlice(applications.root(), applications.uid());
    QObject::connect(&oomd, &platform::SystemdOomd::killed, [&](const QString& cgroup) {
        const auto now = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
        if (const std::optional<ApplicationClosed> closed =
                closedDetector.oomdKilled(cgroup, appSlice.pathInHierarchy(), now))
            printClosed(*closed);
    });

    bool first = true;
    auto tick = [&] {
        if (outputClosed(STDOUT_FILENO)) {
            QCoreApplication::quit();
            return;
        }
        const QDateTime now = QDateTime::currentDateTime();
        const std::optional<MemorySample> sample = sampler.sample(static_cast<uint32_t>(now.toSecsSinceEpoch()));
        if (first) {
            // What is watched, at once: twenty quiet seconds then never look like a hang.
            // With --json, standard output holds warnings alone.
            first = false;
            const QString opening =
                WatchTexts::opening(sample ? std::optional(LowMemoryMonitor::sampleOf(*sample)) : std::nullopt);
            if (json) {
                std::fprintf(stderr, "%s\n", qPrintable(opening));
            } else {
                out << opening << '\n';
                out.flush();
            }
        }
        // The applications the system closed since the last tick, from one small file a unit.
        for (const ApplicationClosed& closed :
             closedDetector.countsRead(applications.readKillCounts(), static_cast<uint32_t>(now.toSecsSinceEpoch())))
            printClosed(closed);
        if (!sample)
            return;
        // No window waits on this loop: the applications are read here, when asked for.
        if (monitor.observe(LowMemoryMonitor::sampleOf(*sample)) == LowMemoryMonitor::Need::Nothing)
            return;
        const std::optional<LowMemoryWarning> warning = monitor.applicationsRead(applications.read());
        if (!warning)
            return;
        if (json)
            out << WatchTexts::jsonLine(*warning, now) << '\n';
        else
            out << WatchTexts::line(*warning, now) << '\n';
        out.flush();
    };
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start();
    tick();

    // The signal is read here, in the event loop: nothing runs in a handler.
    QSocketNotifier stop(QSocketNotifier::Read);
    if (signalFd >= 0) {
        stop.setSocket(signalFd);
        stop.setEnabled(true);
        QObject::connect(&stop, &QSocketNotifier::activated, [signalFd] {
            signalfd_siginfo info{};
            while (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            }
            QCoreApplication::quit();
        });
    }
    QCoreApplication::exec();
    return 0;
}

} // namespace WatchCommand

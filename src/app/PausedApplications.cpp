/*
 * Ties the running program's pauses to its lifetime and to the user's notices. On a stop signal
 * the handler only writes to an eventfd. A socket notifier in the event loop reads it and quits,
 * so the program ends by the same path as its Quit, after which main resumes what it paused. At
 * start, frozen applications are offered for resuming in a desktop notification with an action, or
 * else in a tray message. The low-memory warning's Pause action is built and carried out here too.
 */
#include "PausedApplications.h"

#include "core/applications/ApplicationPause.h"
#include "platform/os/DesktopNotifier.h"
#include "tray/modSystray.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace PausedApplications {

namespace {
// The kernel's counter a handler may add to: the event loop hears of the signal
// through it, and quits outside the handler.
int stopEvent = -1;

void onStopSignal(int)
{
    // write may change errno, so it is restored for the code the signal interrupted.
    const int saved = errno;
    const uint64_t one = 1;
    // Only write is called here, since it is async-signal-safe; each signal adds one to the
    // counter, and its result is ignored.
    [[maybe_unused]] const ssize_t written = ::write(stopEvent, &one, sizeof one);
    errno = saved;
}

void resumeAll(const QString& root, uid_t uid, const QStringList& ids)
{
    for (const QString& id : ids)
        ApplicationPause(root, uid, id).resume();
}
} // namespace

void quitOnStopSignals(QCoreApplication& app)
{
    // Non-blocking, so the notifier's read never waits; close-on-exec keeps the descriptor out of
    // child processes.
    stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without the eventfd no handler is installed, and the signals keep their default action.
    if (stopEvent < 0)
        return;
    auto* notifier = new QSocketNotifier(stopEvent, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        uint64_t count = 0;
        // Reading resets the counter to zero, so several signals before the read cause one quit,
        // and the notifier stops firing.
        [[maybe_unused]] const ssize_t read = ::read(stopEvent, &count, sizeof count);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls the signal interrupted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // Installed last, once the eventfd and its notifier are ready.
    for (const int stop : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(stop, &action, nullptr);
}

void resumeOnQuit()
{
    PausedUnits::ofThisProgram().resumeAll();
}

void offerToResumeFrozen()
{
    // The real filesystem root and the current user.
    offerToResumeFrozen(QStringLiteral("/"), ::getuid());
}

void offerToResumeFrozen(const QString& root, uid_t uid)
{
    const QStringList ids = ApplicationPause::pausedIds(root, uid);
    // Nothing frozen, no notice.
    if (ids.isEmpty())
        return;
    const QString title = QCoreApplication::translate("PauseTexts", "Paused applications");
    const QString body = QCoreApplication::translate("PauseTexts", "These applications are paused, by Kestro or by "
                                                                   "you, and stay stopped until resumed: %1.")
                             .arg(ids.join(QStringLiteral(", ")));
    // A key followed by its label; the key "resume" is the one the callback below matches.
    const QStringList actions{QStringLiteral("resume"), QCoreApplication::translate("PauseTexts", "Resume")};
    platform::desktopNotifier().showWithActions(
        title, body, actions,
        [root, uid, ids](const QString& key) {
            // The lambdas keep copies of root, uid and ids, because they run after this function
            // has returned; any other key leaves the applications paused.
            if (key == QLatin1String("resume"))
                resumeAll(root, uid, ids);
        },
        [root, uid, ids, title, body] {
            // The notifier's second callback: the same notice as a tray message, where a click
            // resumes them.
            modSystray::ShowTrayMessage(title,
                                        body + QLatin1Char(' ')
                                            + QCoreApplication::translate("PauseTexts", "Click here to resume them."),
                                        [root, uid, ids] { resumeAll(root, uid, ids); });
        });
}

QStringList warningAction(const QString& appId)
{
    // No id means the warning gets no action.
    if (appId.isEmpty())
        return {};
    const ApplicationPause application(appId);
    // Where pausing is impossible or already done, no action is offered.
    if (!application.possible() || application.paused())
        return {};
    // The same key-then-label shape as the resume action.
    return {QStringLiteral("pause"), QCoreApplication::translate("PauseTexts", "Pause")};
}

void pauseFromWarning(const QString& appId)
{
    const ApplicationPause application(appId);
    QString reason = application.whyNot();
    // An empty whyNot means pausing is possible.
    if (reason.isEmpty()) {
        const int error = application.pause();
        // Success is silent; only a refusal is reported.
        if (error == 0)
            return;
        reason = QCoreApplication::translate("PauseTexts", "the system refused it (%1).")
                     .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    const QString title = QCoreApplication::translate("PauseTexts", "%1 cannot be paused").arg(appId);
    // The second callback shows the same title and reason as a tray message.
    platform::desktopNotifier().show(title, reason, [title, reason] { modSystray::ShowTrayMessage(title, reason); });
}

} // namespace PausedApplications

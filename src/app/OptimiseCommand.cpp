/*
 * Carries out the windowless command-line actions: the optimisation pass with its reclaim stage,
 * the reclaim of one application's units, and pausing or resuming one application. Each action
 * prints its outcome to a QTextStream through the terminal-escaping helpers, then flushes the
 * stream and turns the outcome into an exit code. run and runApplication share reportText and
 * exitCode, so both print and exit alike. The texts are marked with QT_TRANSLATE_NOOP and looked
 * up under OptimiseCommand, or translated under the PauseTexts context.
 */
#include "OptimiseCommand.h"

#include "core/language/Language.h"
#include "core/language/ReclaimReportText.h"

#include "core/applications/ApplicationPause.h"
#include "core/applications/ApplicationReclaim.h"
#include "platform/os/EscapedText.h"

#include <QCoreApplication>
#include <cstring>

namespace OptimiseCommand {

namespace {
QString say(const char* source)
{
    // Looks source up under the OptimiseCommand context; callers wrap their literals in
    // QT_TRANSLATE_NOOP so the translation tools find them.
    return Language::text("OptimiseCommand", source);
}
} // namespace

int exitCode(const platform::ReclaimReport& report)
{
    // Exit 0 only when the report shows memory reclaimed; any other report gives 1.
    return ReclaimReportText::reclaimedSomething(report) ? kReclaimed : kNothingFreed;
}

int run(const std::function<void()>& pass, const std::function<platform::ReclaimReport()>& stage, bool verbose,
        QTextStream& out)
{
    // The stage starts only once the pass has returned.
    pass();
    const platform::ReclaimReport report = stage();
    out << reportText(report, verbose);
    // Flushed before returning, so the text is out before the caller exits with the code.
    out.flush();
    return exitCode(report);
}

QString reportText(const platform::ReclaimReport& report, bool verbose)
{
    // The summary gets a trailing line break added, while the details are passed as they come; the
    // whole text is then escaped.
    return platform::escapedLines(verbose ? ReclaimReportText::details(report)
                                          : ReclaimReportText::summary(report) + QLatin1Char('\n'));
}

QString notRunning(const QString& appId)
{
    // The id is put in before escaping, so it is escaped along with the rest of the line.
    return platform::escapedLine(
               say(QT_TRANSLATE_NOOP("OptimiseCommand",
                                     "No running application has the id %1. 'kestro --top' lists the running "
                                     "applications and their ids."))
                   .arg(appId))
           + QLatin1Char('\n');
}

int runApplication(const ApplicationReclaim& application, const QString& appId,
                   const std::function<QStringList()>& listedIds, bool verbose, QTextStream& out)
{
    if (!application.found()) {
        // listedIds is called only when the application was not found.
        const bool listed = listedIds().contains(appId);
        // Unlisted ids get the not-running line, and listed ids with no unavailability reason get
        // the no-unit line. A listed application with a reason falls through to run() and prints
        // its report.
        if (!listed || application.unavailable() == platform::ReclaimUnavailable::None) {
            out << (listed ? platform::escapedLine(
                                 say(QT_TRANSLATE_NOOP("OptimiseCommand",
                                                       "The application %1 does not run as a unit of its own: "
                                                       "its memory cannot be freed alone."))
                                     .arg(appId))
                                 + QLatin1Char('\n')
                           : notRunning(appId));
            out.flush();
            return kNothingFreed;
        }
    }
    // Also reached whenever found() is true.
    const platform::ReclaimReport report = application.run();
    out << reportText(report, verbose);
    out.flush();
    return exitCode(report);
}

int runPause(const ApplicationPause& application, const QString& appId, bool pause, QTextStream& out,
             QTextStream& errorOut)
{
    // Each refusal prints one line on errorOut, beginning with "kestro:", and returns
    // kPauseRefused.
    const auto refuse = [&](const QString& reason) {
        errorOut << platform::escapedLine(
            (pause ? QCoreApplication::translate("PauseTexts", "kestro: %1 cannot be paused: %2")
                   : QCoreApplication::translate("PauseTexts", "kestro: %1 cannot be resumed: %2"))
                .arg(appId, reason))
                 << '\n';
        errorOut.flush();
        return kPauseRefused;
    };
    // whyNot supplies the reason shown when pausing is not possible.
    if (!application.possible())
        return refuse(application.whyNot());
    // Read before pausing, so the message can tell "was paused already" from a fresh pause.
    const bool wasPaused = application.paused();
    // A nonzero result is an errno value, turned into words by strerror; zero means the call
    // succeeded.
    if (const int error = pause ? application.pause() : application.resume())
        return refuse(QCoreApplication::translate("PauseTexts", "the system refused it (%1).")
                          .arg(QString::fromLocal8Bit(std::strerror(error))));
    QString done;
    // Resuming has one message, whether or not the application was paused.
    if (pause)
        done = wasPaused ? QCoreApplication::translate("PauseTexts", "%1 was paused already.")
                         : QCoreApplication::translate("PauseTexts", "Paused %1: its processes stay where they are, "
                                                                     "stopped, until 'kestro --resume %1'.");
    else
        done = QCoreApplication::translate("PauseTexts", "Resumed %1.");
    out << platform::escapedLine(done.arg(appId)) << '\n';
    out.flush();
    return kPauseDone;
}

} // namespace OptimiseCommand

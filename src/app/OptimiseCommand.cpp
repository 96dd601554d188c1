#include "OptimiseCommand.h"

#include "core/language/Language.h"
#include "core/language/ReclaimReportText.h"

#include "core/applications/ApplicationReclaim.h"
#include "platform/os/EscapedText.h"

namespace OptimiseCommand {

namespace {
QString say(const char* source)
{
    return Language::text("OptimiseCommand", source);
}
} // namespace

int exitCode(const platform::ReclaimReport& report)
{
    return ReclaimReportText::reclaimedSomething(report) ? kReclaimed : kNothingFreed;
}

int run(const std::function<void()>& pass, const std::function<platform::ReclaimReport()>& stage, bool verbose,
        QTextStream& out)
{
    pass();
    const platform::ReclaimReport report = stage();
    out << reportText(report, verbose);
    out.flush();
    return exitCode(report);
}

QString reportText(const platform::ReclaimReport& report, bool verbose)
{
    return platform::escapedLines(verbose ? ReclaimReportText::details(report)
                                          : ReclaimReportText::summary(report) + QLatin1Char('\n'));
}

QString notRunning(const QString& appId)
{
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
        const bool listed = listedIds().contains(appId);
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
    const platform::ReclaimReport report = application.run();
    out << reportText(report, verbose);
    out.flush();
    return exitCode(report);
}

} // namespace OptimiseCommand

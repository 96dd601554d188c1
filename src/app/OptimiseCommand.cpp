#include "OptimiseCommand.h"

#include "ReclaimReportText.h"

namespace OptimiseCommand {

int exitCode(const platform::ReclaimReport& report)
{
    return ReclaimReportText::reclaimedSomething(report) ? kReclaimed : kNothingFreed;
}

int run(const std::function<void()>& pass, const std::function<platform::ReclaimReport()>& stage, bool english,
        bool verbose, QTextStream& out)
{
    pass();
    const platform::ReclaimReport report = stage();
    out << (verbose ? ReclaimReportText::details(report, english)
                    : ReclaimReportText::summary(report, english) + QLatin1Char('\n'));
    out.flush();
    return exitCode(report);
}

} // namespace OptimiseCommand

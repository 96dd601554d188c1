#pragma once

#include "platform/os/Reclaimer.h"

#include <QStringList>
#include <QTextStream>
#include <functional>

class ApplicationPause;
class ApplicationReclaim;

// kestro --optimise: the optimisation's pass and the reclaim stage with no window and
// no display, the report printed as text.
namespace OptimiseCommand {

// Exit codes: the stage reclaimed memory it measured; it could not run or freed nothing.
constexpr int kReclaimed = 0;
constexpr int kNothingFreed = 1;

int exitCode(const platform::ReclaimReport& report);

// Runs pass, then stage, prints the report to out and returns the exit code. The
// report says in plain words what was freed, or why nothing was; verbose adds the
// technical detail.
int run(const std::function<void()>& pass, const std::function<platform::ReclaimReport()>& stage, bool verbose,
        QTextStream& out);

// The report as printed: the summary's one line, or with verbose the technical
// detail too; escaped for a terminal.
QString reportText(const platform::ReclaimReport& report, bool verbose);

// kestro --optimise --app APP_ID: the reclaim of that application's units alone.
// Where it has none, says so in one line and returns kNothingFreed: that no running
// application has that id (listedIds(): the ids kestro --top lists), or that it runs
// with no unit of its own. Otherwise prints the report as run() does.
int runApplication(const ApplicationReclaim& application, const QString& appId,
                   const std::function<QStringList()>& listedIds, bool verbose, QTextStream& out);

// kestro --pause APP_ID and --resume APP_ID: the application's units frozen (or
// thawed) through cgroup.freeze. Prints one line and returns 0 when done (or when it
// already was so), 1 when refused, with the reason on errorOut. Never kills, never signals.
constexpr int kPauseDone = 0;
constexpr int kPauseRefused = 1;
int runPause(const ApplicationPause& application, const QString& appId, bool pause, QTextStream& out,
             QTextStream& errorOut);

} // namespace OptimiseCommand

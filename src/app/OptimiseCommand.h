#pragma once

#include "platform/os/Reclaimer.h"

#include <QTextStream>
#include <functional>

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
int run(const std::function<void()>& pass, const std::function<platform::ReclaimReport()>& stage, bool english,
        bool verbose, QTextStream& out);

} // namespace OptimiseCommand

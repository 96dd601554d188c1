#pragma once

#include "platform/os/Reclaimer.h"

#include <QString>

// What the reclaim stage tells the user, in Spanish or English. Every figure is in
// the window's megabytes (1044032 bytes), so the report and the window agree. The
// title and the summary speak plain words; the details add the technical account.
namespace ReclaimReportText {

// Whole megabytes of a byte count, halves going up.
qint64 megabytes(uint64_t bytes);

// The stage counts as done when it ran and the cgroups it touched went down by at
// least one whole megabyte; anything else is "nothing freed", never success.
bool reclaimedSomething(const platform::ReclaimReport& report);

// What happened, as a notification's title: "Freed 40 MB", or "Nothing could be freed".
QString title(const platform::ReclaimReport& report, bool english);

// One line in plain words: "Freed 40 MB (free 300 → 340 MB, available 900 → 905 MB)",
// or "Nothing could be freed: ", why in words a user understands, and the memory
// figures as they stand.
QString summary(const platform::ReclaimReport& report, bool english);

// The summary, then the technical reason where the stage could not run, the
// before-and-after figures, each touched cgroup, why the stage stopped, its time and
// the memory pressure it saw: the command line's report with --verbose.
QString details(const platform::ReclaimReport& report, bool english);

} // namespace ReclaimReportText

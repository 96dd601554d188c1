#pragma once

#include "platform/os/Reclaimer.h"

#include <QString>
#include <functional>

// What the reclaim stage tells the user, in Spanish or English. Every figure is in
// the main window's megabytes (1044032 bytes) unless the caller gives its own way
// of writing sizes (the details window writes its table's), so the report and the
// window that shows it agree. The title, the body and the summary speak plain words;
// the details add the technical account.
namespace ReclaimReportText {

// Whole megabytes of a byte count, halves going up.
qint64 megabytes(uint64_t bytes);

// How a size is written in a report ("1,2 GB"); none for the main window's way, its
// megabytes of 1044032 bytes ("40 MB", and "300 → 340 MB" for a change).
using SizeText = std::function<QString(uint64_t bytes)>;

// The stage counts as done when it ran and the cgroups it touched went down by at
// least one whole megabyte; anything else is "nothing freed", never success.
bool reclaimedSomething(const platform::ReclaimReport& report);

// What happened, as a notification's title: "Freed 40 MB", or "Nothing could be freed".
QString title(const platform::ReclaimReport& report, const SizeText& size = {});

// What goes under the title (a notification's body), without repeating it: the memory
// figures before and after, or why nothing was freed and the figures as they stand.
QString body(const platform::ReclaimReport& report, const SizeText& size = {});

// One line in plain words: "Freed 40 MB (free 300 → 340 MB, available 900 → 905 MB)",
// or "Nothing could be freed: ", why in words a user understands, and the memory
// figures as they stand.
QString summary(const platform::ReclaimReport& report, const SizeText& size = {});

// The summary, then the technical reason where the stage could not run, the
// before-and-after figures, each touched cgroup, why the stage stopped, its time and
// the memory pressure it saw: the command line's report with --verbose.
QString details(const platform::ReclaimReport& report, const SizeText& size = {});

} // namespace ReclaimReportText

#pragma once

#include "platform/os/Reclaimer.h"

#include <QString>
#include <cstdint>
#include <optional>

// When the optimisation runs on its own: every so many minutes, as the settings
// window's minutes field says, and when memory in use reaches a chosen percentage.
namespace AutoOptimisation {

// The minutes field as a number of minutes, or nothing when it switches automatic
// runs off: "0", empty, negative or not a number.
std::optional<double> minutesInterval(const QString& text);

// True when the minute count has reached or passed the field's value. Comparing as
// numbers (not as texts) means a field set below a count already passed still gives
// a run at the next tick instead of never again.
bool minuteRunDue(int64_t minuteCount, const QString& minutesText);

} // namespace AutoOptimisation

// Decides at each display refresh whether memory in use has reached the chosen
// percentage. Such runs come at most once every kMinimumGapMs, so memory that stays
// high does not keep the machine busy with one run after another.
class UsageThresholdTrigger {
public:
    static constexpr int32_t kMinimumGapMs = 10 * 60 * 1000;

    // True when a run is due now; the run is then counted as made. A threshold of 0
    // is off.
    bool due(int usedPercent, int threshold);

private:
    bool hasRun_ = false;
    int32_t lastRun_ = 0;
};

// Which finished optimisations are told to the user. A run the user asked for (the
// button, the tray menu, the desktop's action) always says what it did. A run the
// program started on its own says so only when it freed memory; when this system
// cannot free any for a reason that lasts (no memory controller to ask, no
// memory.reclaim), that is told once per session, not at every run.
class ReclaimNotices {
public:
    enum class Run { Manual, Automatic };

    // Whether to tell the user of this run's report; a lasting reason told now
    // counts as told for the rest of the session.
    bool shouldTell(Run run, const platform::ReclaimReport& report);

private:
    bool lastingReasonTold_ = false;
};

#pragma once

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

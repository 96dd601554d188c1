/*
 * isLow judges one sample by either rule. observe keeps state from call to call: since when memory
 * has been low, and when and at what pressure it last warned, so samples must reach it in time
 * order. describeWarning picks the applications a warning names.
 */
#include "core/watching/LowMemoryWatch.h"

bool LowMemoryWatch::isLow(const WatchSample& sample)
{
    if (sample.pressureSome && *sample.pressureSome >= kPressureLimit)
        return true;
    // Multiplied rather than divided: a total of 1000 with 49 available gives 4900 < 5000, which
    // is low. A total of 0 is never low by this rule.
    return sample.total > 0 && sample.available * 100 < sample.total * kAvailablePercent;
}

LowMemoryWatch::Verdict LowMemoryWatch::observe(const WatchSample& sample)
{
    // A clock that went back (a suspend, a changed time) starts the count again.
    if (!isLow(sample) || (lowSince_ && sample.time < *lowSince_)) {
        lowSince_.reset();
        lasting_ = false;
        if (!isLow(sample))
            return Verdict::Normal;
    }
    if (!lowSince_)
        lowSince_ = sample.time;
    // Low since 100: still Building at 109, lasting from 110.
    if (sample.time - *lowSince_ < kLastingSeconds)
        return Verdict::Building;
    lasting_ = true;

    const double pressure = sample.pressureSome.value_or(0);
    const bool quiet = lastWarning_ && sample.time >= *lastWarning_ && sample.time - *lastWarning_ < kQuietSeconds;
    // Pressure 12 at the last warning and 24 now gives a warning even inside the quiet time.
    const bool doubled = pressureAtWarning_ > 0 && pressure >= 2 * pressureAtWarning_;
    if (quiet && !doubled)
        return Verdict::Lasting;
    lastWarning_ = sample.time;
    pressureAtWarning_ = pressure;
    return Verdict::Warn;
}

LowMemoryWarning describeWarning(const WatchSample& sample, const std::vector<ApplicationGrowth>& applications,
                                 int64_t spanSeconds)
{
    LowMemoryWarning warning;
    warning.sample = sample;
    warning.spanSeconds = spanSeconds;
    for (const ApplicationGrowth& application : applications) {
        // On equal growth or memory, the earlier application in the list is kept.
        if (application.growth() > 0 && (!warning.grewMost || application.growth() > warning.grewMost->growth()))
            warning.grewMost = application;
        if (!warning.largest || application.memory > warning.largest->memory)
            warning.largest = application;
    }
    return warning;
}

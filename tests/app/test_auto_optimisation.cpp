#include <app/AutoOptimisation.h>

#include <support/ManualClock.h>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kMinute = 60 * 1000;

// Each step sets the clock and the memory in use, and says whether a run is due.
struct Step {
    int32_t at;
    int usedPercent;
    bool due;
};

void expectSteps(int threshold, int32_t start, std::initializer_list<Step> steps)
{
    ManualClock clock(start);
    UsageThresholdTrigger trigger;
    for (const Step& step : steps) {
        clock.now = step.at;
        EXPECT_EQ(trigger.due(step.usedPercent, threshold), step.due)
            << "threshold " << threshold << " at " << step.at << " ms, " << step.usedPercent << "% in use";
    }
}

TEST(UsageThresholdTrigger, RunsWhenUseReachesTheThresholdAndAtMostOnceEveryTenMinutes)
{
    // Reaching the threshold counts; below it nothing runs.
    expectSteps(80, 0, {{0, 79, false}, {1000, 80, true}});
    // The first run may come at once; the next only ten minutes after it.
    expectSteps(80, 0,
                {{5 * kMinute, 95, true},
                 {6 * kMinute, 95, false},
                 {15 * kMinute - 1, 99, false},
                 {15 * kMinute, 81, true},
                 {20 * kMinute, 90, false}});
    // Time below the threshold does not count as a run.
    expectSteps(90, 0, {{0, 50, false}, {kMinute, 60, false}, {2 * kMinute, 91, true}, {3 * kMinute, 92, false}});
    // Off: never, however full memory is.
    expectSteps(0, 0, {{0, 100, false}, {20 * kMinute, 100, false}});
}

TEST(UsageThresholdTrigger, TheTenMinutesHoldAcrossTheClockWrappingAround)
{
    const int32_t nearWrap = INT32_MAX - kMinute;
    expectSteps(60, nearWrap,
                {{nearWrap, 70, true},
                 {static_cast<int32_t>(static_cast<uint32_t>(nearWrap) + 5u * kMinute), 70, false},
                 {static_cast<int32_t>(static_cast<uint32_t>(nearWrap) + 10u * kMinute), 70, true}});
}

TEST(AutoOptimisation, TheMinutesFieldIsReadAsANumberOfMinutes)
{
    const struct {
        const char* text;
        std::optional<double> minutes;
    } cases[] = {
        {"5", 5},
        {"05", 5},
        {"1.5", 1.5},
        {"5.", 5},
        {"100", 100},
        {"1000", 1000},
        {"0", std::nullopt},
        {"0.0", std::nullopt},
        {"-5", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoOptimisation::minutesInterval(QString::fromLatin1(c.text)), c.minutes) << '"' << c.text << '"';
}

} // namespace

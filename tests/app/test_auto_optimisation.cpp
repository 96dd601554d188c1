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

namespace {

// A report of each kind the notices tell apart: memory freed; nothing, for a reason
// that lasts the session (the stage cannot run here); nothing, this time only.
platform::ReclaimReport reportThat(const char* outcome)
{
    constexpr uint64_t kDisplayMB = 1044032;
    platform::ReclaimReport report;
    const std::string kind = outcome;
    if (kind == "lasting") {
        report.unavailable = platform::ReclaimUnavailable::MemoryNotOnV2;
        return report;
    }
    platform::CgroupReclaim cgroup;
    cgroup.path = QStringLiteral("app.slice");
    cgroup.currentBefore = 100 * kDisplayMB;
    cgroup.currentAfter = kind == "freed" ? 60 * kDisplayMB : cgroup.currentBefore;
    report.cgroups = {cgroup};
    return report;
}

} // namespace

TEST(ReclaimNotices, ManualRunsAlwaysAnswerAutomaticOnesSpeakOnlyOfFreedMemoryOrOnceOfALastingReason)
{
    using Run = ReclaimNotices::Run;
    const struct {
        std::vector<std::pair<Run, const char*>> earlier; // runs told or not before
        Run run;
        const char* outcome;
        bool told;
    } cases[] = {
        // Freed memory is always told, the first time and every time after.
        {{}, Run::Manual, "freed", true},
        {{{Run::Manual, "freed"}}, Run::Manual, "freed", true},
        {{}, Run::Automatic, "freed", true},
        {{{Run::Automatic, "freed"}}, Run::Automatic, "freed", true},
        // A lasting reason: automatic runs say it once per session...
        {{}, Run::Automatic, "lasting", true},
        {{{Run::Automatic, "lasting"}}, Run::Automatic, "lasting", false},
        {{{Run::Automatic, "lasting"}, {Run::Automatic, "freed"}}, Run::Automatic, "lasting", false},
        // ...and not at all once the user has heard it from a run of their own,
        {{{Run::Manual, "lasting"}}, Run::Automatic, "lasting", false},
        // while the user's own runs always answer.
        {{}, Run::Manual, "lasting", true},
        {{{Run::Automatic, "lasting"}}, Run::Manual, "lasting", true},
        {{{Run::Manual, "lasting"}}, Run::Manual, "lasting", true},
        // Nothing freed this time: an automatic run stays silent, a manual one answers.
        {{}, Run::Automatic, "transient", false},
        {{{Run::Automatic, "transient"}}, Run::Automatic, "transient", false},
        {{}, Run::Manual, "transient", true},
        {{{Run::Manual, "transient"}}, Run::Manual, "transient", true},
        // A transient "nothing" does not use up the one telling of a lasting reason.
        {{{Run::Automatic, "transient"}}, Run::Automatic, "lasting", true},
    };
    for (const auto& c : cases) {
        ReclaimNotices notices;
        for (const auto& [run, outcome] : c.earlier)
            notices.shouldTell(run, reportThat(outcome));
        EXPECT_EQ(notices.shouldTell(c.run, reportThat(c.outcome)), c.told)
            << (c.run == Run::Manual ? "manual" : "automatic") << " run, " << c.outcome << ", after "
            << c.earlier.size() << " runs";
    }
}

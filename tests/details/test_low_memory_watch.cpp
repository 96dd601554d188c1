/*
 * Checks the low-memory warning chain. LowMemoryWatch decides from each second's sample whether
 * memory is low and whether to warn, describeWarning picks the applications to name, and
 * WatchTexts words the warning in English or Spanish. LowMemoryMonitor ties these together and
 * asks for application snapshots only while memory runs short. The tables feed samples with
 * explicit seconds, so the ten-second hold, the ten-minute quiet time and the doubling rule can
 * each be traced step by step. The monitor tests also cover applications that arrive some time
 * after the ask and rows that arrive unasked.
 */
#include "support/InLanguage.h"
#include <core/watching/LowMemoryMonitor.h>
#include <core/watching/LowMemoryWatch.h>
#include <core/language/WatchTexts.h>

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kMiB = 1ull << 20;
using Verdict = LowMemoryWatch::Verdict;
// Used only by the helper below: any negative value leaves the sample's pressure unset.
constexpr double kNoPressure = -1;

// pressure < 0: the kernel gives none. available in per cent of 10 GiB.
WatchSample sample(int64_t time, double pressure, double availablePercent)
{
    WatchSample s;
    s.time = time;
    // Without this assignment pressureSome keeps its default, which the watch treats as no
    // pressure figure.
    if (pressure >= 0)
        s.pressureSome = pressure;
    s.total = 10 * kGiB;
    // Available as a share of 10 GiB: 3 % gives 322,122,547 bytes, about 307 MB, the figure the
    // warning texts show.
    s.available = static_cast<uint64_t>(double(s.total) * availablePercent / 100.0);
    return s;
}

struct Step {
    int64_t time;
    double pressure;
    double availablePercent;
    Verdict expected;
};

void runTable(const char* name, const std::vector<Step>& steps)
{
    // Each table gets a fresh watch, so no earlier table's warning or quiet time carries over.
    LowMemoryWatch watch;
    for (const Step& step : steps) {
        const Verdict verdict = watch.observe(sample(step.time, step.pressure, step.availablePercent));
        // Compared as int so that a mismatch prints numbers.
        EXPECT_EQ(int(verdict), int(step.expected)) << name << ", at t=" << step.time;
        // conditionLasts must be true for Warn and Lasting and false for Building and Normal.
        EXPECT_EQ(watch.conditionLasts(), step.expected == Verdict::Warn || step.expected == Verdict::Lasting)
            << name << ", at t=" << step.time;
    }
}

TEST(LowMemoryWatch, ThresholdsOfEachRule)
{
    struct Case {
        double pressure;
        double availablePercent;
        bool low;
    } cases[] = {
        {9.99, 50, false}, {10.0, 50, true},         {35, 50, true},          {0, 5.0, false},
        {0, 4.99, true},   {kNoPressure, 4.9, true}, {kNoPressure, 5, false},
    };
    // Pressure of 10 % or more is low, and so is less than 5 % available; with no pressure figure
    // only the available share decides.
    for (const Case& c : cases)
        EXPECT_EQ(LowMemoryWatch::isLow(sample(0, c.pressure, c.availablePercent)), c.low)
            << c.pressure << " % pressure, " << c.availablePercent << " % available";
}

TEST(LowMemoryWatch, WarnsOnceTheConditionHasHeldTenSeconds)
{
    // Traces: the condition starts at 100 and warns at 110, and changing values above the
    // threshold do not restart it; the dip at 10 restarts the count at 11, so the warning comes at
    // 21; when the rules hand over at 5 the start stays at 0, so the warning comes at 10; after
    // the clock goes back to 50 the count starts there and warns at 60.
    runTable("pressure", {{100, 12, 50, Verdict::Building},
                          {105, 12, 50, Verdict::Building},
                          {109, 15, 50, Verdict::Building},
                          {110, 11, 50, Verdict::Warn},
                          {111, 11, 50, Verdict::Lasting},
                          {112, 2, 50, Verdict::Normal}});
    // A dip below the threshold starts the ten seconds again.
    runTable("interrupted", {{0, 20, 50, Verdict::Building},
                             {9, 20, 50, Verdict::Building},
                             {10, 9, 50, Verdict::Normal},
                             {11, 20, 50, Verdict::Building},
                             {20, 20, 50, Verdict::Building},
                             {21, 20, 50, Verdict::Warn}});
    // Either rule keeps the condition going while the other one starts or ends.
    runTable("rules hand over",
             {{0, 20, 50, Verdict::Building}, {5, 3, 4, Verdict::Building}, {10, 3, 4, Verdict::Warn}});
    // Without pressure information MemAvailable alone decides.
    runTable("no pressure", {{0, kNoPressure, 4, Verdict::Building},
                             {10, kNoPressure, 4, Verdict::Warn},
                             {11, kNoPressure, 6, Verdict::Normal}});
    // A clock that goes back counts the ten seconds again.
    runTable("clock back", {{100, 20, 50, Verdict::Building},
                            {50, 20, 50, Verdict::Building},
                            {59, 20, 50, Verdict::Building},
                            {60, 20, 50, Verdict::Warn}});
}

TEST(LowMemoryWatch, QuietForTenMinutesUnlessThePressureDoubles)
{
    // The quiet time counts from the last warning, across the Normal at 100: the condition back at
    // 200 has held ten seconds at 210 but stays Lasting until 610, 600 s after the warning at 10.
    runTable("quiet time", {{0, 12, 50, Verdict::Building},
                            {10, 12, 50, Verdict::Warn},
                            {100, 1, 50, Verdict::Normal},
                            {200, 12, 50, Verdict::Building},
                            {210, 12, 50, Verdict::Lasting},
                            {609, 12, 50, Verdict::Lasting},
                            {610, 12, 50, Verdict::Warn},
                            {611, 12, 50, Verdict::Lasting}});
    // The limit is twice the pressure of the last warning: 23.9 is below 2 × 12 and stays Lasting,
    // while 24 warns; after that the base is 24, so 30 stays Lasting and 48 warns.
    runTable("doubling", {{0, 12, 50, Verdict::Building},
                          {10, 12, 50, Verdict::Warn},
                          {20, 23.9, 50, Verdict::Lasting},
                          {21, 24, 50, Verdict::Warn},
                          {22, 30, 50, Verdict::Lasting},
                          {23, 48, 50, Verdict::Warn}});
    // A warning given with no pressure (MemAvailable alone) has nothing to double.
    runTable("nothing to double", {{0, 0, 3, Verdict::Building},
                                   {10, 0, 3, Verdict::Warn},
                                   {11, 9, 3, Verdict::Lasting},
                                   {12, kNoPressure, 3, Verdict::Lasting}});
}

ApplicationUsage row(const QString& id, uint64_t memory,
                     ApplicationUsage::Kind kind = ApplicationUsage::Kind::Application)
{
    ApplicationUsage usage;
    usage.kind = kind;
    usage.id = id;
    // Only one id gets a display name; every other row keeps an empty name.
    usage.name = id == QLatin1String("firefox") ? QStringLiteral("Firefox") : QString();
    usage.memory = memory;
    return usage;
}

TEST(LowMemoryWarning, NamesWhatGrewMostAndTheLargest)
{
    // Read as memory now and earlier, as the expected growth shows: the second entry grew 2150 MiB
    // (2200 − 50), shown as 2.1 GB; "new" grew 500 MiB; "editor" did not grow; "unknown" has no
    // earlier figure to grow from.
    const std::vector<ApplicationGrowth> apps{
        {QStringLiteral("editor"), QStringLiteral("Editor"), 3 * kGiB, 3 * kGiB},
        {QStringLiteral("firefox"), QStringLiteral("Firefox"), 2200 * kMiB, 50 * kMiB},
        {QStringLiteral("new"), QStringLiteral("New"), 500 * kMiB, 0},
        {QStringLiteral("unknown"), QStringLiteral("Unknown"), 2900 * kMiB, std::nullopt},
    };
    // The largest is picked by memory now: editor's 3 GiB (3072 MiB) beats unknown's 2900 MiB; the
    // 600 s span is written as 10 minutes.
    const LowMemoryWarning warning = describeWarning(sample(0, 23, 3), apps, 600);
    ASSERT_TRUE(warning.grewMost && warning.largest);
    EXPECT_EQ(warning.grewMost->id, QStringLiteral("firefox"));
    EXPECT_EQ(warning.largest->id, QStringLiteral("editor"));
    // The expected texts show that inLanguage gives English when its first argument is true and
    // Spanish when it is false; the Spanish text uses a decimal comma.
    EXPECT_EQ(inLanguage(false, [&] { return WatchTexts::headline(warning); }),
              QStringLiteral("Memoria baja: Firefox ha crecido 2,1 GB en 10 minutos"));
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::headline(warning); }),
              QStringLiteral("Low memory: Firefox grew by 2.1 GB in 10 minutes"));
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::body(warning); }),
              QStringLiteral("Memory pressure 23 %, 307 MB available of 10.0 GB. Largest: Editor (3.0 GB)."));
    EXPECT_EQ(inLanguage(false, [&] { return WatchTexts::body(warning); }),
              QStringLiteral("Presión de memoria 23 %, 307 MB disponibles de 10,0 GB. La mayor: Editor (3,0 GB)."));

    // Nothing grew (or no history yet): the headline gives the memory left.
    const LowMemoryWarning flat = describeWarning(sample(0, kNoPressure, 3), {apps[0]}, 0);
    // Editor did not grow, so no application is named as the one that grew most; the headline
    // falls back to the memory available, and with no pressure the body leaves the pressure out.
    EXPECT_FALSE(flat.grewMost);
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::headline(flat); }),
              QStringLiteral("Low memory: 307 MB available"));
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::body(flat); }),
              QStringLiteral("307 MB available of 10.0 GB. Largest: Editor (3.0 GB)."));
    // An empty application list leaves no largest.
    EXPECT_FALSE(describeWarning(sample(0, 20, 50), {}, 0).largest);
}

TEST(LowMemoryMonitor, ReadsApplicationsOnlyWhileMemoryIsShortAndComparesWithTheOldestSnapshot)
{
    // Counts each answer the adapter gives to the monitor's ask.
    int reads = 0;
    uint64_t firefox = 100 * kMiB;
    LowMemoryMonitor watching;
    // The applications are read whenever the monitor asks, and come back at once.
    const auto readApplications = [&] {
        ++reads;
        return std::vector<ApplicationUsage>{row(QStringLiteral("firefox"), firefox),
                                             row(QStringLiteral("system"), 9 * kGiB, ApplicationUsage::Kind::System),
                                             row(QStringLiteral("editor"), 1 * kGiB)};
    };
    // The adapter answers at once: whenever observe returns anything but Need::Nothing, it reads
    // the applications and hands them to applicationsRead, whose result is the warning, if there
    // is one.
    struct {
        LowMemoryMonitor& monitor;
        decltype(readApplications)& read;
        std::optional<LowMemoryWarning> observe(const WatchSample& sample)
        {
            if (monitor.observe(sample) == LowMemoryMonitor::Need::Nothing)
                return std::nullopt;
            return monitor.applicationsRead(read());
        }
        bool conditionLasts() const { return monitor.conditionLasts(); }
    } monitor{watching, readApplications};
    for (int64_t t = 0; t < 30; ++t)
        EXPECT_FALSE(monitor.observe(sample(t, 0, 50)));
    EXPECT_EQ(reads, 0) << "plenty of memory: no application is read";

    // Getting short: one snapshot a minute.
    for (int64_t t = 30; t < 300; ++t) {
        // Grows before each observe, so the snapshot at t = 30 already sees 108 MiB.
        firefox += 8 * kMiB;
        EXPECT_FALSE(monitor.observe(sample(t, 0, 15)));
    }
    // 15 % available is short enough for snapshots but not low enough to warn: reads at 30, 90,
    // 150, 210 and 270, five in 270 s.
    EXPECT_EQ(reads, 5);
    std::optional<LowMemoryWarning> warning;
    // At 4 % available the condition starts at 300 and warns at 310.
    for (int64_t t = 300; t <= 310 && !warning; ++t)
        warning = monitor.observe(sample(t, 0, 4));
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->sample.time, 310);
    // The span runs from the oldest kept snapshot, at t = 30, to the warning at 310.
    EXPECT_EQ(warning->spanSeconds, 280);
    ASSERT_TRUE(warning->grewMost);
    EXPECT_EQ(warning->grewMost->name, QStringLiteral("Firefox"));
    // The last growth happened at t = 299, so the figure is now 100 + 270 × 8 MiB against 108 MiB
    // at t = 30: 269 × 8 = 2152 MiB, shown as 2.1 GB.
    EXPECT_EQ(warning->grewMost->growth(), 269 * 8 * kMiB); // since the snapshot at t=30
    ASSERT_TRUE(warning->largest);
    // The system row's 9 GiB is left out; 2268 MiB beats editor's 1 GiB.
    EXPECT_EQ(warning->largest->id, QStringLiteral("firefox")) << "the system row is no application";
    EXPECT_EQ(warning->largest->name, QStringLiteral("Firefox"));
    EXPECT_TRUE(monitor.conditionLasts());
    // A span of 280 s is shown as 5 minutes.
    EXPECT_EQ(inLanguage(true, [&] { return WatchTexts::headline(*warning); }),
              QStringLiteral("Low memory: Firefox grew by 2.1 GB in 5 minutes"));

    // Snapshots older than ten minutes are dropped: the span never passes ten minutes.
    std::vector<LowMemoryWarning> later;
    for (int64_t t = 311; t < 1500; ++t)
        if (auto next = monitor.observe(sample(t, 0, 4)))
            later.push_back(*next);
    // Memory stays low the whole time, so the quiet time allows one more warning at 310 + 600 =
    // 910; the next would be due at 1510, after the loop ends.
    ASSERT_EQ(later.size(), 1u) << "ten minutes after the first";
    EXPECT_EQ(later[0].sample.time, 910);
    // Snapshots older than the quiet time are dropped, so the span stays within one snapshot
    // interval of ten minutes.
    EXPECT_GE(later[0].spanSeconds, LowMemoryWatch::kQuietSeconds - LowMemoryMonitor::kSnapshotSeconds);
    EXPECT_LE(later[0].spanSeconds, LowMemoryWatch::kQuietSeconds);
}

// The applications come some time after the ask: meanwhile no second snapshot is
// asked for, a warning due takes the snapshot's place, and what comes belongs to the
// ask (the warning's sample and span are those of its second, not of the arrival).
TEST(LowMemoryMonitor, AsksOnceWhileTheApplicationsAreAwaitedAndWarnsWhenTheyCome)
{
    using Need = LowMemoryMonitor::Need;
    LowMemoryMonitor monitor;
    const std::vector<ApplicationUsage> before{row(QStringLiteral("firefox"), 100 * kMiB)};
    const std::vector<ApplicationUsage> after{row(QStringLiteral("firefox"), 900 * kMiB)};
    // The first short sample asks for a snapshot and marks the applications as awaited.
    EXPECT_EQ(monitor.observe(sample(0, 0, 15)), Need::Snapshot);
    EXPECT_TRUE(monitor.awaitingApplications());
    // While the applications are awaited no second snapshot is asked for, even after t = 60, when
    // one would be due.
    for (int64_t t = 1; t < 90; ++t)
        EXPECT_EQ(monitor.observe(sample(t, 0, 15)), Need::Nothing) << "awaited since t=0; t=" << t;
    // Answering a snapshot yields no warning and ends the wait.
    EXPECT_FALSE(monitor.applicationsRead(before));
    EXPECT_FALSE(monitor.awaitingApplications());
    // These rows are ignored here; later they answer the warning.
    EXPECT_FALSE(monitor.applicationsRead(after)) << "rows nobody asked for change nothing";

    // The next snapshot falls due 60 s after the ask at t = 0, so the first sample after the
    // answer asks again.
    EXPECT_EQ(monitor.observe(sample(90, 0, 15)), Need::Snapshot) << "the snapshot asked at t=0 was kept as of t=0";
    EXPECT_FALSE(monitor.applicationsRead(before));
    EXPECT_EQ(monitor.observe(sample(149, 0, 15)), Need::Nothing);
    // 150 is 60 s after the snapshot at 90; this ask is left unanswered.
    EXPECT_EQ(monitor.observe(sample(150, 0, 15)), Need::Snapshot);
    Need need = Need::Nothing;
    int64_t t = 151;
    // Memory goes low at 151 and the warning falls due at 161; the loop leaves t at 162.
    for (; need != Need::Warning && t < 200; ++t)
        need = monitor.observe(sample(t, 0, 4));
    ASSERT_EQ(need, Need::Warning) << "a warning due while a snapshot is awaited";
    // The applications are still awaited, so nothing more is asked at 163.
    EXPECT_EQ(monitor.observe(sample(t + 1, 0, 4)), Need::Nothing);
    const std::optional<LowMemoryWarning> warning = monitor.applicationsRead(after);
    ASSERT_TRUE(warning);
    // The late rows answer the warning, so its sample and span are those of second 161, measured
    // from the snapshot at t = 0 (100 MiB); the growth is 900 − 100 = 800 MiB.
    EXPECT_EQ(warning->sample.time, t - 1);
    EXPECT_EQ(warning->spanSeconds, t - 1);
    ASSERT_TRUE(warning->grewMost);
    EXPECT_EQ(warning->grewMost->growth(), 800 * kMiB);
    EXPECT_FALSE(monitor.awaitingApplications());
}

} // namespace

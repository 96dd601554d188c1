/*
 * Checks the readers of kernel memory figures against text written into a fake proc tree: the
 * meminfo parser, the pressure-stall reader and its status codes, and MemorySampler, which joins
 * the two into one sample. Each test builds its own FakeProcTree, so files written in one test are
 * not seen by another.
 */
#include "FakeProcTree.h"

#include <platform/os/MemoryPressure.h>
#include <platform/os/MemoryStatus.h>
#include <core/watching/MemorySampler.h>

#include <gtest/gtest.h>

namespace {
using details_test::FakeProcTree;

TEST(ShownFigures, ReadsTheFieldsItNeedsAndRefusesAFileWithoutTheTotals)
{
    const std::optional<platform::MemInfoFigures> reading = platform::parseShownFigures(
        "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    9000000 kB\nBuffers: 5 kB\n"
        "Cached:          4000000 kB\nSwapCached: 7 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n");
    ASSERT_TRUE(reading);
    // Values given in kB come back in bytes, multiplied by 1024.
    EXPECT_EQ(reading->total, 16000000ull * 1024);
    EXPECT_EQ(reading->available, 9000000ull * 1024);
    // Keys are matched whole, so SwapCached's 7 kB neither replaces Cached nor adds to it.
    EXPECT_EQ(reading->cached, 4000000ull * 1024) << "SwapCached is not Cached";
    // swapUsed is SwapTotal minus SwapFree (2,000,000 − 1,500,000 kB); used is MemTotal minus
    // MemAvailable (16,000,000 − 9,000,000 kB).
    EXPECT_EQ(reading->swapUsed(), 500000ull * 1024);
    EXPECT_EQ(reading->used(), 7000000ull * 1024);

    // Text without both MemTotal and MemAvailable as numbers is refused, and so are empty text and
    // lines without colons.
    for (const char* broken : {"", "MemTotal: 100 kB\n", "MemAvailable: 5 kB\n", "MemTotal: x kB\nMemAvailable: 5 kB\n",
                               "garbage without colons\n\n"})
        EXPECT_FALSE(platform::parseShownFigures(broken)) << broken;
    // No swap lines at all: no swap.
    const auto noSwap = platform::parseShownFigures("MemTotal: 100 kB\nMemAvailable: 50 kB\n");
    ASSERT_TRUE(noSwap);
    EXPECT_EQ(noSwap->swapUsed(), 0u);
}

TEST(MemoryPressure, ReadsSomeAndFullOrSaysWhyItCannot)
{
    FakeProcTree tree;
    platform::MemoryPressure missing(tree.root());
    // Files are looked up below the root passed in; a file that is absent gives NoFile, which
    // differs from Unreadable.
    EXPECT_EQ(missing.read().status, platform::PressureReading::Status::NoFile) << "a kernel without PSI";

    tree.write(
        QStringLiteral("proc/pressure/memory"),
        "some avg10=12.50 avg60=3.00 avg300=1.00 total=123456\nfull avg10=4.25 avg60=1.00 avg300=0.00 total=9\n");
    platform::MemoryPressure pressure(tree.root());
    platform::PressureReading reading = pressure.read();
    ASSERT_TRUE(reading.known());
    EXPECT_DOUBLE_EQ(reading.someAvg10, 12.5);
    EXPECT_DOUBLE_EQ(reading.fullAvg10, 4.25);

    // Kept open, a new text is read at the next reading.
    tree.write(QStringLiteral("proc/pressure/memory"), "some avg10=1.00 avg60=0 avg300=0 total=1\n");
    // The same reader object sees the rewritten text on its next read.
    reading = pressure.read();
    EXPECT_TRUE(reading.known());
    EXPECT_DOUBLE_EQ(reading.someAvg10, 1.0);
    EXPECT_DOUBLE_EQ(reading.fullAvg10, 0.0) << "an older kernel without the full line";

    EXPECT_EQ(platform::PressureReading::parse("nonsense\n").status, platform::PressureReading::Status::Unreadable);
    EXPECT_EQ(platform::PressureReading::parse("").status, platform::PressureReading::Status::Unreadable);
    // One negative average makes the whole text unreadable, not just that value.
    EXPECT_EQ(platform::PressureReading::parse("some avg10=-3 avg60=0\n").status, platform::PressureReading::Status::Unreadable);

    // A file that is there and cannot be read (PSI switched off at boot answers EOPNOTSUPP;
    // a folder in its place answers EISDIR).
    FakeProcTree other;
    QDir(other.root()).mkpath(QStringLiteral("proc/pressure/memory"));
    // A directory where the file should be gives Unreadable, not NoFile, which keeps a missing
    // file apart from one present but unusable.
    EXPECT_EQ(platform::MemoryPressure(other.root()).read().status, platform::PressureReading::Status::Unreadable);
}

TEST(MemorySampler, SamplesMeminfoAndPressureOrNothingWithoutMeminfo)
{
    FakeProcTree tree;
    MemorySampler none(tree.root());
    // Without meminfo there is no sample at all, pressure or not.
    EXPECT_FALSE(none.sample(1));
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 400 kB\nCached: 100 kB\n");
    MemorySampler sampler(tree.root());
    const std::optional<MemorySample> sample = sampler.sample(7);
    ASSERT_TRUE(sample);
    // Sample figures are in KiB: used is 1000 − 400 = 600.
    EXPECT_EQ(sample->usedKiB, 600u);
    EXPECT_EQ(sample->cachedKiB, 100u);
    EXPECT_FALSE(sample->pressureKnown());
    // The status of the last pressure read is kept after sample, so a caller can tell why pressure
    // is unknown.
    EXPECT_EQ(sampler.lastPressure().status, platform::PressureReading::Status::NoFile);
}

} // namespace

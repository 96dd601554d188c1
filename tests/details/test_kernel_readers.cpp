#include "FakeProcTree.h"

#include <details/MemoryPressure.h>
#include <details/MemoryReading.h>
#include <details/MemorySampler.h>

#include <gtest/gtest.h>

namespace {
using details_test::FakeProcTree;

TEST(MemoryReading, ReadsTheFieldsItNeedsAndRefusesAFileWithoutTheTotals)
{
    const std::optional<MemoryReading> reading = MemoryReading::parse(
        "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    9000000 kB\nBuffers: 5 kB\n"
        "Cached:          4000000 kB\nSwapCached: 7 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->total, 16000000ull * 1024);
    EXPECT_EQ(reading->available, 9000000ull * 1024);
    EXPECT_EQ(reading->cached, 4000000ull * 1024) << "SwapCached is not Cached";
    EXPECT_EQ(reading->swapUsed(), 500000ull * 1024);
    EXPECT_EQ(reading->used(), 7000000ull * 1024);

    for (const char* broken : {"", "MemTotal: 100 kB\n", "MemAvailable: 5 kB\n", "MemTotal: x kB\nMemAvailable: 5 kB\n",
                               "garbage without colons\n\n"})
        EXPECT_FALSE(MemoryReading::parse(broken)) << broken;
    // No swap lines at all: no swap.
    const auto noSwap = MemoryReading::parse("MemTotal: 100 kB\nMemAvailable: 50 kB\n");
    ASSERT_TRUE(noSwap);
    EXPECT_EQ(noSwap->swapUsed(), 0u);
}

TEST(MemoryPressure, ReadsSomeAndFullOrSaysWhyItCannot)
{
    FakeProcTree tree;
    MemoryPressure missing(tree.root());
    EXPECT_EQ(missing.read().status, PressureReading::Status::NoFile) << "a kernel without PSI";

    tree.write(
        QStringLiteral("proc/pressure/memory"),
        "some avg10=12.50 avg60=3.00 avg300=1.00 total=123456\nfull avg10=4.25 avg60=1.00 avg300=0.00 total=9\n");
    MemoryPressure pressure(tree.root());
    PressureReading reading = pressure.read();
    ASSERT_TRUE(reading.known());
    EXPECT_DOUBLE_EQ(reading.someAvg10, 12.5);
    EXPECT_DOUBLE_EQ(reading.fullAvg10, 4.25);

    // Kept open, a new text is read at the next reading.
    tree.write(QStringLiteral("proc/pressure/memory"), "some avg10=1.00 avg60=0 avg300=0 total=1\n");
    reading = pressure.read();
    EXPECT_TRUE(reading.known());
    EXPECT_DOUBLE_EQ(reading.someAvg10, 1.0);
    EXPECT_DOUBLE_EQ(reading.fullAvg10, 0.0) << "an older kernel without the full line";

    EXPECT_EQ(PressureReading::parse("nonsense\n").status, PressureReading::Status::Unreadable);
    EXPECT_EQ(PressureReading::parse("").status, PressureReading::Status::Unreadable);
    EXPECT_EQ(PressureReading::parse("some avg10=-3 avg60=0\n").status, PressureReading::Status::Unreadable);

    // A file that is there and cannot be read (PSI switched off at boot answers EOPNOTSUPP;
    // a folder in its place answers EISDIR).
    FakeProcTree other;
    QDir(other.root()).mkpath(QStringLiteral("proc/pressure/memory"));
    EXPECT_EQ(MemoryPressure(other.root()).read().status, PressureReading::Status::Unreadable);
}

TEST(MemorySampler, SamplesMeminfoAndPressureOrNothingWithoutMeminfo)
{
    FakeProcTree tree;
    MemorySampler none(tree.root());
    EXPECT_FALSE(none.sample(1));
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 400 kB\nCached: 100 kB\n");
    MemorySampler sampler(tree.root());
    const std::optional<MemorySample> sample = sampler.sample(7);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->usedKiB, 600u);
    EXPECT_EQ(sample->cachedKiB, 100u);
    EXPECT_FALSE(sample->pressureKnown());
    EXPECT_EQ(sampler.lastPressure().status, PressureReading::Status::NoFile);
}

} // namespace

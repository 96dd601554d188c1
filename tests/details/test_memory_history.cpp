/*
 * Tests the memory history and its sampler. RingBuffer keeps only its newest items, oldest first.
 * MemoryHistory::record takes one sample a second into the hour ring and rolls each finished
 * minute into one averaged sample in the day ring. A minute's average shows only once a sample of
 * a later minute arrives. MemorySampler converts the kernel's byte figures into KiB, and pressure
 * into hundredths of a percent (12.345 becomes 1235).
 */
#include <core/watching/MemoryHistory.h>
#include <core/watching/MemorySampler.h>
#include <core/watching/RingBuffer.h>

#include <gtest/gtest.h>

namespace {

// Builds a sample with a fixed total of 1000 KiB, cached at half of used (rounded down), no swap,
// and the same value in both pressure fields; pressure is unknown unless given.
MemorySample at(uint32_t time, uint32_t used, int16_t pressure = MemorySample::kUnknownPressure)
{
    MemorySample sample{};
    sample.time = time;
    sample.totalKiB = 1000;
    sample.usedKiB = used;
    sample.cachedKiB = used / 2;
    sample.swapUsedKiB = 0;
    sample.pressureSome = pressure;
    sample.pressureFull = pressure;
    return sample;
}

TEST(RingBuffer, KeepsTheNewestItemsOldestFirstOnceItWraps)
{
    RingBuffer<int, 3> ring;
    EXPECT_TRUE(ring.empty());
    for (int i = 1; i <= 5; ++i)
        ring.push(i);
    // Five pushes into three slots: 1 and 2 are overwritten, so at(0) is the oldest left, 3.
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.at(0), 3);
    EXPECT_EQ(ring.at(1), 4);
    EXPECT_EQ(ring.at(2), 5);
    EXPECT_EQ(ring.newest(), 5);
}

TEST(MemoryHistory, KeepsOneSampleASecondForAnHour)
{
    MemoryHistory history;
    const uint32_t start = 1'700'000'000;
    // Each second's used value is its index, so the newest sample holds kHourSamples + 99.
    for (uint32_t s = 0; s < MemoryHistory::kHourSamples + 100; ++s)
        history.record(at(start + s, s));
    const auto& hour = history.lastHour();
    ASSERT_EQ(hour.size(), MemoryHistory::kHourSamples);
    EXPECT_EQ(hour.at(0).time, start + 100) << "the oldest 100 seconds made room";
    EXPECT_EQ(hour.newest().usedKiB, MemoryHistory::kHourSamples + 99);

    // A second sample within the same second replaces the first, in the hour and in its minute.
    history.record(at(start + MemoryHistory::kHourSamples + 99, 7));
    EXPECT_EQ(hour.size(), MemoryHistory::kHourSamples);
    EXPECT_EQ(hour.newest().usedKiB, 7u);
}

TEST(MemoryHistory, RollsEachMinuteUpIntoTheAverageOfItsSeconds)
{
    MemoryHistory history;
    const uint32_t minute = 1'700'000'040; // a whole minute
    // First minute: used 0..59, pressure known for half of it (1.00 % and 3.00 %).
    for (uint32_t s = 0; s < 60; ++s)
        history.record(at(minute + s, s, s < 30 ? MemorySample::kUnknownPressure : (s % 2 ? 300 : 100)));
    EXPECT_TRUE(history.lastDay().empty()) << "a minute closes when the next begins";
    // Second minute, with a gap of seconds and a repeated second.
    history.record(at(minute + 60, 100));
    // The 300 replaces the 100 of the same second, so only 300 and 500 make up this minute: (300 +
    // 500) / 2 = 400.
    history.record(at(minute + 60, 300));
    history.record(at(minute + 90, 500));
    ASSERT_EQ(history.lastDay().size(), 1u);
    const MemorySample& first = history.lastDay().at(0);
    EXPECT_EQ(first.time, minute);
    EXPECT_EQ(first.usedKiB, 29u); // (0 + ... + 59) / 60 = 29.5, rounded down
    EXPECT_EQ(first.totalKiB, 1000u);
    EXPECT_EQ(first.pressureSome, 200) << "unknown seconds are left out of the average";
    // A minute with no pressure at all stays unknown; the replaced second does not count.
    history.record(at(minute + 120, 0));
    ASSERT_EQ(history.lastDay().size(), 2u);
    EXPECT_EQ(history.lastDay().at(1).usedKiB, 400u);
    EXPECT_FALSE(history.lastDay().at(1).pressureKnown());
}

TEST(MemoryHistory, TheDayRingWrapsAfterADayOfMinutes)
{
    MemoryHistory history;
    const uint32_t start = 1'700'000'040;
    // Records kDaySamples + 6 minutes. The last one only closes the one before it, which leaves
    // kDaySamples + 5 finished minutes, so minutes 0 to 4 are dropped.
    for (uint32_t m = 0; m <= MemoryHistory::kDaySamples + 5; ++m)
        history.record(at(start + m * 60, m));
    ASSERT_EQ(history.lastDay().size(), MemoryHistory::kDaySamples);
    EXPECT_EQ(history.lastDay().at(0).usedKiB, 5u);
    EXPECT_EQ(history.lastDay().newest().usedKiB, MemoryHistory::kDaySamples + 4);
}

TEST(MemorySampler, TurnsTheKernelFiguresIntoASample)
{
    platform::MemInfoFigures memory;
    // Used is total minus available, 8 − 3 = 5 GiB or 5 << 20 KiB. Swap used is 1 GiB − 256 MiB =
    // 768 MiB.
    memory.total = 8ull << 30;
    memory.available = 3ull << 30;
    memory.cached = 2ull << 30;
    memory.swapTotal = 1ull << 30;
    memory.swapFree = 256ull << 20;
    platform::PressureReading pressure;
    pressure.status = platform::PressureReading::Status::Known;
    pressure.someAvg10 = 12.345;
    pressure.fullAvg10 = 0.5;
    const MemorySample sample = MemorySampler::sampleOf(42, memory, pressure);
    EXPECT_EQ(sample.time, 42u);
    EXPECT_EQ(sample.totalKiB, 8u << 20);
    EXPECT_EQ(sample.usedKiB, 5u << 20);
    EXPECT_EQ(sample.availableKiB(), 3u << 20);
    EXPECT_EQ(sample.cachedKiB, 2u << 20);
    EXPECT_EQ(sample.swapUsedKiB, 768u << 10);
    EXPECT_EQ(sample.pressureSome, 1235);
    EXPECT_EQ(sample.pressureFull, 50);
    // A default-built PressureReading gives a sample without known pressure.
    EXPECT_FALSE(MemorySampler::sampleOf(42, memory, platform::PressureReading{}).pressureKnown());
}

// Machines with more memory than 32 bits of KiB count (4 TiB) keep their figures,
// second by second and in the minutes' averages.
TEST(MemorySampler, KeepsMachinesAboveFourTebibytes)
{
    platform::MemInfoFigures memory;
    // 12 TiB is 12 << 30 KiB, beyond what 32 bits of KiB hold. Swap used is 8 − 1 = 7 TiB.
    memory.total = 12ull << 40;
    memory.available = 5ull << 40;
    memory.cached = 6ull << 40;
    memory.swapTotal = 8ull << 40;
    memory.swapFree = 1ull << 40;
    const MemorySample sample = MemorySampler::sampleOf(60, memory, platform::PressureReading{});
    EXPECT_EQ(sample.totalKiB, 12ull << 30);
    EXPECT_EQ(sample.usedKiB, 7ull << 30);
    EXPECT_EQ(sample.availableKiB(), 5ull << 30);
    EXPECT_EQ(sample.cachedKiB, 6ull << 30);
    EXPECT_EQ(sample.swapUsedKiB, 7ull << 30);

    MemoryHistory history;
    history.record(sample);
    MemorySample next = sample;
    // Time 120 begins the next minute and closes minute 60. Averaging its one sample must keep the
    // 64-bit figures.
    next.time = 120;
    history.record(next);
    ASSERT_EQ(history.lastDay().size(), 1u);
    EXPECT_EQ(history.lastDay().newest().totalKiB, 12ull << 30);
    EXPECT_EQ(history.lastDay().newest().usedKiB, 7ull << 30);
}

} // namespace

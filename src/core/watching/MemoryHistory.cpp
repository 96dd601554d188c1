#include "core/watching/MemoryHistory.h"

void MemoryHistory::record(const MemorySample& sample)
{
    if (!hour_.empty() && hour_.newest().time == sample.time) {
        removeFromMinute(hour_.newest());
        hour_.newest() = sample;
        addToMinute(sample);
        return;
    }
    const uint32_t minute = sample.time - sample.time % 60;
    if (minuteCount_ > 0 && minute != minuteStart_)
        closeMinute();
    minuteStart_ = minute;
    hour_.push(sample);
    addToMinute(sample);
}

void MemoryHistory::addToMinute(const MemorySample& sample)
{
    ++minuteCount_;
    sumTotal_ += sample.totalKiB;
    sumUsed_ += sample.usedKiB;
    sumCached_ += sample.cachedKiB;
    sumSwap_ += sample.swapUsedKiB;
    if (sample.compressedKnown()) {
        ++minuteCompressedCount_;
        sumCompressed_ += sample.compressedKiB;
    }
    if (sample.pressureKnown()) {
        ++minutePressureCount_;
        sumSome_ += sample.pressureSome;
        sumFull_ += sample.pressureFull;
    }
}

void MemoryHistory::removeFromMinute(const MemorySample& sample)
{
    --minuteCount_;
    sumTotal_ -= sample.totalKiB;
    sumUsed_ -= sample.usedKiB;
    sumCached_ -= sample.cachedKiB;
    sumSwap_ -= sample.swapUsedKiB;
    if (sample.compressedKnown()) {
        --minuteCompressedCount_;
        sumCompressed_ -= sample.compressedKiB;
    }
    if (sample.pressureKnown()) {
        --minutePressureCount_;
        sumSome_ -= sample.pressureSome;
        sumFull_ -= sample.pressureFull;
    }
}

void MemoryHistory::closeMinute()
{
    const auto average = [this](uint64_t sum) { return sum / minuteCount_; };
    MemorySample minute{};
    minute.time = minuteStart_;
    minute.totalKiB = average(sumTotal_);
    minute.usedKiB = average(sumUsed_);
    minute.cachedKiB = average(sumCached_);
    minute.swapUsedKiB = average(sumSwap_);
    minute.compressedKiB = minuteCompressedCount_ > 0 ? sumCompressed_ / minuteCompressedCount_ : MemorySample::kNoCompressedMemory;
    minute.pressureSome = MemorySample::kUnknownPressure;
    minute.pressureFull = MemorySample::kUnknownPressure;
    if (minutePressureCount_ > 0) {
        minute.pressureSome = static_cast<int16_t>(sumSome_ / minutePressureCount_);
        minute.pressureFull = static_cast<int16_t>(sumFull_ / minutePressureCount_);
    }
    day_.push(minute);
    minuteCount_ = minutePressureCount_ = minuteCompressedCount_ = 0;
    sumTotal_ = sumUsed_ = sumCached_ = sumSwap_ = sumCompressed_ = 0;
    sumSome_ = sumFull_ = 0;
}

/*
 * Keeps each second in the hour ring and adds it to running sums for its minute. When a sample of
 * a new minute comes, closeMinute turns the sums into one averaged minute. pushDay puts that
 * minute into day_ and the minute's noted applications into dayApplications_, so both rings stay
 * in step index for index. Application ids are kept as 16-bit indexes into ids_, with idIndexes_
 * the way back. Once that table grows past kIdsBeforeCleaning, forgetUnusedIds builds it again
 * from the ids still named.
 */
#include "core/watching/MemoryHistory.h"

#include <algorithm>
#include <utility>

namespace {
// The table of ids is cleared of ids no minute names once it holds this many: the day
// names kDaySamples × kLargestApplications at most, well below.
constexpr qsizetype kIdsBeforeCleaning = 16384;
} // namespace

void MemoryHistory::record(const MemorySample& sample)
{
    // A second sample of the same second: the old one's share is taken out of the sums first, so
    // each second counts once in the minute's average.
    if (!hour_.empty() && hour_.newest().time == sample.time) {
        removeFromMinute(hour_.newest());
        hour_.newest() = sample;
        addToMinute(sample);
        return;
    }
    // Time 125 gives minute 120.
    const uint32_t minute = sample.time - sample.time % 60;
    // Nothing to close on the first sample or after closeCurrentMinute emptied the sums.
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
    // Integer division, truncating: seconds of 100, 101 and 101 sum to 302 and average 100.
    // Callers only get here with minuteCount_ above 0.
    const auto average = [this](uint64_t sum) { return sum / minuteCount_; };
    MemorySample minute{};
    minute.time = minuteStart_;
    minute.totalKiB = average(sumTotal_);
    minute.usedKiB = average(sumUsed_);
    minute.cachedKiB = average(sumCached_);
    minute.swapUsedKiB = average(sumSwap_);
    // Compressed memory and pressure are averaged over only the seconds that knew them: 30 known
    // seconds of 60 divide by 30. A minute with none keeps the unknown marker.
    minute.compressedKiB = minuteCompressedCount_ > 0 ? sumCompressed_ / minuteCompressedCount_ : MemorySample::kNoCompressedMemory;
    minute.pressureSome = MemorySample::kUnknownPressure;
    minute.pressureFull = MemorySample::kUnknownPressure;
    if (minutePressureCount_ > 0) {
        minute.pressureSome = static_cast<int16_t>(sumSome_ / minutePressureCount_);
        minute.pressureFull = static_cast<int16_t>(sumFull_ / minutePressureCount_);
    }
    pushDay(minute, minuteApplications_);
    // A minute in which no read was noted keeps a count of 0.
    minuteApplications_ = {};
    minuteCount_ = minutePressureCount_ = minuteCompressedCount_ = 0;
    sumTotal_ = sumUsed_ = sumCached_ = sumSwap_ = sumCompressed_ = 0;
    sumSome_ = sumFull_ = 0;
}

void MemoryHistory::closeCurrentMinute()
{
    if (minuteCount_ > 0)
        closeMinute();
}

void MemoryHistory::pushDay(const MemorySample& minute, const MinuteApplications& applications)
{
    // The same minute closed again, as when seconds follow closeCurrentMinute, replaces the newest
    // minute with the fuller average.
    if (!day_.empty() && day_.newest().time >= minute.time) {
        if (day_.newest().time > minute.time)
            return; // the clock went back: the day stays in time order
        day_.newest() = minute;
        dayApplications_.newest() = applications;
        return;
    }
    day_.push(minute);
    dayApplications_.push(applications);
}

void MemoryHistory::noteApplications(const std::vector<ApplicationFigure>& largest)
{
    if (minuteCount_ == 0)
        return;
    minuteApplications_ = applicationsOf(largest);
}

void MemoryHistory::restoreMinute(const MemorySample& minute, const std::vector<ApplicationFigure>& largest)
{
    // Unlike pushDay, a restored minute equal in time to the newest is dropped rather than
    // replacing it.
    if (!day_.empty() && day_.newest().time >= minute.time)
        return;
    pushDay(minute, applicationsOf(largest));
}

std::vector<ApplicationFigure> MemoryHistory::applicationsOfDay(std::size_t index) const
{
    // The same index as lastDay(), since both rings are pushed together. The ring does not check
    // that index is below size().
    const MinuteApplications& kept = dayApplications_.at(index);
    std::vector<ApplicationFigure> figures;
    figures.reserve(kept.count);
    for (uint8_t i = 0; i < kept.count; ++i)
        figures.push_back({ids_.at(kept.id[i]), kept.kib[i]});
    return figures;
}

MemoryHistory::MinuteApplications MemoryHistory::applicationsOf(const std::vector<ApplicationFigure>& largest)
{
    // The table is cleaned before new ids are added, so the indexes handed out below stay valid.
    // The day names at most 1440 × 5 ids, plus 5 for the minute under way, well inside uint16_t.
    if (ids_.size() >= kIdsBeforeCleaning)
        forgetUnusedIds();
    MinuteApplications kept{};
    for (const ApplicationFigure& figure : largest) {
        // Figures past kLargestApplications are dropped, so the caller passes them largest first.
        if (kept.count == kLargestApplications)
            break;
        kept.id[kept.count] = idIndex(figure.id);
        kept.kib[kept.count] = figure.kib;
        ++kept.count;
    }
    return kept;
}

uint16_t MemoryHistory::idIndex(const QString& id)
{
    const auto found = idIndexes_.constFind(id);
    if (found != idIndexes_.cend())
        return *found;
    const auto index = static_cast<uint16_t>(ids_.size());
    ids_.append(id);
    idIndexes_.insert(id, index);
    return index;
}

// The table made again from the ids the day's minutes and the minute being gathered name.
void MemoryHistory::forgetUnusedIds()
{
    // The old table is kept to turn old indexes back into ids. idIndex then appends each id still
    // named, in order of first use, and ids named nowhere are gone.
    const QStringList old = std::exchange(ids_, {});
    idIndexes_.clear();
    const auto renumber = [this, &old](MinuteApplications& kept) {
        for (uint8_t i = 0; i < kept.count; ++i)
            kept.id[i] = idIndex(old.at(kept.id[i]));
    };
    // The ring is walked through copies: it gives its items read-only but the newest.
    RingBuffer<MinuteApplications, kDaySamples> renumbered;
    // Pushed oldest first into a fresh ring, so order and count match dayApplications_ and the
    // rings stay in step with day_.
    for (std::size_t i = 0; i < dayApplications_.size(); ++i) {
        MinuteApplications kept = dayApplications_.at(i);
        renumber(kept);
        renumbered.push(kept);
    }
    dayApplications_ = std::move(renumbered);
    // The minute under way is renumbered too; otherwise its indexes would point into the old
    // table.
    renumber(minuteApplications_);
}

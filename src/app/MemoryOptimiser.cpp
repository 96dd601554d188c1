/*
 * Runs the optimisation pass. pairLimit turns the headroom read at the start into a cap on pairs.
 * run then claims one moveable and one fixed block per pair until it reaches that cap, gets a zero
 * result, or catches bad_alloc. Afterwards it releases every claimed pair, newest first, calling
 * betweenPairs after each pair. The two block lists keep every allocator result, zeros included,
 * so the release phase hands back exactly the blocks of the passes it counted.
 */
#include "MemoryOptimiser.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {
int pairsWithin(uint64_t room, uint64_t margin)
{
    if (room <= margin)
        return 0;
    // For example, 300 MiB available less the 256 MiB margin leaves 46137344 bytes, and 46137344 /
    // 90112 gives 512 pairs.
    const uint64_t pairs = (room - margin) / MemoryOptimiser::kPairCost;
    // The cap at kMaxPairs also keeps the value inside int before the cast.
    return static_cast<int>(std::min<uint64_t>(pairs, MemoryOptimiser::kMaxPairs));
}
} // namespace

MemoryOptimiser::MemoryOptimiser(platform::Allocator& allocator, platform::MemoryLimits limits)
    : allocator_(allocator)
    , limits_(std::move(limits))
{
}

MemoryOptimiser::Result MemoryOptimiser::pairLimit(const platform::MemoryHeadroom& headroom)
{
    // Starts at kMaxPairs; each known headroom may only lower the cap, and the tighter source
    // names the reason. On a tie the strict < keeps the earlier reason, so LowMemory wins over
    // CgroupLimit.
    Result limit{kMaxPairs, StopReason::IndexLimit};
    if (headroom.availableBytes) {
        const int pairs = pairsWithin(*headroom.availableBytes, kAvailableMargin);
        if (pairs < limit.pairsClaimed)
            limit = {pairs, StopReason::LowMemory};
    }
    if (headroom.cgroupBytes) {
        const int pairs = pairsWithin(*headroom.cgroupBytes, kCgroupMargin);
        if (pairs < limit.pairsClaimed)
            limit = {pairs, StopReason::CgroupLimit};
    }
    return limit;
}

MemoryOptimiser::Result MemoryOptimiser::run(const std::function<void()>& betweenPairs)
{
    // The limits are read once per run; a headroom field with no value sets no cap from that
    // source.
    const Result limit = pairLimit(limits_.read());
    std::vector<uintptr_t> moveableBlocks;
    std::vector<uintptr_t> fixedBlocks;
    Result result{0, limit.stoppedBy};

    // Allocation phase: nothing else runs meanwhile.
    try {
        // pairsClaimed is both the count of passes and the index of the next slot.
        while (result.pairsClaimed < limit.pairsClaimed) {
            const auto index = static_cast<size_t>(result.pairsClaimed);
            // Both lists grow before anything is allocated; if a resize throws, this pass is not
            // yet counted, so the release loop never touches its slot.
            moveableBlocks.resize(index + 1);
            fixedBlocks.resize(index + 1);
            // Both blocks of a pass are always claimed, and both results kept, 0 or not.
            moveableBlocks[index] = allocator_.allocate(platform::Allocator::Kind::Moveable, kBlockSize);
            fixedBlocks[index] = allocator_.allocate(platform::Allocator::Kind::Fixed, kBlockSize);
            ++result.pairsClaimed;
            // The count rises before this test, so a refused pass is released like the others,
            // with its results, a 0 among them, handed to release.
            if (moveableBlocks[index] == 0 || fixedBlocks[index] == 0) {
                result.stoppedBy = StopReason::Refused;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        result.stoppedBy = StopReason::OutOfMemory;
    }

    // Release phase: newest pair first; other work may run after each pair.
    for (int k = result.pairsClaimed - 1; k >= 0; --k) {
        // The index counts down, releasing each pair in the reverse of its claiming order.
        const auto index = static_cast<size_t>(k);
        allocator_.release(moveableBlocks[index]);
        allocator_.release(fixedBlocks[index]);
        // An empty function is skipped.
        if (betweenPairs)
            betweenPairs();
    }
    return result;
}

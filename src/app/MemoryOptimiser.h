#pragma once

#include "platform/os/Allocator.h"
#include "platform/os/MemoryLimits.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// The optimisation pass: claims memory in pairs of 40000-byte blocks until the
// allocator refuses, then gives every block back, newest pair first, running a
// callback after each released pair. No window is involved; the main window shows
// its busy picture around a run.
//
// On Linux malloc does not refuse: the kernel kills the process instead once its
// memory cgroup reaches its limit, or once the machine runs out. So the pass also
// stops, as if refused, before the pair that would take the process's cgroup within
// kCgroupMargin of its limit or MemAvailable below kAvailableMargin. The limits are
// read once, when the run starts.
class MemoryOptimiser {
public:
    static constexpr size_t kBlockSize = 40000;
    static constexpr int kMaxPairs = 32768;
    // What one pair may cost in resident memory: each block plus malloc's header can
    // lie across 11 pages, and every page it spans is counted as touched.
    static constexpr uint64_t kPairCost = 2 * 11 * 4096;
    // Room left in the cgroup for the rest of the process (the block lists, painting,
    // timers that run in the release phase) and for other processes of the cgroup.
    static constexpr uint64_t kCgroupMargin = 64ull << 20;
    // MemAvailable kept back for the rest of the machine, so the pass never pushes
    // the system into reclaiming hard or into the OOM killer.
    static constexpr uint64_t kAvailableMargin = 256ull << 20;

    enum class StopReason {
        Refused,     // an allocation returned 0; that pass counts and is released too
        OutOfMemory, // the block lists could not grow; the pass being added holds nothing
        IndexLimit,  // kMaxPairs pairs were claimed
        CgroupLimit, // the next pair would have come within kCgroupMargin of the limit
        LowMemory,   // the next pair would have left less than kAvailableMargin available
    };

    struct Result {
        int pairsClaimed = 0; // passes made, the refused one included; every one released
        StopReason stoppedBy = StopReason::Refused;
    };

    MemoryOptimiser(platform::Allocator& allocator, platform::MemoryLimits limits);

    // One whole pass; betweenPairs runs after each released pair.
    Result run(const std::function<void()>& betweenPairs);

    // The most pairs a run may claim with this much headroom, and what stops it there.
    static Result pairLimit(const platform::MemoryHeadroom& headroom);

private:
    platform::Allocator& allocator_;
    platform::MemoryLimits limits_;
};

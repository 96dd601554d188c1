#pragma once

#include "core/applications/ApplicationUsage.h"
#include "platform/os/CompressedSwap.h"
#include "platform/os/MemoryStatus.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the machine's memory is, in parts that add up to MemTotal to the byte: the
// applications, the session and the system (what their rows hold), the kernel's own
// (slab, kernel stacks, page tables), page cache and buffers, shared memory and tmpfs,
// compressed swap, free memory, and what none of these accounts for.
//
// Two accountings meet here. The rows are what cgroups charge (or processes map), and
// a charge holds page cache, shared memory and kernel memory that meminfo counts under
// its own headings too: what the rows hold of each (ChargedMemory) is taken off
// meminfo's figure, so that a page is counted once, in its row. Where the parts still
// come to more than the total (files read a moment apart, or a charge no file splits),
// each part in kTakingOrder is cut to what the parts before it leave of the total;
// what they leave at the end is "could not be attributed", zero or more, never less.
struct MemoryBreakdown {
    // In the order they are shown.
    enum class Part {
        Applications,
        Session,
        System,
        Kernel,
        PageCache,
        SharedMemory,
        CompressedSwap,
        Free,
        Unattributed,
    };
    struct Row {
        Part part;
        uint64_t bytes;
    };

    uint64_t total = 0;
    // The parts this machine's figures tell, in Part order, Unattributed last; a part
    // whose figures are missing (Shmem on an old kernel, no compressed swap) is left
    // out and its memory falls to Unattributed. Empty where MemTotal is unknown.
    std::vector<Row> rows;

    bool known() const { return !rows.empty(); }
    std::optional<uint64_t> bytesOf(Part part) const;

    // The parts from one read: meminfo (the Breakdown fields), the rows of the
    // applications and what they hold of the rest, and the compressed swap.
    static MemoryBreakdown of(const platform::MemInfoFigures& meminfo, const std::vector<ApplicationUsage>& rows,
                              const ChargedMemory& charged, const platform::CompressedSwap& compressed);
};

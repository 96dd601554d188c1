#include "core/memory/MemoryBreakdown.h"

#include <algorithm>
#include <array>

namespace {

using Part = MemoryBreakdown::Part;
using Field = platform::MemInfoFigures::Field;

// The surest figures first: free memory and compressed swap (neither is in a row),
// then the rows, then meminfo's headings less what the rows hold of them.
constexpr std::array kTakingOrder{Part::Free,   Part::CompressedSwap, Part::Applications, Part::Session,
                                  Part::System, Part::Kernel,         Part::SharedMemory, Part::PageCache};

uint64_t less(uint64_t figure, const std::optional<uint64_t>& part)
{
    const uint64_t taken = part.value_or(0);
    return figure > taken ? figure - taken : 0;
}

std::optional<uint64_t> rowsOf(const std::vector<ApplicationUsage>& rows, Part part)
{
    std::optional<uint64_t> sum;
    for (const ApplicationUsage& row : rows) {
        const bool counts = part == Part::Applications ? row.kind == ApplicationUsage::Kind::Application
                                                             || row.kind == ApplicationUsage::Kind::Program
                            : part == Part::Session ? row.kind == ApplicationUsage::Kind::Session
                                                    : row.kind == ApplicationUsage::Kind::System;
        if (counts)
            sum = sum.value_or(0) + row.memory;
    }
    return sum;
}

// What one part holds by its own figures, before the total cuts it; nothing where a
// figure it needs is missing.
std::optional<uint64_t> figureOf(Part part, const platform::MemInfoFigures& meminfo,
                                 const std::vector<ApplicationUsage>& rows, const ChargedMemory& charged,
                                 const platform::CompressedSwap& compressed)
{
    switch (part) {
    case Part::Free: return meminfo.known(Field::Free);
    case Part::CompressedSwap: {
        if (!compressed.any())
            return std::nullopt;
        // zram's pages are no cgroup's; zswap's are charged to the cgroup that swapped them.
        const uint64_t zram = compressed.zram ? compressed.zram->ramUsed : 0;
        return zram + (compressed.zswap ? less(compressed.zswap->ramUsed, charged.zswap) : 0);
    }
    case Part::Applications:
        // Every read has an applications' part, though no application runs.
        return rows.empty() ? std::nullopt : std::optional<uint64_t>(rowsOf(rows, part).value_or(0));
    case Part::Session:
    case Part::System: return rowsOf(rows, part);
    case Part::Kernel: {
        constexpr unsigned fields = Field::SReclaimable | Field::SUnreclaim | Field::KernelStack | Field::PageTables;
        if (!meminfo.has(fields))
            return std::nullopt;
        return less(meminfo.slabReclaimable + meminfo.slabUnreclaimable + meminfo.kernelStack + meminfo.pageTables,
                    charged.kernel);
    }
    case Part::SharedMemory:
        if (!meminfo.has(Field::Shmem))
            return std::nullopt;
        return less(meminfo.shmem, charged.shmem);
    case Part::PageCache: {
        if (!meminfo.has(Field::Cached | Field::Buffers | Field::Shmem))
            return std::nullopt;
        // Cached holds shared memory, which has its own part; so does a charge's file.
        const uint64_t cache = less(meminfo.cached, meminfo.shmem) + meminfo.buffers;
        const uint64_t chargedCache = less(charged.file.value_or(0), charged.shmem);
        return less(cache, chargedCache);
    }
    case Part::Unattributed: break;
    }
    return std::nullopt;
}

} // namespace

std::optional<uint64_t> MemoryBreakdown::bytesOf(Part part) const
{
    for (const Row& row : rows) {
        if (row.part == part)
            return row.bytes;
    }
    return std::nullopt;
}

MemoryBreakdown MemoryBreakdown::of(const platform::MemInfoFigures& meminfo, const std::vector<ApplicationUsage>& rows,
                                    const ChargedMemory& charged, const platform::CompressedSwap& compressed)
{
    MemoryBreakdown breakdown;
    if (!meminfo.has(Field::Total))
        return breakdown;
    breakdown.total = meminfo.total;
    uint64_t left = meminfo.total;
    for (const Part part : kTakingOrder) {
        const std::optional<uint64_t> figure = figureOf(part, meminfo, rows, charged, compressed);
        if (!figure)
            continue;
        const uint64_t bytes = std::min(*figure, left);
        left -= bytes;
        breakdown.rows.push_back({part, bytes});
    }
    breakdown.rows.push_back({Part::Unattributed, left});
    std::sort(breakdown.rows.begin(), breakdown.rows.end(),
              [](const Row& a, const Row& b) { return int(a.part) < int(b.part); });
    return breakdown;
}

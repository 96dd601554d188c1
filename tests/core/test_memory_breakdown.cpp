#include "details/FakeProcTree.h"

#include <core/applications/ApplicationList.h>
#include <core/memory/MemoryBreakdown.h>
#include <core/watching/MemorySampler.h>

#include <gtest/gtest.h>

namespace {
using namespace details_test;
using Part = MemoryBreakdown::Part;

constexpr uint64_t kKiB = 1024;
const QString kService = QStringLiteral("user.slice/user-4242.slice/user@4242.service");

// A cgroup-v2 machine of 8,000,000 KiB whose applications, session and system hold
// page cache, shared memory, kernel memory and zswap pages of their own.
class Machine {
public:
    Machine()
    {
        tree.write(QStringLiteral("proc/self/cgroup"), "0::/" + kService.toUtf8() + "/app.slice/app-kestro.scope\n");
        tree.write(QStringLiteral("sys/fs/cgroup/cgroup.controllers"), "cpuset cpu io memory pids\n");
        tree.cgroup(QStringLiteral("system.slice"), 1000 * kMB,
                    "anon 1\nfile 209715200\nshmem 10485760\nslab 52428800\nkernel_stack 1048576\n"
                    "pagetables 2097152\nzswap 10485760\nzswapped 41943040\n");
        tree.cgroup(QStringLiteral("init.scope"), 10 * kMB,
                    "file 1048576\nshmem 0\nslab 1048576\nkernel_stack 0\npagetables 0\nzswap 0\n");
        tree.cgroup(QStringLiteral("user.slice"), 3000 * kMB,
                    "file 524288000\nshmem 104857600\nslab 31457280\nkernel_stack 2097152\npagetables 10485760\n"
                    "zswap 20971520\n");
        tree.cgroup(QStringLiteral("user.slice/user-4242.slice"), 2800 * kMB);
        tree.cgroup(kService, 2500 * kMB);
        tree.cgroup(kService + QStringLiteral("/app.slice"), 2000 * kMB);
        tree.cgroup(kService + QStringLiteral("/app.slice/app-firefox-1.scope"), 1500 * kMB,
                    "anon 1000\nfile 2000\nzswap 3145728\nzswapped 12582912\n", 20 * kMB, {500});
        tree.cgroup(kService + QStringLiteral("/app.slice/app-editor-2.scope"), 400 * kMB, {}, -1, {600});
    }

    void meminfo(const QByteArray& text) { tree.write(QStringLiteral("proc/meminfo"), text); }
    // zram0 in use as swap, taking 150,000 KiB of RAM; zswap on.
    void compressedSwap()
    {
        tree.write(QStringLiteral("proc/swaps"), "Filename Type Size Used Priority\n/dev/zram0 partition 4000000 "
                                                 "1000000 100\n");
        tree.write(QStringLiteral("sys/block/zram0/mm_stat"), "600000000 140000000 153600000 0 160000000 0 0 0 0\n");
        tree.write(QStringLiteral("sys/module/zswap/parameters/enabled"), "Y\n");
    }

    MemoryBreakdown read()
    {
        ApplicationList list(tree.root(), kUser, DesktopEntries({}, {}));
        rows = list.read();
        const platform::MemInfoFigures memory =
            platform::readMemInfo(tree.path(QStringLiteral("proc/meminfo")),
                                  platform::MemInfoFigures::Shown | platform::MemInfoFigures::Breakdown);
        platform::CompressedSwapReader reader(tree.root());
        compressed = reader.read(memory);
        return MemoryBreakdown::of(memory, rows, list.charged(), compressed);
    }

    FakeProcTree tree;
    std::vector<ApplicationUsage> rows;
    platform::CompressedSwap compressed;
};

const QByteArray kMeminfo = "MemTotal:        8000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n"
                            "Buffers:          100000 kB\nCached:          2000000 kB\nSwapCached:          10 kB\n"
                            "SwapTotal:       4000000 kB\nSwapFree:        3000000 kB\nZswap:             50000 kB\n"
                            "Zswapped:         200000 kB\nShmem:            300000 kB\nSlab:             300000 kB\n"
                            "SReclaimable:     200000 kB\nSUnreclaim:       100000 kB\nKernelStack:       20000 kB\n"
                            "PageTables:        60000 kB\n";

uint64_t sumOf(const MemoryBreakdown& breakdown)
{
    uint64_t sum = 0;
    for (const MemoryBreakdown::Row& row : breakdown.rows)
        sum += row.bytes;
    return sum;
}

TEST(MemoryBreakdown, AddsUpToTheTotalCountingWhatTheRowsHoldOnce)
{
    Machine machine;
    machine.meminfo(kMeminfo);
    machine.compressedSwap();
    const MemoryBreakdown breakdown = machine.read();

    ASSERT_TRUE(breakdown.known());
    EXPECT_EQ(breakdown.total, 8000000 * kKiB);
    EXPECT_EQ(sumOf(breakdown), 8000000 * kKiB);
    // What the top-level cgroups hold (file 701 MiB of which shmem 110 MiB, kernel
    // 96 MiB, zswap 30 MiB) is in their rows and taken off meminfo's headings.
    const struct {
        Part part;
        uint64_t kib;
    } expected[] = {
        {Part::Applications, 1900 * 1024},                  // firefox and the editor
        {Part::Session, 800 * 1024},                        // the user's slice less app.slice
        {Part::System, 1210 * 1024},                        // the rest, other users' part of user.slice included
        {Part::Kernel, 380000 - 96 * 1024},                 // slab, stacks, page tables
        {Part::PageCache, 1800000 - 591 * 1024},            // Cached less Shmem, with Buffers
        {Part::SharedMemory, 300000 - 110 * 1024},          //
        {Part::CompressedSwap, 150000 + 50000 - 30 * 1024}, // zram, and zswap no cgroup holds
        {Part::Free, 1000000},                              //
        {Part::Unattributed, 1163008},                      // the rest of 8,000,000
    };
    ASSERT_EQ(breakdown.rows.size(), std::size(expected));
    for (size_t i = 0; i < breakdown.rows.size(); ++i) {
        EXPECT_EQ(breakdown.rows[i].part, expected[i].part) << i;
        EXPECT_EQ(breakdown.rows[i].bytes, expected[i].kib * kKiB) << int(expected[i].part);
    }

    // The compressed swap: what it stands for and what it takes, and an application's share.
    ASSERT_TRUE(machine.compressed.zram && machine.compressed.zswap);
    EXPECT_EQ(machine.compressed.total().stored, 600000000 + 200000 * kKiB);
    EXPECT_EQ(machine.compressed.total().ramUsed, (150000 + 50000) * kKiB);
    const auto firefox = std::find_if(machine.rows.begin(), machine.rows.end(),
                                      [](const ApplicationUsage& row) { return row.id == QStringLiteral("firefox"); });
    ASSERT_NE(firefox, machine.rows.end());
    EXPECT_EQ(firefox->zswapped, 12 * kMB);
    EXPECT_EQ(firefox->zswap, 3 * kMB);

    // The history's sample: zram's mem_used_total and meminfo's Zswap.
    MemorySampler sampler(machine.tree.root());
    const std::optional<MemorySample> sample = sampler.sample(1);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->compressedKiB, 200000u);
}

TEST(MemoryBreakdown, AMachineWithoutCompressedSwapOrSomeFiguresLeavesThoseOutAndStillAddsUp)
{
    Machine machine;
    // No zram, no zswap lines, no Shmem: compressed swap, shared memory and page cache
    // (which needs Shmem taken off Cached) are not shown, and their memory is in the rest.
    QByteArray meminfo = kMeminfo;
    meminfo.replace("Zswap:             50000 kB\nZswapped:         200000 kB\n", "");
    meminfo.replace("Shmem:            300000 kB\n", "");
    machine.meminfo(meminfo);
    const MemoryBreakdown breakdown = machine.read();

    EXPECT_FALSE(machine.compressed.any());
    EXPECT_FALSE(breakdown.bytesOf(Part::CompressedSwap));
    EXPECT_FALSE(breakdown.bytesOf(Part::SharedMemory));
    EXPECT_FALSE(breakdown.bytesOf(Part::PageCache));
    EXPECT_EQ(breakdown.bytesOf(Part::Kernel), (380000 - 96 * 1024) * kKiB);
    EXPECT_EQ(sumOf(breakdown), 8000000 * kKiB);
    EXPECT_EQ(breakdown.rows.back().part, Part::Unattributed);

    MemorySampler sampler(machine.tree.root());
    const std::optional<MemorySample> sample = sampler.sample(1);
    ASSERT_TRUE(sample);
    EXPECT_FALSE(sample->compressedKnown()) << "no compressed swap is not zero compressed swap";

    // Without MemTotal there is nothing to add up to.
    machine.meminfo("MemFree: 100 kB\n");
    EXPECT_FALSE(machine.read().known());
}

TEST(MemoryBreakdown, FiguresThatComeToMoreThanTheTotalAreCutNeverMadeNegative)
{
    Machine machine;
    // The cgroups' charges alone come to 6,010 MiB of a 4,000,000 KiB machine read a
    // moment later: the parts after them give way, and nothing is left unattributed.
    QByteArray meminfo = kMeminfo;
    meminfo.replace("MemTotal:        8000000 kB", "MemTotal:        4000000 kB");
    machine.meminfo(meminfo);
    machine.tree.cgroup(QStringLiteral("system.slice"), 3000 * kMB, "file 0\nshmem 0\nslab 0\n");
    const MemoryBreakdown breakdown = machine.read();

    EXPECT_EQ(sumOf(breakdown), 4000000 * kKiB);
    EXPECT_EQ(breakdown.bytesOf(Part::Free), 1000000 * kKiB) << "free memory is the surest figure";
    EXPECT_EQ(breakdown.bytesOf(Part::Unattributed), 0u);
    EXPECT_EQ(breakdown.bytesOf(Part::PageCache), 0u);
}

} // namespace

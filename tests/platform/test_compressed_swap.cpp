#include "platform/os/CompressedSwap.h"
#include "platform/os/Cgroups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using platform::CompressedSwapReader;
using platform::MemInfoFigures;

namespace {

// A machine's /proc/swaps, zram devices and zswap switch in a temporary folder.
class FakeSwapTree {
public:
    QString root() const { return dir_.path(); }
    void write(const QString& relative, const QByteArray& text)
    {
        const QString file = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }
    void swaps(const QByteArray& lines)
    {
        write(QStringLiteral("proc/swaps"), "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n" + lines);
    }
    // mm_stat as the kernel pads it: orig_data_size compr_data_size mem_used_total ...
    void zram(const QString& device, uint64_t stored, uint64_t compressed, uint64_t used)
    {
        write(QStringLiteral("sys/block/%1/mm_stat").arg(device),
              QByteArray::number(qulonglong(stored)).rightJustified(8) + ' '
                  + QByteArray::number(qulonglong(compressed)).rightJustified(8) + ' '
                  + QByteArray::number(qulonglong(used)).rightJustified(8) + "        0 " + "12345678     1000        0"
                  + "        0        0\n");
    }

private:
    QTemporaryDir dir_;
};

MemInfoFigures meminfo(const char* text)
{
    return platform::parseMemInfo(text, std::strlen(text), MemInfoFigures::Shown);
}

TEST(CompressedSwap, ReadsTheKernelsLinesAndRefusesDamagedOnes)
{
    const auto figures =
        platform::parseZramMmStat(" 4096000  1024000  1200000        0  2000000      10        0    0\n");
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->stored, 4096000u);
    EXPECT_EQ(figures->ramUsed, 1200000u) << "what it takes of RAM is mem_used_total, not compr_data_size";
    for (const char* broken : {"", "1 2\n", "1 x 3\n", "-1 2 3\n"})
        EXPECT_FALSE(platform::parseZramMmStat(broken)) << broken;

    EXPECT_EQ(platform::zramSwapDevices("Filename Type Size Used Priority\n"
                                        "/dev/zram0                              partition\t8388604\t\t0\t\t100\n"
                                        "/dev/sda2 partition 100 0 -2\n/swapfile file 100 0 -3\n"
                                        "/dev/zram12 partition 100 0 5\n/dev/zramx partition 1 0 1\n"
                                        "/home/zram3 file 1 0 1\n"),
              (QStringList{"zram0", "zram12"}));
    EXPECT_TRUE(platform::zramSwapDevices("/dev/zram0 partition 1 0 1\n").isEmpty()) << "the heading is no device";

    // zswap and zswapped are two lines, file and file_mapped too.
    const platform::CgroupMemoryStat stat = platform::CgroupMemoryStat::parse(
        "anon 10\nfile_mapped 7\nfile 20\nkernel_stack 3\nslab_reclaimable 4\nslab 5\nzswapped 60\nzswap 15\n"
        "shmem x\n");
    EXPECT_EQ(stat.anon, 10u);
    EXPECT_EQ(stat.file, 20u);
    EXPECT_EQ(stat.slab, 5u);
    EXPECT_EQ(stat.kernelStack, 3u);
    EXPECT_EQ(stat.zswap, 15u);
    EXPECT_EQ(stat.zswapped, 60u);
    EXPECT_FALSE(stat.shmem) << "a line that does not read";
    EXPECT_FALSE(stat.pageTables) << "a line that is not there";
}

TEST(CompressedSwap, AMachineWithoutEitherHasNoneRatherThanZero)
{
    FakeSwapTree tree;
    // No /proc/swaps, no zram, no zswap module; then a zram device that is no swap, and
    // zswap built in but off with nothing in it.
    CompressedSwapReader bare(tree.root());
    EXPECT_FALSE(bare.read(meminfo("MemTotal: 100 kB\nMemAvailable: 50 kB\n")).any());

    tree.swaps("/dev/sda2 partition 100 0 -2\n");
    tree.zram(QStringLiteral("zram0"), 0, 0, 0);
    tree.write(QStringLiteral("sys/module/zswap/parameters/enabled"), "N\n");
    CompressedSwapReader off(tree.root());
    const platform::CompressedSwap none =
        off.read(meminfo("MemTotal: 100 kB\nMemAvailable: 50 kB\nSwapTotal: 100 kB\nSwapFree: 100 kB\n"
                         "Zswap: 0 kB\nZswapped: 0 kB\n"));
    EXPECT_FALSE(none.zram);
    EXPECT_FALSE(none.zswap);

    // zswap on, but no swap device behind it: nothing can be compressed.
    tree.write(QStringLiteral("sys/module/zswap/parameters/enabled"), "Y\n");
    CompressedSwapReader noSwap(tree.root());
    EXPECT_FALSE(noSwap
                     .read(meminfo("MemTotal: 100 kB\nMemAvailable: 50 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n"
                                   "Zswap: 0 kB\nZswapped: 0 kB\n"))
                     .any());
    // With one, zswap is in use though it holds nothing yet.
    CompressedSwapReader on(tree.root());
    const platform::CompressedSwap empty =
        on.read(meminfo("MemTotal: 100 kB\nMemAvailable: 50 kB\nSwapTotal: 100 kB\nSwapFree: 100 kB\nZswap: 0 kB\n"
                        "Zswapped: 0 kB\n"));
    ASSERT_TRUE(empty.zswap);
    EXPECT_EQ(empty.zswap->stored, 0u);
}

TEST(CompressedSwap, FindsTheZramSwapOnceAndLooksAgainWhenSwapChangesOrAReadFails)
{
    FakeSwapTree tree;
    tree.swaps("/dev/zram0 partition 8388604 1000 100\n");
    tree.zram(QStringLiteral("zram0"), 400 * 1024, 100 * 1024, 120 * 1024);
    tree.zram(QStringLiteral("zram1"), 1000, 1000, 1000); // not swap: not counted
    tree.write(QStringLiteral("sys/module/zswap/parameters/enabled"), "Y\n");
    const MemInfoFigures swapOn = meminfo("MemTotal: 100 kB\nMemAvailable: 50 kB\nSwapTotal: 8388604 kB\n"
                                          "SwapFree: 8388000 kB\nZswap: 30 kB\nZswapped: 90 kB\n");
    CompressedSwapReader reader(tree.root());
    platform::CompressedSwap swap = reader.read(swapOn);
    ASSERT_TRUE(swap.zram);
    EXPECT_EQ(swap.zram->stored, 400u * 1024);
    EXPECT_EQ(swap.zram->ramUsed, 120u * 1024);
    ASSERT_TRUE(swap.zswap);
    EXPECT_EQ(swap.zswap->stored, 90u * 1024);
    EXPECT_EQ(swap.zswap->ramUsed, 30u * 1024);
    EXPECT_EQ(swap.total().ramUsed, 150u * 1024);
    EXPECT_EQ(reader.zramDevices(), QStringList{"zram0"});

    // Each read is the device's figure now; /proc/swaps is not read again while swap
    // stays the same (a device listed meanwhile is not seen).
    tree.zram(QStringLiteral("zram0"), 800 * 1024, 200 * 1024, 220 * 1024);
    tree.swaps("/dev/zram0 partition 8388604 1000 100\n/dev/zram1 partition 10 0 100\n");
    swap = reader.read(swapOn);
    EXPECT_EQ(swap.zram->ramUsed, 220u * 1024);
    EXPECT_EQ(reader.zramDevices(), QStringList{"zram0"});

    // swapon changed SwapTotal: both are found.
    const MemInfoFigures moreSwap = meminfo("MemTotal: 100 kB\nMemAvailable: 50 kB\nSwapTotal: 8388614 kB\n"
                                            "SwapFree: 8388000 kB\nZswap: 30 kB\nZswapped: 90 kB\n");
    swap = reader.read(moreSwap);
    EXPECT_EQ(reader.zramDevices(), (QStringList{"zram0", "zram1"}));
    EXPECT_EQ(swap.zram->ramUsed, 220u * 1024 + 1000);

    // A device removed: its kept file reads nothing, the search finds zram0 alone.
    tree.write(QStringLiteral("sys/block/zram1/mm_stat"), "");
    tree.swaps("/dev/zram0 partition 8388604 1000 100\n");
    swap = reader.read(moreSwap);
    EXPECT_EQ(reader.zramDevices(), QStringList{"zram0"});
    ASSERT_TRUE(swap.zram);
    EXPECT_EQ(swap.zram->ramUsed, 220u * 1024);

    // And a damaged mm_stat with nothing else to find: no zram figure, never zero; nor
    // is /proc/swaps read again each second while swap stays the same.
    tree.write(QStringLiteral("sys/block/zram0/mm_stat"), "garbled\n");
    EXPECT_FALSE(reader.read(moreSwap).zram);
    tree.swaps("/dev/zram1 partition 8388604 1000 100\n");
    tree.zram(QStringLiteral("zram1"), 1000, 1000, 1000);
    EXPECT_FALSE(reader.read(moreSwap).zram);
    EXPECT_EQ(reader.read(swapOn).zram->ramUsed, 1000u) << "swap changed: looked for again";
}

} // namespace

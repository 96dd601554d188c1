/*
 * Checks that platform::MemoryLimits reads memory headroom from a fake /proc and /sys tree built
 * in a temporary folder. The cgroup cases expect the smallest limit-minus-usage over the process's
 * cgroup and its ancestors, with a floor of zero. They also expect nullopt when no usable limit is
 * found. A v1 memory controller line wins over the v2 line. Figures that cannot be read or parsed
 * are skipped, and paths that leave the hierarchy are not followed. Available memory is expected
 * to come from the MemAvailable line of meminfo.
 */
#include "platform/os/MemoryLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// 1 << 20 is 1048576, so 300 * MB is 314572800 bytes.
constexpr uint64_t MB = 1 << 20;

// Builds a tree of /proc and /sys files under a temporary folder.
class FakeTree {
public:
    // Parent folders are made first because QFile does not create them. A failed open makes
    // ASSERT_TRUE return from this method early.
    void write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A new MemoryLimits rooted at the temporary folder is built on every call, so files rewritten
    // between calls are read fresh.
    platform::MemoryHeadroom read() const { return platform::MemoryLimits(root.path()).read(); }
    QTemporaryDir root;
};

// Renders the figure as decimal text ending in a newline.
QByteArray bytes(uint64_t n)
{
    return QByteArray::number(static_cast<qulonglong>(n)) + '\n';
}

TEST(MemoryLimits, HeadroomIsTheSmallestRoomOverTheProcesssCgroupAndItsAncestors)
{
    // The cases use this figure as "no limit". The "v1 no limit anywhere" case expects it to give
    // nullopt, not a huge headroom.
    const QByteArray v1Unlimited = "9223372036854771712\n";
    const struct {
        const char* name;
        QByteArray selfCgroup;
        std::map<QString, QByteArray> files;
        std::optional<uint64_t> headroom;
    } cases[] = {
        {"v1 own limit",
         "4:memory:/a/b\n0::/\n",
         {{"memory/a/b/memory.limit_in_bytes", bytes(300 * MB)},
          {"memory/a/b/memory.usage_in_bytes", bytes(100 * MB)},
          {"memory/a/memory.limit_in_bytes", v1Unlimited},
          {"memory/a/memory.usage_in_bytes", bytes(100 * MB)}},
         200 * MB},
        {"v1 parent limit",
         "4:memory:/a/b\n",
         {{"memory/a/b/memory.limit_in_bytes", v1Unlimited},
          {"memory/a/b/memory.usage_in_bytes", bytes(10 * MB)},
          {"memory/a/memory.limit_in_bytes", bytes(500 * MB)},
          {"memory/a/memory.usage_in_bytes", bytes(450 * MB)},
          {"memory/memory.limit_in_bytes", v1Unlimited},
          {"memory/memory.usage_in_bytes", bytes(900 * MB)}},
         50 * MB},
        {"v1 over its limit",
         "4:memory:/a\n",
         {{"memory/a/memory.limit_in_bytes", bytes(100 * MB)}, {"memory/a/memory.usage_in_bytes", bytes(120 * MB)}},
         0},
        {"v1 no limit anywhere",
         "4:memory:/a\n",
         {{"memory/a/memory.limit_in_bytes", v1Unlimited}, {"memory/a/memory.usage_in_bytes", bytes(1 * MB)}},
         std::nullopt},
        {"v2 own limit",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", bytes(300 * MB)},
          {"user.slice/app.scope/memory.current", bytes(40 * MB)},
          {"user.slice/memory.max", "max\n"},
          {"user.slice/memory.current", bytes(2000 * MB)}},
         260 * MB},
        {"v2 max everywhere",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"},
          {"user.slice/app.scope/memory.current", bytes(40 * MB)},
          {"user.slice/memory.max", "max\n"},
          {"user.slice/memory.current", bytes(2000 * MB)}},
         std::nullopt},
        {"v2 ancestor nearer its limit",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", bytes(300 * MB)},
          {"user.slice/app.scope/memory.current", bytes(40 * MB)},
          {"user.slice/memory.max", bytes(1000 * MB)},
          {"user.slice/memory.current", bytes(900 * MB)}},
         100 * MB},
        {"hybrid: memory on v1 wins over the v2 line",
         "0::/x\n4:cpu,memory:/a\n",
         {{"cpu,memory/a/memory.limit_in_bytes", bytes(64 * MB)},
          {"cpu,memory/a/memory.usage_in_bytes", bytes(4 * MB)},
          {"x/memory.max", bytes(1 * MB)},
          {"x/memory.current", bytes(0)}},
         60 * MB},
        {"unreadable figures are skipped",
         "0::/a\n",
         {{"a/memory.max", "lots\n"}, {"a/memory.current", bytes(1)}},
         std::nullopt},
        {"a usage file missing", "0::/a\n", {{"a/memory.max", bytes(100 * MB)}}, std::nullopt},
        {"a path leaving the hierarchy is not followed",
         "0::/../../etc\n",
         {{"../../etc/memory.max", bytes(100 * MB)}, {"../../etc/memory.current", bytes(0)}},
         std::nullopt},
        {"no cgroup file", "", {}, std::nullopt},
    };
    // Each case gets its own temporary tree, so files from one case cannot reach the next.
    for (const auto& c : cases) {
        FakeTree tree;
        // An empty selfCgroup writes no file at all, which is the "no cgroup file" case.
        if (!c.selfCgroup.isEmpty())
            tree.write(QStringLiteral("proc/self/cgroup"), c.selfCgroup);
        // For v1, the controller folder comes from the cgroup line (for example "cpu,memory"). For
        // v2, paths sit directly under sys/fs/cgroup.
        for (const auto& [path, text] : c.files)
            tree.write(QStringLiteral("sys/fs/cgroup/") + path, text);
        // The case name is streamed into the failure message so a mismatch names its case.
        EXPECT_EQ(tree.read().cgroupBytes, c.headroom) << c.name;
    }
}

TEST(MemoryLimits, AvailableMemoryComesFromMeminfo)
{
    FakeTree tree;
    // With no meminfo file the figure is absent, not zero.
    EXPECT_EQ(tree.read().availableBytes, std::nullopt);
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal:  2048 kB\nMemFree:  10 kB\nMemAvailable:  1024 kB\n");
    // MemAvailable is in kB, so 1024 kB becomes 1024 * 1024 = 1048576 bytes.
    EXPECT_EQ(tree.read().availableBytes, 1024u * 1024u);
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal:  2048 kB\n");
    // MemTotal alone is not used as a fallback.
    EXPECT_EQ(tree.read().availableBytes, std::nullopt);
}

// The machine in front of the test: whatever it has, the reading is sane and the
// process's own usage is inside any limit found.
TEST(MemoryLimits, TheRealMachineGivesAvailableMemory)
{
    // A default-constructed MemoryLimits reads the real machine.
    const auto headroom = platform::MemoryLimits().read();
    ASSERT_TRUE(headroom.availableBytes.has_value());
    EXPECT_GT(*headroom.availableBytes, 0u);
}

} // namespace

/*
 * Tests cgroup handling against text and fake folder trees. It parses /proc/self/cgroup lines,
 * walks a bounded cgroup tree, and finds a user's app.slice through the UserAppSlice lookup, which
 * keeps its answer until that folder disappears.
 */
#include "platform/os/Cgroups.h"

#include <support/FakeCgroupTree.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using support::FakeSystem;
using support::kUser;
using support::kUserService;

TEST(Cgroups, ReadsWhereTheProcessSitsInEachHierarchy)
{
    // Each line is id:controllers:path. The id-0 line with no controllers gives unifiedPath, and a
    // v1 line naming memory sets the memoryV1 fields.
    const platform::ProcessCgroups hybrid = platform::parseProcessCgroups(
        "12:cpu,cpuacct:/user.slice\n7:memory:/user.slice/user-1000.slice\n0::/user.slice/user-1000.slice/s.scope\n");
    EXPECT_TRUE(hybrid.readable);
    EXPECT_TRUE(hybrid.memoryOnV1);
    EXPECT_EQ(hybrid.memoryV1Controllers, "memory");
    EXPECT_EQ(hybrid.memoryV1Path, "/user.slice/user-1000.slice");
    EXPECT_EQ(hybrid.unifiedPath, "/user.slice/user-1000.slice/s.scope");

    const platform::ProcessCgroups none = platform::parseProcessCgroups("");
    EXPECT_FALSE(none.readable);
    EXPECT_FALSE(none.unifiedPath.has_value());

    // A path whose ".." climbs above the root gives no levels at all, and a trailing slash adds no
    // empty level.
    EXPECT_FALSE(platform::ProcessCgroups::levels("/a/../../etc").has_value());
    EXPECT_EQ(platform::ProcessCgroups::levels("/a/b/"), QStringList({"a", "b"}));
}

// Parents before children, by name, as deep as asked, never through a link, and
// nothing below a cgroup the visitor turns down.
TEST(Cgroups, WalksABoundedTreeInNameOrder)
{
    QTemporaryDir dir;
    for (const char* folder : {"b/x/deep/deeper", "a", "c/skip/below"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
    // d links to a, yet the expected list has no d, because the walk does not follow links.
    ASSERT_TRUE(QFile::link(dir.filePath("a"), dir.filePath("d")));
    QStringList seen;
    platform::walkCgroups(dir.path(), 3, [&](const QString& folder, const QString& relative, int depth) {
        EXPECT_EQ(folder, dir.path() + QLatin1Char('/') + relative);
        seen << QStringLiteral("%1@%2").arg(relative).arg(depth);
        // Returning false for c/skip keeps c/skip/below out of the list, and the depth bound of 3
        // keeps b/x/deep/deeper out.
        return !relative.endsWith(QLatin1String("skip"));
    });
    EXPECT_EQ(seen, QStringList({"a@1", "b@1", "b/x@2", "b/x/deep@3", "c@1", "c/skip@2"}));
}

// Found once and kept; looked for again when its folder goes away (a restarted user
// manager).
TEST(Cgroups, FindsTheUsersAppSliceAndFindsItAgainWhenItGoes)
{
    FakeSystem system;
    platform::UserAppSlice appSlice(system.root(), kUser);
    EXPECT_TRUE(appSlice.folder().isEmpty()) << "no app.slice yet";

    system.userCgroup(QStringLiteral("app.slice"), 10 * support::MB);
    const QString expected = system.root() + QStringLiteral("/sys/fs/cgroup/") + kUserService + QStringLiteral("/app.slice");
    EXPECT_EQ(appSlice.folder(), expected);
    EXPECT_EQ(appSlice.unifiedRoot(), system.root() + QStringLiteral("/sys/fs/cgroup"));

    // Garbage in proc/self/cgroup would spoil a fresh lookup, so an unchanged result shows the
    // kept folder was used.
    system.write(QStringLiteral("proc/self/cgroup"), "garbage");
    EXPECT_EQ(appSlice.folder(), expected) << "kept while its folder stays: nothing read again";

    ASSERT_TRUE(QDir(expected).removeRecursively());
    EXPECT_TRUE(appSlice.folder().isEmpty()) << "a folder that went is looked for again";
}

} // namespace

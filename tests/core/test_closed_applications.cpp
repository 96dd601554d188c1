#include "details/FakeProcTree.h"

#include <core/applications/ApplicationReader.h>
#include <core/watching/WatchingSession.h>

#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using namespace details_test;

constexpr uint32_t kStart = 1'700'000'000;
const QString kService = QStringLiteral("user.slice/user-4242.slice/user@4242.service");

// A cgroup-v2 machine whose user runs a browser (two units) and an editor, watched by
// a session whose applications are read from the same tree.
class ClosedApplicationsTest : public ::testing::Test {
protected:
    ClosedApplicationsTest()
    {
        tree.write(QStringLiteral("proc/self/cgroup"), "0::/" + kService.toUtf8() + "/app.slice/app-kestro.scope\n");
        tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 10000000 kB\nMemFree: 0 kB\nMemAvailable: 5000000 kB\n"
                                                   "Cached: 0 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
        tree.write(QStringLiteral("sys/fs/cgroup/cgroup.controllers"), "cpuset cpu io memory pids\n");
        tree.cgroup(kService, 1500 * kMB);
        tree.cgroup(app(""), 1200 * kMB);
        tree.write(QStringLiteral("data/applications/firefox.desktop"), "[Desktop Entry]\nName=Firefox\n");
        for (const char* unit : {"app-gnome-firefox-1.scope", "app-graphical.slice/app-firefox-2.scope",
                                 "app-org.gnome.Editor-3.scope"})
            tree.cgroup(app(QLatin1String(unit)), 100 * kMB);
    }
    static QString app(const QString& below)
    {
        return kService + QStringLiteral("/app.slice") + (below.isEmpty() ? QString() : QLatin1Char('/') + below);
    }
    void events(const QString& cgroup, const QByteArray& text)
    {
        tree.write(QStringLiteral("sys/fs/cgroup/") + cgroup + QStringLiteral("/memory.events"), text);
    }
    void kills(const QString& cgroup, int oomKill, int groupKill = 0)
    {
        events(cgroup, "low 0\nhigh 3\nmax 7\noom 2\noom_kill " + QByteArray::number(oomKill) + "\noom_group_kill "
                           + QByteArray::number(groupKill) + "\n");
    }
    // Two seconds of the owner's timer, 2 * step and the one after: the counts the
    // first asked for are read before the second, which takes them and tells what closed.
    std::vector<ApplicationClosed> tick(uint32_t step)
    {
        const size_t before = closed.size();
        for (const uint32_t second : {2 * step, 2 * step + 1}) {
            session.tick(kStart + second);
            EXPECT_TRUE(QTest::qWaitFor([this] { return !session.applications().isCountingKills(); }, 10'000));
        }
        return {closed.begin() + qsizetype(before), closed.end()};
    }

    FakeProcTree tree;
    WatchingSession session{tree.root(), platform::UserAppSlice(tree.root(), kUser), [this] {
                                return ApplicationList(tree.root(), kUser,
                                                       DesktopEntries({tree.path(QStringLiteral("data"))}, {}));
                            }};
    std::vector<ApplicationClosed> closed;
    QMetaObject::Connection recording = QObject::connect(
        &session, &WatchingSession::applicationClosed, [this](const ApplicationClosed& c) { closed.push_back(c); });
};

TEST_F(ClosedApplicationsTest, ARisenCountTellsTheApplicationOnceFromTheSecondReadOn)
{
    const QString firefox = app(QStringLiteral("app-gnome-firefox-1.scope"));
    const QString firefoxToo = app(QStringLiteral("app-graphical.slice/app-firefox-2.scope"));
    const QString editor = app(QStringLiteral("app-org.gnome.Editor-3.scope"));
    kills(app(""), 4);
    kills(firefox, 3);
    kills(firefoxToo, 1);
    kills(editor, 0);
    EXPECT_TRUE(tick(0).empty()) << "kills from before the first read are no news";
    EXPECT_TRUE(tick(1).empty());

    // Both of the browser's units lost a process: one closing, named by its desktop entry.
    kills(app(""), 6);
    kills(firefox, 4);
    kills(firefoxToo, 2);
    std::vector<ApplicationClosed> now = tick(2);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, QStringLiteral("firefox"));
    EXPECT_EQ(now[0].name, QStringLiteral("Firefox"));
    EXPECT_EQ(now[0].time, kStart + 4) << "when the counts were asked for";
    EXPECT_EQ(now[0].reason, ApplicationClosed::Reason::OomKill);
    EXPECT_TRUE(tick(3).empty()) << "a count that stays is told once";

    // The whole editor ended at once.
    kills(app(""), 8, 1);
    kills(editor, 2, 1);
    now = tick(4);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, QStringLiteral("org.gnome.Editor"));
    EXPECT_EQ(now[0].reason, ApplicationClosed::Reason::OomGroupKill);

    // A unit gone between two reads, whose kill only app.slice still counts.
    QDir(tree.path(QStringLiteral("sys/fs/cgroup/") + firefox)).removeRecursively();
    kills(app(""), 9, 1);
    now = tick(5);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, QStringLiteral("firefox"));
    // A unit that ends quietly is no closing.
    QDir(tree.path(QStringLiteral("sys/fs/cgroup/") + firefoxToo)).removeRecursively();
    EXPECT_TRUE(tick(6).empty());

    // The session keeps the closings for the history's marks, oldest first.
    ASSERT_EQ(session.closedApplications().size(), 3u);
    EXPECT_EQ(session.closedApplications().back().time, kStart + 10);
}

// Where memory.events is missing or holds no number, the counts are unknown: no
// closing is made up from them, and a count known again later starts a new baseline.
TEST_F(ClosedApplicationsTest, NoCountsNoClosings)
{
    const QString editor = app(QStringLiteral("app-org.gnome.Editor-3.scope"));
    for (uint32_t t = 0; t < 3; ++t)
        EXPECT_TRUE(tick(t).empty());
    events(editor, "oom_kill lots\noom_group_kill\n");
    events(app(""), "oom_kill -1\n");
    EXPECT_TRUE(tick(3).empty());
    kills(editor, 5);
    kills(app(""), 5);
    EXPECT_TRUE(tick(4).empty()) << "from unknown to 5 is no rise";
    kills(editor, 6);
    EXPECT_EQ(tick(5).size(), 1u);
}

TEST(ClosedApplications, NoUnitsNoClosings)
{
    FakeProcTree tree;
    tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/user.slice\n");
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 10000000 kB\nMemFree: 0 kB\nMemAvailable: 5000000 kB\n"
                                               "Cached: 0 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    tree.process(100, kUser, "/usr/bin/browser", 100 * 1024, 100);
    WatchingSession session{tree.root(), platform::UserAppSlice(tree.root(), kUser),
                            [&tree] { return ApplicationList(tree.root(), kUser, DesktopEntries({}, {})); }};
    int closings = 0;
    QObject::connect(&session, &WatchingSession::applicationClosed, [&closings] { ++closings; });
    // No app.slice, so no counts to read: no reader is made for them, however long
    // the session watches.
    for (uint32_t t = 0; t <= 2 * WatchingSession::kNoUnitsWait; ++t)
        session.tick(kStart + t);
    EXPECT_FALSE(session.readsApplications());
    EXPECT_EQ(closings, 0);
    EXPECT_EQ(session.history().lastHour().size(), 2 * WatchingSession::kNoUnitsWait + 1) << "the samples were taken";
}

// systemd-oomd names a cgroup from the hierarchy's root: only a unit under the user's
// own app.slice is one of the user's applications.
TEST(ClosedApplications, SystemdOomdsCgroupIsAnApplicationOnlyInTheUsersOwnAppSlice)
{
    const QString own = QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice");
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {own + QStringLiteral("/app-gnome-firefox-1234.scope"), QStringLiteral("firefox")},
        {own + QStringLiteral("/app-graphical.slice/app-org.gnome.Terminal-5.scope/tab"),
         QStringLiteral("org.gnome.Terminal")},
        {own + QStringLiteral(R"(/app-org.example.Beta\x2dtool@202.service)"), QStringLiteral("org.example.Beta-tool")},
        {QStringLiteral("/user.slice/user-1001.slice/user@1001.service/app.slice/app-firefox-1.scope"), std::nullopt},
        {QStringLiteral("/user.slice/user-1000.slice/user@1000.service/session.slice/gnome-shell.service"),
         std::nullopt},
        {QStringLiteral("/user.slice/user-1000.slice/session-2.scope"), std::nullopt},
        {QStringLiteral("/system.slice/firefox.service"), std::nullopt},
        {own, std::nullopt},
        {own + QStringLiteral("/app-graphical.slice"), std::nullopt},
        {own + QStringLiteral(".evil/app-firefox-1.scope"), std::nullopt},
        {own + QStringLiteral("/../../session-2.scope"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [cgroup, id] : cases)
        EXPECT_EQ(ClosedApplicationsDetector::appIdBelow(cgroup, own), id) << cgroup.toStdString();
    EXPECT_FALSE(ClosedApplicationsDetector::appIdBelow(own + QStringLiteral("/app-firefox-1.scope"), QString()))
        << "where the user's app.slice is unknown, nothing is";
}

TEST_F(ClosedApplicationsTest, SystemdOomdsKillOfAnOwnUnitIsTold)
{
    tick(0);
    session.systemdOomdKilled(QLatin1Char('/') + app(QStringLiteral("app-gnome-firefox-1.scope")), kStart + 7);
    session.systemdOomdKilled(QStringLiteral("/user.slice/user-4343.slice/user@4343.service/app.slice/app-x-1.scope"),
                              kStart + 7);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].id, QStringLiteral("firefox"));
    EXPECT_EQ(closed[0].name, QStringLiteral("Firefox"));
    EXPECT_EQ(closed[0].reason, ApplicationClosed::Reason::SystemdOomd);
    EXPECT_EQ(closed[0].time, kStart + 7);
}

} // namespace

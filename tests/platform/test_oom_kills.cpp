/*
 * Checks two sources of out-of-memory kill reports. parseOomKills and readOomKills take the
 * oom_kill and oom_group_kill counts from a cgroup's memory.events. Each count is optional, so a
 * line that is absent or unreadable stays unknown rather than zero. SystemdOomd listens on a D-Bus
 * connection for the Killed signal of org.freedesktop.oom1. Its test runs a private bus, owns the
 * service name from one connection and sends from a second, so it can check that only signals from
 * the name's owner reach the killed signal.
 */
#include "support/PrivateBus.h"

#include <platform/os/CgroupMemoryEvents.h>
#include <platform/os/SystemdOomd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace {

using platform::OomKills;

TEST(OomKills, ReadsTheTwoCountsAndLeavesWhatIsMissingOrGarbledUnknown)
{
    // An empty expectation means both counts are unknown. The largest 64-bit value is accepted;
    // "many" and "-1" are rejected; a bare "oom_kill" and "oom_kill_x" are ignored, while spaces
    // around a field are allowed.
    const std::vector<std::pair<QByteArray, OomKills>> cases{
        {"low 0\nhigh 12\nmax 3\noom 2\noom_kill 5\noom_group_kill 1\n", {5, 1}},
        // Before Linux 5.17 there is no oom_group_kill.
        {"low 0\nhigh 0\nmax 0\noom 0\noom_kill 0\n", {0, std::nullopt}},
        {"oom_kill 18446744073709551615\n", {18446744073709551615ull, std::nullopt}},
        {"oom_kill many\noom_group_kill -1\n", {}},
        {"oom_kill\noom_kill_x 4\n oom_group_kill  7 \n", {std::nullopt, 7}},
        {"\xff\xfe garbage", {}},
        {"", {}},
    };
    for (const auto& [text, kills] : cases)
        EXPECT_EQ(platform::parseOomKills(text), kills) << text.toStdString();

    QTemporaryDir folder;
    // The fresh folder has no memory.events, so neither count is known.
    EXPECT_FALSE(platform::readOomKills(folder.path()).known()) << "no memory.events: unknown, not zero";
    QFile events(folder.filePath(QStringLiteral("memory.events")));
    ASSERT_TRUE(events.open(QIODevice::WriteOnly));
    events.write("oom 1\noom_kill 2\noom_group_kill 0\n");
    events.close();
    // Once written, the file gives 2 kills and 0 group kills.
    EXPECT_EQ(platform::readOomKills(folder.path()), (OomKills{2, 0}));
}

// Sends systemd-oomd's Killed signal from connection, as the service or as anyone else.
void sendKilled(QDBusConnection& connection, const QString& cgroup)
{
    QDBusMessage killed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/oom1"),
                                                     QStringLiteral("org.freedesktop.oom1.Manager"),
                                                     QStringLiteral("Killed"));
    killed << cgroup << QStringLiteral("memory-pressure");
    ASSERT_TRUE(connection.send(killed));
    // A blocking call on the same connection returns only after the bus has handled the signal
    // sent before it, so the signal has been routed when sendKilled returns.
    connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                   QStringLiteral("/org/freedesktop/DBus"),
                                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

TEST(SystemdOomd, HearsKilledFromTheServiceAloneAndNothingWhereItIsNotThere)
{
    support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Made before any connection owns org.freedesktop.oom1, this listener must report that it is
    // not listening.
    platform::SystemdOomd before(bus.address());
    EXPECT_FALSE(before.listening()) << "no systemd-oomd on the bus";

    QDBusConnection oomd = bus.connect();
    // Only this connection owns the service name; impostor is a second connection on the same bus
    // without it.
    ASSERT_TRUE(oomd.registerService(QStringLiteral("org.freedesktop.oom1")));
    QDBusConnection impostor = bus.connect();
    // Created after the name is owned, this listener has a service to follow.
    platform::SystemdOomd listener(bus.address());
    ASSERT_TRUE(listener.listening());
    std::vector<std::pair<QString, QString>> heard;
    QObject::connect(&listener, &platform::SystemdOomd::killed,
                     [&heard](const QString& cgroup, const QString& reason) { heard.emplace_back(cgroup, reason); });

    // The bus has passed the impostor's signal on (the call after it was answered)
    // before the service sends its own: one the listener took would come first.
    sendKilled(impostor, QStringLiteral("/user.slice/impostor.scope"));
    sendKilled(oomd, QStringLiteral("/user.slice/app.scope"));
    // Waits up to ten seconds while processing events, for the first signal to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 10'000));
    // Were the impostor's signal accepted, it would have arrived first, so the first entry must be
    // the service's.
    EXPECT_EQ(heard[0], std::pair(QStringLiteral("/user.slice/app.scope"), QStringLiteral("memory-pressure")));
    sendKilled(impostor, QStringLiteral("/user.slice/impostor-again.scope"));
    sendKilled(oomd, QStringLiteral("/user.slice/other.scope"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 10'000));
    // Exactly two entries: neither impostor signal was heard.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, QStringLiteral("/user.slice/other.scope"));

    // An address with no bus behind it leaves the listener not listening, rather than failing the
    // process.
    platform::SystemdOomd nowhere(QStringLiteral("unix:path=/nonexistent/bus"));
    EXPECT_FALSE(nowhere.listening());
}

} // namespace

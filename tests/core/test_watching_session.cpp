#include "details/FakeProcTree.h"

#include <core/applications/ApplicationReader.h>
#include <core/watching/HistoryFile.h>
#include <core/watching/WatchingSession.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {
using namespace details_test;

constexpr uint32_t kStart = 1'700'000'000;

// A machine of 10 GB with a browser and an editor, watched by a session whose
// applications are read from the same tree.
class WatchingSessionTest : public ::testing::Test {
protected:
    WatchingSessionTest()
    {
        tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/\n");
        tree.process(100, kUser, "/usr/bin/browser", 100 * 1024, 100);
        tree.process(200, kUser, "/usr/bin/editor", 300 * 1024, 100);
        available(50);
    }

    void available(int percent)
    {
        const long long total = 10'000'000;
        tree.write(QStringLiteral("proc/meminfo"),
                   "MemTotal: " + QByteArray::number(total)
                       + " kB\nMemFree: 0 kB\nMemAvailable: " + QByteArray::number(total * percent / 100)
                       + " kB\nCached: 0 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    }
    // The browser holds more: its resident size moves, so it is read again.
    void browserHolds(long pssKb, long residentPages)
    {
        tree.write(QStringLiteral("proc/100/smaps_rollup"), "Pss: " + QByteArray::number(qlonglong(pssKb)) + " kB\n");
        tree.stat(100, 1100, residentPages);
    }
    // One second of the owner's timer; what it asked for has come before the next.
    void tick(uint32_t second)
    {
        session.tick(kStart + second);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !session.applications().isReading(); }, 10'000));
    }

    FakeProcTree tree;
    WatchingSession session{tree.root(), platform::UserAppSlice(tree.root(), kUser),
                            [this] { return ApplicationList(tree.root(), kUser, DesktopEntries({}, {})); }};
};

TEST_F(WatchingSessionTest, WarnsOnceTheApplicationsAreReadNamingTheOneThatGrew)
{
    std::vector<LowMemoryWarning> warnings;
    QObject::connect(&session, &WatchingSession::lowMemory,
                     [&warnings](const LowMemoryWarning& warning) { warnings.push_back(warning); });
    for (uint32_t t = 0; t < 5; ++t)
        tick(t);
    EXPECT_EQ(session.history().lastHour().size(), 5u);
    EXPECT_FALSE(session.lastingLowMemory());

    available(15); // getting short: the minute's snapshot
    tick(5);
    browserHolds(900 * 1024, 300);
    available(4);
    for (uint32_t t = 6; t <= 16 && warnings.empty(); ++t)
        tick(t);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.empty(); }, 10'000));
    ASSERT_EQ(warnings.size(), 1u);
    const LowMemoryWarning& warning = warnings[0];
    EXPECT_EQ(warning.sample.time, kStart + 16);
    EXPECT_EQ(warning.spanSeconds, 11);
    ASSERT_TRUE(warning.grewMost);
    EXPECT_EQ(warning.grewMost->id, QStringLiteral("browser"));
    EXPECT_EQ(warning.grewMost->growth(), 800 * kMB);
    ASSERT_TRUE(warning.largest);
    EXPECT_EQ(warning.largest->id, QStringLiteral("browser"));
    ASSERT_TRUE(session.lastingLowMemory());
    EXPECT_EQ(session.lastingLowMemory()->time, kStart + 16);

    // Turned off, the watch forgets: no line in the tray, no warning, nothing read.
    session.setWarningsOn(false);
    EXPECT_FALSE(session.lastingLowMemory());
    for (uint32_t t = 17; t < 40; ++t)
        tick(t);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(session.history().lastHour().size(), 40u) << "the history goes on";
}

TEST_F(WatchingSessionTest, PlentyOfMemoryReadsNoApplications)
{
    int reads = 0;
    ApplicationReader& reader = session.applications();
    QObject::connect(&reader, &ApplicationReader::rowsRead, [&reads] { ++reads; });
    for (uint32_t t = 0; t < 30; ++t)
        tick(t);
    EXPECT_EQ(reads, 0);
}

// The browser's smaps_rollup is a pipe that gives its figures only when this test
// writes them: a read on this thread would wait here for ever. The ticks return, and
// the warning comes once the read it waited for could end.
TEST_F(WatchingSessionTest, TheTicksWaitForNoReadOfTheApplications)
{
    const QString rollup = tree.path(QStringLiteral("proc/100/smaps_rollup"));
    QFile::remove(rollup);
    ASSERT_EQ(::mkfifo(QFile::encodeName(rollup).constData(), 0600), 0);
    std::vector<LowMemoryWarning> warnings;
    QObject::connect(&session, &WatchingSession::lowMemory,
                     [&warnings](const LowMemoryWarning& warning) { warnings.push_back(warning); });
    available(4);
    for (uint32_t t = 0; t <= 10; ++t)
        session.tick(kStart + t);
    EXPECT_TRUE(session.applications().isReading()) << "the snapshot's read waits on the pipe";
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(session.history().lastHour().size(), 11u);

    // The snapshot's read opens the pipe; the warning's, folded in after it, keeps what
    // that one read of the browser.
    QFile pipe(rollup);
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    pipe.write("Pss: 2048000 kB\n");
    pipe.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.empty(); }, 10'000));
    ASSERT_TRUE(warnings[0].largest);
    EXPECT_EQ(warnings[0].largest->id, QStringLiteral("browser"));
    EXPECT_EQ(warnings[0].sample.time, kStart + 10);
}

// The history file is read at the first tick and written once the ticks' time has
// gone ten minutes past that, then ten minutes past each writing: never in between.
TEST_F(WatchingSessionTest, TheHistoryIsWrittenEveryTenMinutesOfTheTicksTime)
{
    QTemporaryDir state;
    const QString path = state.filePath(QStringLiteral("Kestro/history"));
    session.keepHistoryIn(path);
    for (uint32_t t = 0; t <= 2 * WatchingSession::kSaveSeconds; ++t) {
        session.tick(kStart + t);
        const bool written = QFileInfo::exists(path);
        if (t == WatchingSession::kSaveSeconds || t == 2 * WatchingSession::kSaveSeconds) {
            ASSERT_TRUE(written) << "second " << t;
            QFile::remove(path);
        } else {
            ASSERT_FALSE(written) << "second " << t;
        }
    }
}

// Each read of the applications, whoever asked for it, gives its minute the largest
// applications; a minute without a read keeps none. Saved at the end and read by
// the next run an hour later, the day goes on after a gap.
TEST_F(WatchingSessionTest, TheDayNamesTheLargestApplicationsAndOutlivesTheRun)
{
    QTemporaryDir state;
    const QString path = state.filePath(QStringLiteral("Kestro/history"));
    session.keepHistoryIn(path);
    session.saveHistory();
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written before the file was read";
    tick(0);
    session.applications().requestRead();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !session.applications().isReading(); }, 10'000));
    for (uint32_t t = 1; t < 150; ++t)
        tick(t);
    session.saveHistory();
    ASSERT_EQ(session.history().lastDay().size(), 3u) << "the minute under way is kept at the end";
    const std::vector<ApplicationFigure> first = session.history().applicationsOfDay(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], (ApplicationFigure{QStringLiteral("editor"), 300 * 1024}));
    EXPECT_EQ(first[1], (ApplicationFigure{QStringLiteral("browser"), 100 * 1024}));
    EXPECT_TRUE(session.history().applicationsOfDay(1).empty());

    WatchingSession next(tree.root(), platform::UserAppSlice(tree.root(), kUser),
                         [this] { return ApplicationList(tree.root(), kUser, DesktopEntries({}, {})); });
    next.keepHistoryIn(path);
    for (uint32_t t = 3600; t < 3600 + 61; ++t)
        next.tick(kStart + t);
    const MemoryHistory::DayRing& day = next.history().lastDay();
    ASSERT_EQ(day.size(), 4u);
    EXPECT_EQ(day.at(0).time, kStart - kStart % 60);
    EXPECT_EQ(next.history().applicationsOfDay(0), first);
    EXPECT_GT(day.at(3).time - day.at(2).time, MemoryHistory::kDayGapSeconds);
}

TEST(WatchingSessionApplications, TheLargestAreApplicationsAndProgramsAlone)
{
    const auto row = [](ApplicationUsage::Kind kind, const char* id, uint64_t kib) {
        ApplicationUsage usage;
        usage.kind = kind;
        usage.id = QString::fromUtf8(id);
        usage.memory = kib * 1024;
        return usage;
    };
    using Kind = ApplicationUsage::Kind;
    const std::vector<ApplicationUsage> rows{
        row(Kind::System, "system", 9000), row(Kind::Application, "a", 10), row(Kind::Session, "session", 8000),
        row(Kind::Program, "b", 60),       row(Kind::Application, "c", 30), row(Kind::Application, "d", 50),
        row(Kind::Application, "e", 20),   row(Kind::Application, "f", 40)};
    EXPECT_EQ(WatchingSession::largestApplications(rows),
              (std::vector<ApplicationFigure>{{QStringLiteral("b"), 60},
                                              {QStringLiteral("d"), 50},
                                              {QStringLiteral("f"), 40},
                                              {QStringLiteral("c"), 30},
                                              {QStringLiteral("e"), 20}}));
    EXPECT_TRUE(WatchingSession::largestApplications({}).empty());
}

TEST(ApplicationReader, ReadsOffThisThreadOneReadAtATimeFoldingTheAsksMeanwhile)
{
    FakeProcTree tree;
    tree.write(QStringLiteral("proc/self/cgroup"), "12:memory:/\n");
    tree.process(100, kUser, "/usr/bin/browser", 100 * 1024, 100);
    ApplicationReader reader(ApplicationList(tree.root(), kUser, DesktopEntries({}, {})));
    std::vector<ApplicationRead> reads;
    QObject::connect(&reader, &ApplicationReader::rowsRead,
                     [&reads](const ApplicationRead& read) { reads.push_back(read); });
    ApplicationUsage browser;
    browser.kind = ApplicationUsage::Kind::Program;
    browser.id = QStringLiteral("browser");
    browser.folder = QStringLiteral("/usr/bin");
    reader.follow(browser.key());
    EXPECT_EQ(reader.requestRead(), 1u);
    EXPECT_TRUE(reader.isReading());
    EXPECT_EQ(reader.requestRead(), 2u);
    EXPECT_EQ(reader.requestRead(), 2u) << "folded into the one after the read under way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader.isReading(); }, 10'000));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].serial, 1u);
    EXPECT_EQ(reads[1].serial, 2u);
    ASSERT_EQ(reads[1].rows.size(), 1u);
    EXPECT_EQ(reads[1].followedKey, reads[1].rows[0].key());
    ASSERT_EQ(reads[1].processes.size(), 1u) << "the followed row's processes come with it";
    EXPECT_EQ(reads[1].processes[0].pid, 100);
    ASSERT_TRUE(reads[1].reclaim);
    EXPECT_FALSE(reads[1].reclaim->possible()) << "a program is no unit";

    // Made and gone while a read runs: the thread is joined, nothing is left behind.
    auto brief = std::make_unique<ApplicationReader>(ApplicationList(tree.root(), kUser, DesktopEntries({}, {})));
    brief->requestRead();
    brief.reset();
}

} // namespace

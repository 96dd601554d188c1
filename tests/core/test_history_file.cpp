/*
 * Round-trips a day of per-minute memory figures through the history file. Each test fills a
 * MemoryHistory by recording seconds or restoring whole minutes, saves or encodes it, then loads
 * or decodes it into a fresh MemoryHistory checked figure by figure. The tests cover unknown
 * figures surviving, only minutes from the last day up to now being read back, and unreadable
 * content at the path being renamed aside with a one-line notice. They also check that a full day
 * of long ids stays within the size limit by dropping the oldest minutes' application ids. Each
 * test works in its own temporary folder.
 */
#include <core/language/Language.h>
#include <core/watching/HistoryFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kNow = 1'700'006'400; // a whole minute

// Every figure except time and used memory is fixed, so a mismatch in expectSameDay points at the
// time, the used figure or the applications.
MemorySample minuteAt(uint32_t time, uint64_t used)
{
    MemorySample sample{};
    sample.time = time;
    sample.totalKiB = 16'000'000;
    sample.usedKiB = used;
    sample.cachedKiB = 2'000'000;
    sample.swapUsedKiB = 300;
    sample.compressedKiB = 120;
    sample.pressureSome = 150;
    sample.pressureFull = 20;
    return sample;
}

// Sizes are asserted first, so the index loop never reads past the shorter list.
void expectSameDay(const MemoryHistory& a, const MemoryHistory& b)
{
    ASSERT_EQ(a.lastDay().size(), b.lastDay().size());
    for (std::size_t i = 0; i < a.lastDay().size(); ++i) {
        const MemorySample &x = a.lastDay().at(i), &y = b.lastDay().at(i);
        EXPECT_EQ(x.time, y.time);
        EXPECT_EQ(x.totalKiB, y.totalKiB);
        EXPECT_EQ(x.usedKiB, y.usedKiB);
        EXPECT_EQ(x.cachedKiB, y.cachedKiB);
        EXPECT_EQ(x.swapUsedKiB, y.swapUsedKiB);
        EXPECT_EQ(x.compressedKiB, y.compressedKiB);
        EXPECT_EQ(x.pressureSome, y.pressureSome);
        EXPECT_EQ(x.pressureFull, y.pressureFull);
        EXPECT_EQ(a.applicationsOfDay(i), b.applicationsOfDay(i)) << "minute " << i;
    }
}

class HistoryFileTest : public ::testing::Test {
protected:
    // English is selected because the set-aside reasons below are matched as English text.
    HistoryFileTest() { Language::use(Language::kEnglishKey); }

    // The file sits two folders below the temporary folder, so writeFile creates its parent
    // folders before opening it.
    QString path() const { return folder.filePath(QStringLiteral("state/Kestro/history")); }
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
};

// Recorded second by second, applications noted, the last minute closed at the end:
// read back, the day is the same, unknown figures still unknown.
TEST_F(HistoryFileTest, TheDayReadsBackAsItWasKept)
{
    MemoryHistory kept;
    const uint32_t start = kNow - 600;
    // start is ten whole minutes before kNow, so seconds 0 to 59 fill the first minute, 60 to 119
    // the second, and 120 to 149 a third, partial minute.
    for (uint32_t t = start; t < start + 150; ++t) {
        MemorySample sample = minuteAt(t, 8'000'000 + (t - start) * 1000);
        if (t >= start + 60 && t < start + 120) { // a minute without pressure or compressed memory
            sample.pressureSome = sample.pressureFull = MemorySample::kUnknownPressure;
            sample.compressedKiB = MemorySample::kNoCompressedMemory;
        }
        kept.record(sample);
        // Applications are noted only in the first and third minutes, which leaves the second with
        // none. The first id in the third minute mixes a non-ASCII letter, a comma, quotes and a
        // newline, so the encoding has to carry arbitrary text.
        if (t == start + 10)
            kept.noteApplications({{QStringLiteral("firefox"), 900'000}, {QStringLiteral("code"), 400'000}});
        if (t == start + 130) {
            kept.noteApplications({{QStringLiteral("edítor, \"quoted\"\n"), 500'000},
                                   {QStringLiteral("firefox"), 450'000},
                                   {QStringLiteral("a"), 5},
                                   {QStringLiteral("b"), 4},
                                   {QStringLiteral("c"), 3},
                                   {QStringLiteral("sixth, left out"), 2}});
        }
    }
    // Closing the partial third minute, seconds 120 to 149, is what brings the day to three
    // minutes.
    kept.closeCurrentMinute();
    ASSERT_EQ(kept.lastDay().size(), 3u);
    EXPECT_EQ(kept.applicationsOfDay(1).size(), 0u) << "no read in that minute";
    EXPECT_EQ(kept.applicationsOfDay(2).size(), MemoryHistory::kLargestApplications);
    EXPECT_FALSE(kept.lastDay().at(1).compressedKnown());

    ASSERT_TRUE(HistoryFile::save(path(), kept));
    // The mask leaves out Qt's User permission bits, which depend on who runs the test, and keeps
    // the owner, group and others bits.
    const QFileDevice::Permissions everyone(QFlag(0x7077)); // owner, group and others
    EXPECT_EQ(QFileInfo(QFileInfo(path()).absolutePath()).permissions() & everyone,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        << "the folder is its user's alone";
    MemoryHistory read;
    const HistoryFile::LoadResult loaded = HistoryFile::load(path(), kNow, read);
    EXPECT_EQ(loaded.outcome, HistoryFile::LoadResult::Outcome::Read);
    EXPECT_TRUE(loaded.notice.isEmpty());
    expectSameDay(kept, read);
}

TEST_F(HistoryFileTest, OnlyTheMinutesOfTheLastDayAreRead)
{
    MemoryHistory kept;
    // Of these six minutes, the one a day and a minute old and the one exactly a day old fall
    // outside the day, and kNow + 60 lies after now. Only kNow minus a day plus 60, kNow - 60 and
    // kNow remain.
    for (const uint32_t time : {kNow - HistoryFile::kDaySeconds - 60, kNow - HistoryFile::kDaySeconds,
                                kNow - HistoryFile::kDaySeconds + 60, kNow - 60, kNow, kNow + 60})
        kept.restoreMinute(minuteAt(time, 1), {{QStringLiteral("app"), 1}});
    MemoryHistory read;
    // decode returns its trouble as text; an empty string means the bytes were read.
    ASSERT_TRUE(HistoryFile::decode(HistoryFile::encode(kept), kNow, read).isEmpty());
    ASSERT_EQ(read.lastDay().size(), 3u) << "a day old or more, or later than now (a clock set back): left out";
    EXPECT_EQ(read.lastDay().at(0).time, kNow - HistoryFile::kDaySeconds + 60);
    EXPECT_EQ(read.lastDay().at(2).time, kNow);
}

// Whatever lies at the path that is no history Kestro reads is renamed aside with
// one line that names it, and the day starts empty; nothing is set aside when there
// is no file.
TEST_F(HistoryFileTest, WhatIsNoHistoryIsSetAside)
{
    MemoryHistory kept;
    for (uint32_t i = 0; i < 30; ++i)
        kept.restoreMinute(minuteAt(kNow - 3600 + i * 60, i), {{QStringLiteral("firefox"), i}});
    const QByteArray good = HistoryFile::encode(kept);
    QByteArray flipped = good;
    // Flipping one bit in the middle must be reported as damage rather than read back as other
    // figures.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    QByteArray newer = good;
    // Only the version differs from a good file, so this case fails on the version alone.
    newer[16] = char(2); // the version's low byte
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"another program's file", "[General]\nkey=value\n", "not a history file of Kestro's"},
        {"an empty file", "", "not a history file of Kestro's"},
        {"cut short", good.first(good.size() - 7), "damaged or cut short"},
        {"the header alone", good.first(18), "damaged or cut short"},
        {"a byte changed", flipped, "damaged or cut short"},
        {"a later format", newer, "written in a format this Kestro does not read"},
        {"larger than 1 MB", good + QByteArray(HistoryFile::kMaxBytes, '\0'), "larger than 1 MB"},
    };
    for (const Case& c : cases) {
        writeFile(c.bytes);
        MemoryHistory read;
        const HistoryFile::LoadResult loaded = HistoryFile::load(path(), kNow, read);
        EXPECT_EQ(loaded.outcome, HistoryFile::LoadResult::Outcome::SetAside) << c.what;
        EXPECT_TRUE(read.lastDay().empty()) << c.what;
        EXPECT_TRUE(loaded.notice.contains(path()) && loaded.notice.contains(QString::fromUtf8(c.reason))
                    && loaded.notice.contains(HistoryFile::setAsidePath(path())))
            << c.what << ": " << loaded.notice.toStdString();
        EXPECT_FALSE(loaded.notice.contains(QLatin1Char('\n'))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(path())) << c.what;
        QFile aside(HistoryFile::setAsidePath(path()));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(aside.readAll(), c.bytes) << c.what << ": kept as it was, replacing the one before";
    }

    // A folder where the file should be is set aside the same way.
    QFile::remove(HistoryFile::setAsidePath(path()));
    // A folder is made at the file's own path; load has to rename it aside rather than simply fail
    // to open it.
    QDir().mkpath(path());
    MemoryHistory read;
    EXPECT_EQ(HistoryFile::load(path(), kNow, read).outcome, HistoryFile::LoadResult::Outcome::SetAside);
    EXPECT_TRUE(QFileInfo(HistoryFile::setAsidePath(path())).isDir());

    // With the folder renamed aside, nothing is left at the path, so this load reports the file
    // missing and gives no notice.
    const HistoryFile::LoadResult missing = HistoryFile::load(path(), kNow, read);
    EXPECT_EQ(missing.outcome, HistoryFile::LoadResult::Outcome::Missing);
    EXPECT_TRUE(missing.notice.isEmpty());
}

// A day whose every minute names five applications never seen before, each with a
// long id: the file stays within 1 MB, and what is left out is the oldest minutes'.
TEST_F(HistoryFileTest, AFullDayOfLongIdsStaysWithinAMegabyte)
{
    MemoryHistory kept;
    // The first minute lies kDaySamples - 1 minutes before kNow, so the last lands exactly on kNow
    // and every minute is within the day.
    const uint32_t first = kNow - uint32_t(MemoryHistory::kDaySamples - 1) * 60;
    for (uint32_t i = 0; i < MemoryHistory::kDaySamples; ++i) {
        std::vector<ApplicationFigure> largest;
        for (int a = 0; a < 5; ++a)
            largest.push_back({QStringLiteral("%1-%2-").arg(i).arg(a) + QString(240, QLatin1Char('x')), 1000u - a});
        kept.restoreMinute(minuteAt(first + i * 60, i), largest);
    }
    ASSERT_EQ(kept.lastDay().size(), MemoryHistory::kDaySamples);
    const QByteArray bytes = HistoryFile::encode(kept);
    // The encoder itself has to keep the file within kMaxBytes; the checks below show that it does
    // so by giving up the oldest minutes' ids rather than any samples.
    EXPECT_LE(bytes.size(), HistoryFile::kMaxBytes);
    MemoryHistory read;
    ASSERT_TRUE(HistoryFile::decode(bytes, kNow, read).isEmpty());
    ASSERT_EQ(read.lastDay().size(), MemoryHistory::kDaySamples) << "every minute's figures are kept";
    EXPECT_EQ(read.applicationsOfDay(MemoryHistory::kDaySamples - 1),
              kept.applicationsOfDay(MemoryHistory::kDaySamples - 1));
    EXPECT_TRUE(read.applicationsOfDay(0).empty()) << "the oldest minute's ids did not fit";
}

} // namespace

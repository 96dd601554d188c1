/*
 * Tests SettingsFile, which keeps settings in config.ini as numbered lines: the start-with-system
 * value, the minutes, the language key, then an optional usage threshold and an optional
 * low-memory warning switch. Reading accepts any line ending and turns away control characters in
 * the first three lines. It reads only regular files, and only their start. compose writes CRLF
 * lines and leaves off any trailing line that is at its default.
 */
#include <core/settings/SettingsFile.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The line is trimmed and parsed as a number, then rounded to the nearest integer with halves
// going to the even one. Only 0, 1 and 2 are accepted: "1.5" gives 2, "2.5" gives 2, and "-0.4"
// gives 0. Empty text, inner spaces, a comma decimal, inf, nan and results such as 3 or 1.51e9 are
// refused.
TEST(SettingsFile, FirstLineGivesACheckBoxValueOnlyForZeroOneOrTwo)
{
    const struct {
        const char* line;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"2", 2},
        {" 1 ", 1},
        {"+1", 1},
        {"1.0", 1},
        {"1e0", 1},
        // halves go to the even neighbour
        {"0.5", 0},
        {"1.5", 2},
        {"2.5", 2},
        {"-0.4", 0},
        {"3", std::nullopt},
        {"-1", std::nullopt},
        {"1.51e9", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"1 1", std::nullopt},
        {"1,5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFile::checkBoxValue(QString::fromLatin1(c.line)), c.value) << '"' << c.line << '"';
}

// Files as editors on any system leave them, built here byte by byte.
TEST(SettingsFile, TheFileGivesItsLanguageOnlyWhenItReadsWithACheckBoxValue)
{
    // Builds the three lines with a fixed minutes line of "5", since only the first line and the
    // language key matter here.
    const auto lines = [](const char* first, const char* key) {
        return std::optional<SettingsFile::Lines>(
            SettingsFile::Lines{QString::fromLatin1(first), QStringLiteral("5"), QString::fromLatin1(key)});
    };
    // When the first line is not a check box value, or there is no file, the shown key falls back
    // to "spanish". Otherwise the key is shown as written, even if it is unknown.
    const struct {
        std::optional<SettingsFile::Lines> lines;
        const char* shown;
    } cases[] = {
        {lines("1", "english"), "english"},
        {lines("0", "spanish"), "spanish"},
        // an unknown key is kept, so saving writes it back as it was
        {lines("2", "french"), "french"},
        {lines("x", "english"), "spanish"},
        {std::nullopt, "spanish"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFile::shownLanguageKey(c.lines), QString::fromLatin1(c.shown)) << c.shown;
}

// CR alone, LF and CRLF each end one line. In "1\n2\r\n\r\r\n", the lone CR ends an empty third
// line. A file with only two ended lines is refused. The fourth line gives the threshold after
// spaces and tabs are trimmed. An inner space, a control character or text there gives 0 but
// leaves the file valid. NUL, 0x1f, a tab or DEL in the first three lines refuses the whole file.
// Bytes 0xa0 and 0xff read as U+00A0 and U+00FF.
TEST(SettingsFile, LinesEndAtCrLfCrOrLfAndAControlCharacterSpoilsTheFile)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("config.ini"));
    using Three = std::array<QString, 3>;
    const struct {
        QByteArray bytes;
        std::optional<Three> lines;
        int threshold;
    } cases[] = {
        {"1\r\n15\r\nenglish\r\n", Three{"1", "15", "english"}, 0},
        {"1\r15\renglish", Three{"1", "15", "english"}, 0},
        {"1\n15\nenglish\n", Three{"1", "15", "english"}, 0},
        {"1\n2\r\n\r\r\n", Three{"1", "2", ""}, 0},
        {"1\n\n\n", Three{"1", "", ""}, 0},
        {"0\r\n0\r\n\r\n", Three{"0", "0", ""}, 0},
        {"0\r\n0\r\n", std::nullopt, 0}, // the third line is past the end
        {"0\n0\n", std::nullopt, 0},
        {"0\r\n0\r\nx\r\nmore\r\n", Three{"0", "0", "x"}, 0},
        {"0\r\n0\r\nx\r\n75\r\nmore\r\n", Three{"0", "0", "x"}, 75},
        {"0\n0\nx\n99", Three{"0", "0", "x"}, 99},
        {"0\r\n0\r\nx\r\n60 \r\n", Three{"0", "0", "x"}, 60}, // spaces left by a hand edit
        {"0\r\n0\r\nx\r\n \t75  \r\n", Three{"0", "0", "x"}, 75},
        {"0\r\n0\r\nx\r\n6 0\r\n", Three{"0", "0", "x"}, 0},
        {"0\n0\nx\n\x01"
         "75\n",
         Three{"0", "0", "x"}, 0},
        {"", std::nullopt, 0},
        {QByteArray("0\r\n\0\r\nx\r\n", 9), std::nullopt, 0},
        {"\x1f\r\n0\r\nx\r\n", std::nullopt, 0},
        {"0\r\n0\r\nx\ty\r\n", std::nullopt, 0},
        {"0\r\n0\r\n\x7f\r\n", std::nullopt, 0},
        {"0\r\n0\r\n\xa0\xff\r\n", Three{"0", "0", QStringLiteral("\u00a0\u00ff")}, 0},
    };
    // Every case rewrites the same path. WriteOnly truncates the file, so no bytes from the
    // previous case remain.
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const auto read = SettingsFile::read(path);
        ASSERT_EQ(read.has_value(), c.lines.has_value()) << c.bytes.toStdString();
        if (read) {
            EXPECT_EQ(read->startWithSystem, (*c.lines)[0]);
            EXPECT_EQ(read->minutes, (*c.lines)[1]);
            EXPECT_EQ(read->languageKey, (*c.lines)[2]);
            EXPECT_EQ(read->usageThreshold, c.threshold) << c.bytes.toStdString();
        }
    }
}

// The threshold argument defaults to 0, and at 0 only three lines are written.
TEST(SettingsFile, TheFourthLineIsWrittenOnlyWhenTheThresholdIsOn)
{
    EXPECT_EQ(SettingsFile::compose(1, QStringLiteral("15"), QStringLiteral("english")),
              QByteArray("1\r\n15\r\nenglish\r\n"));
    EXPECT_EQ(SettingsFile::compose(0, QStringLiteral("1000"), QStringLiteral("spanish"), 80),
              QByteArray("0\r\n1000\r\nspanish\r\n80\r\n"));
}


TEST(SettingsFile, TheLowMemoryWarningIsOnUnlessAFifthLineSaysZero)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("config.ini"));
    // A fifth line of "0" turns the warning off even without a line end. A missing fifth line, or
    // "1", leaves it on. When the threshold is 0 but the warning is off, compose writes an empty
    // fourth line so that "0" stays fifth.
    struct Case {
        QByteArray bytes;
        int threshold;
        bool warn;
    } cases[] = {
        {"1\r\n5\r\nEspañol\r\n", 0, true}, // written by earlier versions
        {"1\r\n5\r\nEspañol\r\n80\r\n", 80, true},   {"1\r\n5\r\nEspañol\r\n\r\n0\r\n", 0, false},
        {"1\r\n5\r\nEspañol\r\n80\r\n0", 80, false}, {"1\r\n5\r\nEspañol\r\n80\r\n1\r\n", 80, true},
    };
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const auto lines = SettingsFile::read(path);
        ASSERT_TRUE(lines) << c.bytes.toStdString();
        EXPECT_EQ(lines->usageThreshold, c.threshold) << c.bytes.toStdString();
        EXPECT_EQ(lines->warnWhenLow, c.warn) << c.bytes.toStdString();
    }
    // On, as by default, adds nothing to what earlier versions wrote.
    EXPECT_EQ(SettingsFile::compose(1, QStringLiteral("5"), QStringLiteral("English"), 0, true),
              QByteArray("1\r\n5\r\nEnglish\r\n"));
    EXPECT_EQ(SettingsFile::compose(1, QStringLiteral("5"), QStringLiteral("English"), 0, false),
              QByteArray("1\r\n5\r\nEnglish\r\n\r\n0\r\n"));
    EXPECT_EQ(SettingsFile::compose(1, QStringLiteral("5"), QStringLiteral("English"), 75, false),
              QByteArray("1\r\n5\r\nEnglish\r\n75\r\n0\r\n"));
}

// Something other than a file where config.ini belongs (a pipe nobody writes to, a
// device that never ends, a folder) reads as no file, at once; a long file reads as
// its first lines.
TEST(SettingsFile, OnlyARegularFileIsReadAndOnlyItsStart)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // The pipe has no writer, so a plain open for reading would block forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.ini");
    // The /dev/zero link never ends, and the third read targets the temporary folder itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Read on a thread of its own, so that a read that blocks fails the test rather
    // than hanging it: the watchdog opens the pipe for writing, which ends any wait.
    std::atomic<bool> done{false};
    std::atomic<bool> unblocked{false};
    std::thread watchdog([&] {
        // The watchdog checks every 10 ms, up to 3000 times, which is about 30 seconds.
        for (int i = 0; i < 3000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            // unblocked records that the rescue was needed, and that fails the test. The fd check
            // covers the case where no reader is waiting, because then the non-blocking open fails
            // and there is nothing to close.
            unblocked = true;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    const bool fifoRead = SettingsFile::read(fifo).has_value();
    const bool zeroRead = SettingsFile::read(zero).has_value();
    const bool folderRead = SettingsFile::read(dir.path()).has_value();
    done = true;
    watchdog.join();
    EXPECT_FALSE(unblocked) << "a read waited on the pipe";
    EXPECT_FALSE(fifoRead);
    EXPECT_FALSE(zeroRead);
    EXPECT_FALSE(folderRead);

    const QString longFile = dir.filePath("long.ini");
    QFile out(longFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A megabyte of empty lines follows the three settings lines, and the language is still read,
    // so what lies past the lines that are used does not spoil the file.
    out.write("1\r\n5\r\nenglish\r\n" + QByteArray(1 << 20, '\n'));
    out.close();
    const auto lines = SettingsFile::read(longFile);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->languageKey, "english");
}

} // namespace

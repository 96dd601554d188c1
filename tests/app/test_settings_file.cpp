#include <app/SettingsFile.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SettingsFile, FirstLineGivesACheckBoxValueOnlyForZeroOneOrTwo)
{
    const struct {
        const char* line;
        std::optional<int> value;
    } cases[] = {
        {"0", 0}, {"1", 1}, {"2", 2}, {" 1 ", 1}, {"+1", 1}, {"1.0", 1}, {"1e0", 1},
        // halves go to the even neighbour
        {"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"-0.4", 0},
        {"3", std::nullopt}, {"-1", std::nullopt}, {"1.51e9", std::nullopt}, {"x", std::nullopt},
        {"", std::nullopt}, {"1 1", std::nullopt}, {"1,5", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFile::checkBoxValue(QString::fromLatin1(c.line)), c.value) << '"' << c.line << '"';
}

TEST(SettingsFile, LinesEndAtCarriageReturnsOnly)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("config.ini"));
    const struct {
        QByteArray bytes;
        std::optional<std::array<QString, 3>> lines;
    } cases[] = {
        {"1\r\n15\r\nenglish\r\n", std::array<QString, 3>{"1", "15", "english"}},
        {"1\r15\renglish", std::array<QString, 3>{"1", "15", "english"}},
        {"1\n2\r\n\r\r\n", std::array<QString, 3>{"1\n2", "", ""}},
        {"0\r\n0\r\n\r\n", std::array<QString, 3>{"0", "0", ""}},
        {"0\r\n0\r\n", std::nullopt}, // the third line is past the end
        {"0\r\n0\r\nx\r\nmore\r\n", std::array<QString, 3>{"0", "0", "x"}},
        {"", std::nullopt},
    };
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
        }
    }
}

} // namespace

/*
 * Tests the desktop autostart entry. The fixture points XDG_CONFIG_HOME and HOME into a fresh
 * temporary folder for each test and puts them back afterwards, so no test touches the real
 * configuration. Two local readers, stringValueAsRead and execArgumentAsLaunched, undo the
 * escaping a desktop undoes when it reads an entry. This lets each test check that whatever path
 * is written comes back unchanged, not just that the text matches.
 */
#include "platform/os/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points XDG_CONFIG_HOME and HOME into a temporary folder for one test.
class AutostartTest : public ::testing::Test {
protected:
    // The old values are read in the initializer list, before the body changes them.
    // hadConfigHome_ is kept apart because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    AutostartTest()
        : savedConfigHome_(qgetenv("XDG_CONFIG_HOME"))
        , hadConfigHome_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        , savedHome_(qgetenv("HOME"))
    {
        // The space in "config home" puts a space into every entry path the tests expect.
        configHome = temp.path() + QStringLiteral("/config home");
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        qputenv("HOME", (temp.path() + QStringLiteral("/home")).toUtf8());
    }
    ~AutostartTest() override
    {
        // An unset XDG_CONFIG_HOME is unset again rather than left empty, because an empty value
        // is a case the writer handles on its own.
        if (hadConfigHome_)
            qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        else
            qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", savedHome_);
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // An absent file reads as "<missing>", so it can never equal an expected empty text and
        // shows up plainly in a failure.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir temp;
    QString configHome;

private:
    QByteArray savedConfigHome_;
    bool hadConfigHome_;
    QByteArray savedHome_;
};

// Reads a string value back the way a desktop does: \s, \n, \t, \r and \\.
QString stringValueAsRead(const QString& value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        // A backslash that ends the value is kept as it is. Any other escaped character stands for
        // itself, so "\\\\" gives one backslash.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n')   ? QChar('\n')
                         : next == QLatin1Char('t') ? QChar('\t')
                         : next == QLatin1Char('r') ? QChar('\r')
                         : next == QLatin1Char('s') ? QChar(' ')
                                                    : next;
        } else {
            unescaped += value[i];
        }
    }
    return unescaped;
}

// Reads an Exec value back the way a desktop does: first the string escapes of the
// value, then the one quoted argument, then %% as a literal %.
QString execArgumentAsLaunched(const QString& value)
{
    const QString unescaped = stringValueAsRead(value);
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not one quoted argument>");
    QString argument;
    for (int i = 1; i < unescaped.size() - 1; ++i) {
        const QChar c = unescaped[i];
        if (c == QLatin1Char('"'))
            return QStringLiteral("<unescaped quote>");
        if (c == QLatin1Char('\\')) {
            // The index stays inside the string: the loop stops before the closing quote, so the
            // character after a backslash is at most that quote.
            const QChar next = unescaped[++i];
            if (QStringLiteral("\"`$\\").contains(next))
                argument += next;
            else
                return QStringLiteral("<stray backslash>");
        } else if (c == QLatin1Char('%')) {
            // A % followed by anything but % is a field code, which a launcher would replace with
            // its own value.
            if (unescaped[++i] != QLatin1Char('%'))
                return QStringLiteral("<field code>");
            argument += c;
        } else {
            argument += c;
        }
    }
    return argument;
}

TEST_F(AutostartTest, WritesTheEntryIntoAMissingFolderAndRemovesIt)
{
    const QString entry = configHome + QStringLiteral("/autostart/Kestro.desktop");
    EXPECT_EQ(platform::autostartEntryPath(), entry);

    QString error;
    // The error text is printed only if the write fails.
    ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/opt/kestro/kestro"), &error)) << error.toStdString();
    EXPECT_EQ(contents(entry), QByteArray("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Kestro\n"
                                          "Comment=Watch physical memory and free it on demand\n"
                                          "Icon=org.kestro.Kestro\n"
                                          "TryExec=/opt/kestro/kestro\n"
                                          "Exec=\"/opt/kestro/kestro\" --minimized\n"));
    // QDir::Hidden is included so that a leftover dot-named temporary file would also break the
    // equality.
    EXPECT_EQ(QDir(configHome + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Kestro.desktop")}); // no temporary file left

    // Writing again for a moved program replaces the Exec line rather than adding a second one.
    ASSERT_TRUE(platform::writeAutostartEntry(QStringLiteral("/moved/kestro")));
    EXPECT_TRUE(contents(entry).contains("Exec=\"/moved/kestro\" --minimized\n"));

    EXPECT_TRUE(platform::removeAutostartEntry(&error));
    EXPECT_FALSE(QFile::exists(entry));
    // The second removal finds nothing there and must still succeed.
    EXPECT_TRUE(platform::removeAutostartEntry(&error)) << "removing what is not there is no failure";
}

TEST_F(AutostartTest, ExecSurvivesEveryAwkwardCharacterOfAPath)
{
    const struct {
        QString path;
        QString value;
    } cases[] = {
        {QStringLiteral("/home/ann/my apps/kestro"), QStringLiteral("\"/home/ann/my apps/kestro\"")},
        {QStringLiteral("/tmp/\"quoted\"/kestro"), QStringLiteral("\"/tmp/\\\\\"quoted\\\\\"/kestro\"")},
        {QStringLiteral("/tmp/$HOME/`id`/kestro"), QStringLiteral("\"/tmp/\\\\$HOME/\\\\`id\\\\`/kestro\"")},
        {QStringLiteral("/tmp/back\\slash/kestro"), QStringLiteral("\"/tmp/back\\\\\\\\slash/kestro\"")},
        {QStringLiteral("/tmp/100%/kestro"), QStringLiteral("\"/tmp/100%%/kestro\"")},
        {QStringLiteral("/tmp/new\nline/kestro"), QStringLiteral("\"/tmp/new\\nline/kestro\"")},
        {QStringLiteral("/tmp/caf\u00e9 \u00f1/kestro"), QStringLiteral("\"/tmp/caf\u00e9 \u00f1/kestro\"")},
    };
    for (const auto& c : cases) {
        const QString value = platform::quotedExecArgument(c.path);
        EXPECT_EQ(value, c.value) << c.path.toStdString();
        // Matching the expected text is not enough: the value must also decode, as a launcher
        // decodes it, back to the exact path.
        EXPECT_EQ(execArgumentAsLaunched(value), c.path) << c.path.toStdString();
        // A raw line feed would end the key, so a newline in a path has to appear as the two
        // characters \n.
        EXPECT_FALSE(value.contains(QLatin1Char('\n')));
        // TryExec names the file itself: a string value, neither quoted nor with %%.
        const QString tryExec = platform::desktopStringValue(c.path);
        EXPECT_EQ(stringValueAsRead(tryExec), c.path) << c.path.toStdString();
        EXPECT_FALSE(tryExec.contains(QLatin1Char('\n')));
        // TryExec must sit on a line of its own in the full entry text.
        EXPECT_TRUE(platform::autostartEntryText(c.path).contains(("\nTryExec=" + tryExec + "\n").toUtf8()));
    }
    // The file is UTF-8 and keeps one line per key.
    ASSERT_TRUE(platform::writeAutostartEntry(cases[6].path));
    // The é and ñ are matched as UTF-8 bytes, so any other encoding of them would fail the check.
    EXPECT_TRUE(contents(platform::autostartEntryPath()).contains(QStringLiteral("caf\u00e9 \u00f1").toUtf8()));
}

TEST_F(AutostartTest, WithoutAnAbsoluteConfigHomeTheEntryGoesUnderHome)
{
    const QString underHome = temp.path() + QStringLiteral("/home/.config/autostart/Kestro.desktop");
    // Both an empty value and a relative value fall back to HOME/.config, and so does an unset one
    // below.
    for (const char* value : {"", "relative/config"}) {
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(platform::autostartEntryPath(), underHome) << value;
    }
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::autostartEntryPath(), underHome);
    EXPECT_TRUE(platform::writeAutostartEntry(QStringLiteral("/opt/kestro/kestro")));
    EXPECT_TRUE(QFile::exists(underHome));
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsReported)
{
    // A regular file where a folder should be stops root as well.
    QFile blocker(configHome);
    // A regular file at configHome stops the autostart folder from being made under it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    EXPECT_FALSE(platform::writeAutostartEntry(QStringLiteral("/opt/kestro/kestro"), &error));
    // The error must name the folder that could not be made.
    EXPECT_TRUE(error.contains(configHome + QStringLiteral("/autostart"))) << error.toStdString();
    EXPECT_TRUE(platform::removeAutostartEntry(&error)) << "nothing there, nothing to remove";
}

} // namespace

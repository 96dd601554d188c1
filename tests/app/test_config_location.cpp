#include <app/SettingsFile.h>
#include "platform/os/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Points $XDG_CONFIG_HOME into a temporary folder for the lifetime of the object.
class ScopedConfigHome {
public:
    ScopedConfigHome()
        : hadValue_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        , saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", path().toUtf8());
    }
    ~ScopedConfigHome()
    {
        if (hadValue_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return temp_.path() + QStringLiteral("/config"); }

private:
    QTemporaryDir temp_;
    bool hadValue_;
    QByteArray saved_;
};

// A folder nobody may write in, root included; it holds a file named "status".
const QString kUnwritableFolder = QStringLiteral("/proc/self");
} // namespace

// Beside the executable when the file is there or the folder is writable;
// otherwise in the user's configuration folder, which is created.
TEST(ConfigLocation, BesideTheExecutableWhenItExistsOrTheFolderIsWritableElseInTheConfigFolder)
{
    ScopedConfigHome configHome;
    QTemporaryDir writable;
    ASSERT_TRUE(writable.isValid());

    struct Case {
        const char* what;
        QString folder;
        QString file;
        QString expected;
    };
    const QString fallbackFolder = configHome.path() + QStringLiteral("/Kestro");
    const Case cases[] = {
        {"writable folder, no file yet", writable.path(), QStringLiteral("config.ini"),
         writable.filePath(QStringLiteral("config.ini"))},
        {"unwritable folder holding the file", kUnwritableFolder, QStringLiteral("status"),
         kUnwritableFolder + QStringLiteral("/status")},
        {"unwritable folder without the file", kUnwritableFolder, QStringLiteral("config.ini"),
         fallbackFolder + QStringLiteral("/config.ini")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::programFilePath(c.folder, c.file), c.expected) << c.what;
    }
    EXPECT_TRUE(QFileInfo(fallbackFolder).isDir()) << "the configuration folder was not created";
    EXPECT_FALSE(QFile::exists(writable.filePath(QStringLiteral("config.ini")))) << "finding a place wrote a file";
}

// An installed Kestro saves its settings where the user may write, and reads
// them back from there on the next start.
TEST(ConfigLocation, SettingsOfAnInstalledProgramRoundTripThroughTheConfigFolder)
{
    ScopedConfigHome configHome;
    SettingsFile::setExecutablePathForTesting(kUnwritableFolder + QStringLiteral("/kestro"));
    const QString file = SettingsFile::path();
    const QString expected = configHome.path() + QStringLiteral("/Kestro/config.ini");
    EXPECT_EQ(file, expected);
    QString error;
    EXPECT_TRUE(
        SettingsFile::write(file, SettingsFile::compose(1, QStringLiteral("15"), QStringLiteral("english")), &error))
        << error.toStdString();
    const auto lines = SettingsFile::read(SettingsFile::path());
    SettingsFile::setExecutablePathForTesting(QString());
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->minutes, QStringLiteral("15"));
    EXPECT_EQ(lines->languageKey, QStringLiteral("english"));
}

#include <core/settings/SettingsFile.h>
#include "platform/os/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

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

// A folder of the system's; it holds a file named "env".
const QString kSystemFolder = QStringLiteral("/usr/bin");
} // namespace

// Beside the executable only when its folder is the running user's own and not a
// system folder, whether or not a file is there already; in every other case, root
// included, in the user's configuration folder, which is created.
TEST(ConfigLocation, BesideTheExecutableOnlyInAFolderOfTheUsersOwnElseInTheConfigFolder)
{
    ScopedConfigHome configHome;
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const QString ownFolder = own.path();
    const QString linkToSystem = own.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QFile::link(kSystemFolder, linkToSystem));
    // Another user's folder: for root, one it gives away; for anyone else, one of root's.
    const QString othersFolder = own.filePath(QStringLiteral("alice"));
    QDir().mkdir(othersFolder);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
    }
    const QString notOurs = ::geteuid() == 0 ? othersFolder : QStringLiteral("/tmp");
    QFile besideOthers(notOurs + QStringLiteral("/config.ini"));
    const bool madeFileBesideOthers = ::geteuid() == 0 && besideOthers.open(QIODevice::WriteOnly);
    besideOthers.close();
    const QByteArray savedHome = qgetenv("HOME");
    const QString home = own.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/.local/bin"));
    QDir().mkpath(home + QStringLiteral("/kestro"));
    qputenv("HOME", home.toUtf8());

    struct Case {
        const char* what;
        QString folder;
        QString file;
        bool beside;
    };
    const Case cases[] = {
        {"a folder of the user's own, no file yet", ownFolder, QStringLiteral("config.ini"), true},
        {"an unpacked copy in the user's home", home + QStringLiteral("/kestro"), QStringLiteral("config.ini"), true},
        {"a system folder holding the file", kSystemFolder, QStringLiteral("env"), false},
        {"a system folder without the file", kSystemFolder, QStringLiteral("config.ini"), false},
        {"the user's own folder linked to a system folder", linkToSystem, QStringLiteral("config.ini"), false},
        {"the user's install prefix ~/.local", home + QStringLiteral("/.local/bin"), QStringLiteral("config.ini"),
         false},
        {"a folder of another user's, with a config.ini in it when root", notOurs, QStringLiteral("config.ini"), false},
        {"a folder that does not exist", own.filePath(QStringLiteral("gone")), QStringLiteral("config.ini"), false},
    };
    const QString fallbackFolder = configHome.path() + QStringLiteral("/Kestro");
    for (const Case& c : cases) {
        const QString expected = c.beside ? QDir(c.folder).filePath(c.file) : fallbackFolder + u'/' + c.file;
        EXPECT_EQ(platform::programFilePath(c.folder, c.file).toStdString(), expected.toStdString()) << c.what;
    }
    qputenv("HOME", savedHome);
    EXPECT_TRUE(QFileInfo(fallbackFolder).isDir()) << "the configuration folder was not created";
    EXPECT_FALSE(QFile::exists(own.filePath(QStringLiteral("config.ini")))) << "finding a place wrote a file";
    if (madeFileBesideOthers)
        besideOthers.remove();
}

// An installed Kestro saves its settings where the user may write, and reads
// them back from there on the next start.
TEST(ConfigLocation, SettingsOfAnInstalledProgramRoundTripThroughTheConfigFolder)
{
    ScopedConfigHome configHome;
    SettingsFile::setExecutablePathForTesting(kSystemFolder + QStringLiteral("/kestro"));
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

#include <core/language/Language.h>
#include "platform/os/SafeFile.h"
#include "support/Unprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::saveFileSafely;

class SafeFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList everything() const
    {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    QTemporaryDir folder;
};

TEST_F(SafeFileTest, CreatesAndReplacesAFileAndLeavesNothingElse)
{
    const QString file = path("config.ini");
    ASSERT_TRUE(saveFileSafely(file, "first\r\n"));
    EXPECT_EQ(contents(file), QByteArray("first\r\n"));

    const QByteArray longer(200000, 'x');
    const platform::SaveResult result = saveFileSafely(file, longer);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.reason.isEmpty());
    EXPECT_EQ(contents(file), longer);
    ASSERT_TRUE(saveFileSafely(file, QByteArray()));
    EXPECT_EQ(contents(file), QByteArray());
    EXPECT_EQ(everything(), QStringList{"config.ini"});
}

TEST_F(SafeFileTest, KeepsTheReplacedFilesPermissionsAndFollowsALink)
{
    const QString file = path("kept.ini");
    put(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(file, path("link.ini")));

    ASSERT_TRUE(saveFileSafely(path("link.ini"), "new"));
    EXPECT_TRUE(QFileInfo(path("link.ini")).isSymLink());
    EXPECT_EQ(contents(file), QByteArray("new"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Cases that stop root as well as anyone else: each must fail, say what it was
// writing, and leave what was there.
TEST_F(SafeFileTest, AFailureLeavesWhatWasThereAndSaysWhy)
{
    put(path("a file"), "a file's bytes");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("a folder")));
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        {"parent is a file", path("a file/config.ini")},
        {"parent is missing", path("missing/config.ini")},
        {"target is a folder", path("a folder")},
        {"folder of the kernel's", QStringLiteral("/proc/kestro-safe-file-test")},
    };
    for (const auto& c : cases) {
        const platform::SaveResult result = saveFileSafely(c.target, "new bytes");
        EXPECT_FALSE(result) << c.name;
        EXPECT_TRUE(result.reason.contains(c.target)) << c.name << ": " << result.reason.toStdString();
        EXPECT_GT(result.reason.size(), c.target.size() + 10) << c.name;
    }
    EXPECT_EQ(contents(path("a file")), QByteArray("a file's bytes"));
    EXPECT_TRUE(QFileInfo(path("a folder")).isDir());
    EXPECT_EQ(everything(), (QStringList{"a file", "a folder"}));
}

// A file size limit makes the disk look full part-way through the write.
TEST_F(SafeFileTest, AWriteCutShortKeepsTheOldFile)
{
    Language::use(Language::kEnglishKey); // the reasons are checked as they read in English
    const QString file = path("config.ini");
    put(file, "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const platform::SaveResult result = saveFileSafely(file, QByteArray(100, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("writing failed"))) << result.reason.toStdString();
    EXPECT_EQ(contents(file), QByteArray("old"));
    EXPECT_EQ(everything(), QStringList{"config.ini"});
}

TEST_F(SafeFileTest, AReadOnlyFolderKeepsTheOldFileEvenWhenTheFileItselfIsWritable)
{
    const QString file = path("config.ini");
    put(file, "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther
                                                | QFile::ReadGroup | QFile::WriteGroup));
    const auto readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readOnly));

    const bool refused = runUnprivileged([&] {
        const platform::SaveResult result = saveFileSafely(file, "new");
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.reason.contains(file)) << result.reason.toStdString();
        return !result;
    });
    QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
    EXPECT_TRUE(refused);
    EXPECT_EQ(contents(file), QByteArray("old"));
    EXPECT_EQ(everything(), QStringList{"config.ini"});
}

// A file its user made read-only is not replaced (root may replace it: it may write it).
TEST_F(SafeFileTest, AFileItsUserMayNotWriteIsNotReplaced)
{
    const QString file = path("config.ini");
    put(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    EXPECT_TRUE(runUnprivileged([&] {
        const platform::SaveResult result = saveFileSafely(file, "new");
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.reason.contains(file)) << result.reason.toStdString();
        return !result;
    }));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    EXPECT_EQ(contents(file), QByteArray("old"));
    EXPECT_EQ(everything(), QStringList{"config.ini"});
}

// A save killed half way: on a file system with unnamed temporary files (O_TMPFILE)
// QSaveFile leaves nothing; elsewhere its new file stays beside the old one, and
// the next save once it is a minute old removes it. Either way only the file is left.
TEST_F(SafeFileTest, ASaveKilledHalfWayLeavesNothingOnceTheNextSaveRuns)
{
    const QString file = path("config.ini");
    put(file, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QSaveFile cut(file);
        if (cut.open(QIODevice::WriteOnly)) {
            cut.write(QByteArray(100000, 'n'));
            cut.flush();
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(contents(file), QByteArray("old"));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-platform::kStaleTemporarySeconds - 30);
    for (const QString& name : everything()) {
        QFile left(path(name.toUtf8().constData()));
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        ASSERT_TRUE(left.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(saveFileSafely(file, "new"));
    EXPECT_EQ(contents(file), QByteArray("new"));
    EXPECT_EQ(everything(), QStringList{"config.ini"});
}

// What earlier saves of the same file left (QSaveFile's named new file: the name, a
// dot and six random letters and digits; an earlier version's ".name.8hex.tmp") goes
// at the next save once a minute old, and only then, only if it is a plain file of
// this user; nothing of another file's is touched, nor a copy the user named.
TEST_F(SafeFileTest, ASaveRemovesWhatEarlierSavesOfTheSameFileLeftBehind)
{
    const QString file = path("config.ini");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-platform::kStaleTemporarySeconds - 30);
    auto place = [&](const QString& name, bool stale) {
        put(path(name.toUtf8().constData()), "left");
        if (stale) {
            QFile f(path(name.toUtf8().constData()));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    };
    place(QStringLiteral("config.ini.Ab3dEf"), true);
    place(QStringLiteral(".config.ini.0123abcd.tmp"), true);
    place(QStringLiteral("config.ini.Qw3rTy"), false); // a save going on right now
    place(QStringLiteral("config.ini.bak"), true);     // not a name a save gives
    place(QStringLiteral("config.ini.backup"), true);  // the user's own copies
    place(QStringLiteral("config.ini.old123"), true);
    place(QStringLiteral("config.ini.BACKUP"), true);
    place(QStringLiteral("config.ini.AbCdEfG"), true);
    place(QStringLiteral("other.ini.AbCdEf"), true); // another file's
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.ini.F0lder")));
    ASSERT_TRUE(QFile::link(path("other.ini.AbCdEf"), path("config.ini.L1nkEd")));
    QStringList kept = {"config.ini",        "config.ini.AbCdEfG", "config.ini.F0lder", "config.ini.L1nkEd",
                        "config.ini.Qw3rTy", "config.ini.bak",     "config.ini.backup", "config.ini.old123",
                        "config.ini.BACKUP", "other.ini.AbCdEf"};
    // Another user's file of that name stays (root can make one here; others cannot).
    place(QStringLiteral("config.ini.0tHeRs"), true);
    if (::chown(QFile::encodeName(path("config.ini.0tHeRs")).constData(), 4242, static_cast<gid_t>(-1)) == 0)
        kept << "config.ini.0tHeRs";
    else
        QFile::remove(path("config.ini.0tHeRs"));
    kept.sort();

    ASSERT_TRUE(saveFileSafely(file, "new"));
    EXPECT_EQ(contents(file), QByteArray("new"));
    QStringList left = everything();
    left.sort();
    EXPECT_EQ(left, kept);
}

} // namespace

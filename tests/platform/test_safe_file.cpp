#include "platform/os/SafeFile.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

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

} // namespace

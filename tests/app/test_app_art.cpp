#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The window pictures are made by a program of ours: running it again gives the
// committed files byte for byte.
TEST(AppArt, TheArtToolReproducesTheCommittedPictures)
{
    const QString tool = QStringLiteral(KESTRO_BINARY_DIR "/tools/kestro-make-app-art");
    ASSERT_TRUE(QFile::exists(tool)) << "build the target kestro-make-app-art first";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess run;
    run.start(tool, {out.path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QDir committed(QStringLiteral(KESTRO_SOURCE_DIR "/assets/app"));
    const QStringList made = QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_EQ(made, committed.entryList({QStringLiteral("*.png")}, QDir::Files));
    for (const QString& name : made) {
        QFile a(QDir(out.path()).filePath(name)), b(committed.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(a.readAll() == b.readAll()) << name.toStdString();
    }
}

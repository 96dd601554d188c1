#include <support/SamePicture.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs an art tool of ours into a fresh folder and expects the files it makes to
// be the committed ones: the same pixels for a PNG picture, the same bytes for
// any other file (the SVG icon is text the tool writes itself).
void expectToolReproduces(const QString& toolName, const QString& committedFolder, const QStringList& patterns)
{
    const QString tool = QStringLiteral(KESTRO_BINARY_DIR "/tools/") + toolName;
    ASSERT_TRUE(QFile::exists(tool)) << "build the target " << toolName.toStdString() << " first";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess run;
    run.start(tool, {out.path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const QDir committed(committedFolder);
    const QStringList made = QDir(out.path()).entryList(patterns, QDir::Files);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_EQ(made, committed.entryList(patterns, QDir::Files));
    for (const QString& name : made) {
        SCOPED_TRACE(name.toStdString());
        const QString madePath = QDir(out.path()).filePath(name);
        if (name.endsWith(QStringLiteral(".png"))) {
            EXPECT_TRUE(samePicture(madePath, committed.filePath(name), 1));
            continue;
        }
        QFile a(madePath), b(committed.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll());
    }
}
} // namespace

// The window pictures are made by a program of ours.
TEST(AppArt, TheArtToolReproducesTheCommittedPictures)
{
    expectToolReproduces(QStringLiteral("kestro-make-app-art"), QStringLiteral(KESTRO_SOURCE_DIR "/assets/app"),
                         {QStringLiteral("*.png")});
}

// So are the desktop's icons, at every size and as SVG.
TEST(AppArt, TheDesktopArtToolReproducesTheCommittedIcons)
{
    expectToolReproduces(QStringLiteral("kestro-make-desktop-art"), QStringLiteral(KESTRO_SOURCE_DIR "/assets/desktop"),
                         {QStringLiteral("*.png"), QStringLiteral("*.svg")});
}

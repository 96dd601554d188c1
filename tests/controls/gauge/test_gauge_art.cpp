/*
 * Runs the gauge art tool as a separate process and checks two things: that, given an empty
 * temporary folder, it writes exactly the set of PNG files committed under assets/gauge, each the
 * same picture as its committed twin, and that, given no folder, it exits with a non-zero code and
 * a usage message on standard error.
 */
#include <support/SamePicture.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The build and source folder macros are joined to the literals at compile time, so the tool's
// path is fixed when the test is built and the tool target has to be built beforehand.
const QString kTool = QStringLiteral(KESTRO_BINARY_DIR "/tools/kestro-make-gauge-art");

// The committed pictures are, pixel for pixel, what the art tool draws today.
TEST(GaugeArt, ToolReproducesTheCommittedPictures)
{
    ASSERT_TRUE(QFile::exists(kTool)) << "build the target kestro-make-gauge-art first";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess tool;
    tool.start(kTool, {out.path()});
    ASSERT_TRUE(tool.waitForFinished(60000)) << tool.errorString().toStdString();
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QDir committed(KESTRO_SOURCE_DIR "/assets/gauge");
    const QStringList made = QDir(out.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
    // Both lists are sorted by name, so a missing or extra picture shows up here as a list
    // mismatch, apart from the pixel comparisons below.
    EXPECT_EQ(committed.entryList({"*.png"}, QDir::Files, QDir::Name), made);
    for (const QString& name : made) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(samePicture(QDir(out.path()).filePath(name), committed.filePath(name)));
    }
}

TEST(GaugeArt, ToolFailsClearlyWithoutAFolder)
{
    QProcess tool;
    tool.start(kTool, {});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_TRUE(tool.readAllStandardError().contains("usage"));
}

} // namespace

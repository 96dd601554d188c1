/*
 * Checks that writeThemeFile puts exactly the bytes packThemeFile makes on disk, and that a record
 * the packer refuses leaves the earlier file byte for byte as it was.
 */
#include "skin/ThemeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A missing file reads as a marker that can never equal packed bytes, so a file deleted by the
    // refused write fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ThemeFileWriter, WritesThePackedBytesAndKeepsTheOldFileWhenARecordIsBad)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("style.qdl"));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    const QVector<skin::ThemeRecord> records = {{image, 4, 5}};

    ASSERT_TRUE(skin::writeThemeFile(path, records));
    const QByteArray written = contents(path);
    EXPECT_EQ(written, skin::packThemeFile(records).value());

    const platform::SaveResult refused = skin::writeThemeFile(path, {{image, 0, 5}}); // no corner height
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.reason.contains(path)) << refused.reason.toStdString();
    EXPECT_EQ(contents(path), written);
    // Hidden files are listed too, so a temporary file left beside the theme by the refused write
    // would show up here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"style.qdl"});
}

} // namespace

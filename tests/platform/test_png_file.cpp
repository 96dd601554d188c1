#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using platform::pngSize;
using platform::pngStreamEndsWithRows;
using platform::readPng;
using platform::writePng;

namespace {

QImage decoded(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    return readPng(&buffer);
}

QImage gradient(QImage::Format format, int width, int height)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgba(x * 7, y * 11, (x * y) & 0xFF, format == QImage::Format_ARGB32 ? (x * 40) & 0xFF : 255));
    return image;
}

} // namespace

// Written pictures decode to the same pixels in the format they came in:
// opaque ones as RGB32, others as ARGB32, with every alpha kept.
TEST(PngFile, WrittenPicturesDecodeToTheSamePixels)
{
    QImage flat(3, 2, QImage::Format_RGB32);
    flat.fill(0xFF123456);
    const QImage cases[] = {gradient(QImage::Format_RGB32, 37, 23), gradient(QImage::Format_ARGB32, 37, 23), flat,
                            gradient(QImage::Format_RGB32, 1, 1), gradient(QImage::Format_RGB32, 600, 2)};
    for (const QImage& image : cases) {
        SCOPED_TRACE(::testing::Message() << image.width() << "x" << image.height() << " format " << image.format());
        const QByteArray png = writePng(image);
        QBuffer buffer;
        buffer.setData(png);
        EXPECT_EQ(pngSize(&buffer), image.size());
        const QImage back = decoded(png);
        EXPECT_EQ(back.format(), image.format());
        EXPECT_EQ(back, image);
    }
    EXPECT_TRUE(writePng(QImage()).isEmpty());
}

namespace {

// What Qt's own PNG decoder makes of the data.
QImage decodedByQt(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QByteArray withByte(QByteArray png, qsizetype at, char value)
{
    png[at] = value;
    return png;
}

// The same with the CRC of the chunk that holds the byte written anew, so that
// the damage reaches the decoding of the pixels.
QByteArray withByteInChunk(const QByteArray& png, qsizetype at, char value)
{
    QByteArray damaged = withByte(png, at, value);
    qsizetype chunk = 8;
    for (;;) {
        const qsizetype length = qFromBigEndian<quint32>(damaged.constData() + chunk);
        if (at < chunk + 8 + length) {
            const quint32 crc =
                quint32(crc32(0, reinterpret_cast<const Bytef*>(damaged.constData() + chunk + 4), uInt(length + 4)));
            qToBigEndian(crc, damaged.data() + chunk + 8 + length);
            return damaged;
        }
        chunk += 12 + length;
    }
}

} // namespace

// What Qt writes in every depth and colour type it writes, and our own art,
// passes the stream check and reads as Qt's decoder reads it; damaged data
// gives no picture, as it gives none with Qt's decoder.
TEST(PngFile, EveryPngReadsAsQtsOwnDecoderReadsIt)
{
    QList<QPair<QString, QByteArray>> cases;
    QDirIterator shipped(QStringLiteral(KESTRO_SOURCE_DIR "/assets"), {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (shipped.hasNext()) {
        QFile file(shipped.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        cases.append({file.fileName(), file.readAll()});
    }
    ASSERT_GT(cases.size(), 10);
    const QImage::Format formats[] = {QImage::Format_Mono,        QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                      QImage::Format_Grayscale16, QImage::Format_RGB32,    QImage::Format_ARGB32,
                                      QImage::Format_RGBA64};
    for (QImage::Format format : formats) {
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        gradient(QImage::Format_ARGB32, 37, 23).convertToFormat(format).save(&written, "PNG");
        cases.append({QStringLiteral("written by Qt in format %1").arg(format), written.data()});
    }
    for (const auto& [name, png] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(pngStreamEndsWithRows(png));
        const QImage ours = decoded(png);
        EXPECT_FALSE(ours.isNull());
        EXPECT_EQ(ours, decodedByQt(png));
        QBuffer buffer;
        buffer.setData(png);
        EXPECT_EQ(pngSize(&buffer), ours.size());
    }
    const QByteArray own = writePng(gradient(QImage::Format_ARGB32, 37, 23));
    const qsizetype idat = own.indexOf("IDAT");
    for (const QByteArray& damaged :
         {withByteInChunk(own, idat + 30, char(own[idat + 30] ^ 0x5A)), withByte(own, 29, char(own[29] ^ 1)),
          own.left(idat + 40), own.left(8), QByteArray()})
        EXPECT_TRUE(decoded(damaged).isNull());
}

namespace {

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out.append(type, 4);
    out.append(data);
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + 4), uInt(data.size() + 4))),
                 crc.data());
    return out + crc;
}

// The zlib stream of bytes, without qCompress's length prefix.
QByteArray zlibStream(const QByteArray& bytes)
{
    return qCompress(bytes, 9).mid(4);
}

// A PNG of 8-bit RGB pixels whose IDAT chunks hold the given data.
QByteArray rgbPng(int width, int height, const QList<QByteArray>& idats, bool interlaced = false)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    header[12] = char(interlaced ? 1 : 0);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", header);
    for (const QByteArray& idat : idats)
        png += chunk("IDAT", idat);
    return png + chunk("IEND", {});
}

} // namespace

// The compressed rows must end exactly where the rows end: a stream that runs on
// past them (here by 64 MiB, from a few kilobytes), stops short, carries data
// after its end or is followed by another is refused before Qt's decoder sees
// it, and the check stops one byte past the rows. Interlaced rows are counted
// as their seven reduced images.
TEST(PngFile, AStreamThatDoesNotEndWithTheRowsIsRefusedBeforeDecoding)
{
    const int rows = 16 * (1 + 16 * 3);
    // 5 x 3 pixels interlaced: passes of 1x1, 1x1, none, 1x1, 3x1, 2x2 and 5x1 pixels.
    const int interlacedRows = 3 * (1 + 3) + (1 + 9) + 2 * (1 + 6) + (1 + 15);
    const struct {
        const char* name;
        QByteArray png;
        bool ends;
    } cases[] = {
        {"exact", rgbPng(16, 16, {zlibStream(QByteArray(rows, '\0'))}), true},
        {"exact, split over chunks",
         rgbPng(16, 16, {zlibStream(QByteArray(rows, '\0')).left(5), zlibStream(QByteArray(rows, '\0')).mid(5)}), true},
        {"interlaced, exact", rgbPng(5, 3, {zlibStream(QByteArray(interlacedRows, '\0'))}, true), true},
        {"runs on by 64 MiB", rgbPng(16, 16, {zlibStream(QByteArray(rows + 64 * 1024 * 1024, '\0'))}), false},
        {"one byte more", rgbPng(16, 16, {zlibStream(QByteArray(rows + 1, '\0'))}), false},
        {"one byte short", rgbPng(16, 16, {zlibStream(QByteArray(rows - 1, '\0'))}), false},
        {"interlaced, runs on", rgbPng(5, 3, {zlibStream(QByteArray(interlacedRows + 1, '\0'))}, true), false},
        {"interlaced rows read as plain ones", rgbPng(5, 3, {zlibStream(QByteArray(3 * (1 + 15), '\0'))}, true), false},
        {"bytes after the stream's end", rgbPng(16, 16, {zlibStream(QByteArray(rows, '\0')) + "xyz"}), false},
        {"a second stream in another chunk",
         rgbPng(16, 16, {zlibStream(QByteArray(rows, '\0')), zlibStream(QByteArray(10, '\0'))}), false},
        {"unfinished", rgbPng(16, 16, {zlibStream(QByteArray(rows, '\0')).chopped(6)}), false},
        {"no IDAT", rgbPng(16, 16, {}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pngStreamEndsWithRows(c.png), c.ends);
        QBuffer buffer;
        buffer.setData(c.png);
        QSize announced;
        const QImage image = readPng(&buffer, 0, &announced);
        EXPECT_EQ(image.isNull(), !c.ends);
        if (c.png.contains("IDAT")) { // the header reads; the stream is what is refused
            EXPECT_TRUE(announced.isValid());
        }
    }
}

// Pictures read one above the other are each what readPng gives, in the first
// one's format (an opaque one below a translucent one too); pictures of
// other widths, or one that does not read, give nothing.
TEST(PngFile, PicturesReadOneAboveTheOtherAreEachAsReadAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto saved = [&folder](const QString& name, const QByteArray& png) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
        return file.fileName();
    };
    QBuffer qtWritten;
    qtWritten.open(QIODevice::WriteOnly);
    gradient(QImage::Format_RGB32, 37, 4).save(&qtWritten, "PNG");
    const QString top = saved(QStringLiteral("top.png"), writePng(gradient(QImage::Format_RGB32, 37, 23)));
    const QString bottom = saved(QStringLiteral("bottom.png"), writePng(gradient(QImage::Format_RGB32, 37, 5)));
    const QString translucent =
        saved(QStringLiteral("translucent.png"), writePng(gradient(QImage::Format_ARGB32, 37, 3)));
    const QString byQt = saved(QStringLiteral("qt.png"), qtWritten.data());
    const QString narrow = saved(QStringLiteral("narrow.png"), writePng(gradient(QImage::Format_RGB32, 36, 5)));
    const QList<QStringList> readable = {{top, bottom}, {top, byQt, bottom}, {translucent, top}, {bottom}};
    for (const QStringList& paths : readable) {
        SCOPED_TRACE(paths.join(QLatin1Char(' ')).toStdString());
        QList<int> heights;
        const QImage stack = platform::readPngStack(paths, &heights);
        ASSERT_EQ(heights.size(), paths.size());
        const QImage first = readPng(paths.first());
        EXPECT_EQ(stack.format(), first.format());
        int row = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QImage alone = readPng(paths[i]).convertToFormat(first.format());
            EXPECT_EQ(heights[i], alone.height());
            EXPECT_EQ(stack.copy(0, row, stack.width(), heights[i]), alone) << i;
            row += heights[i];
        }
        EXPECT_EQ(stack.height(), row);
    }
    for (const QStringList& paths :
         {QStringList{top, narrow}, QStringList{top, folder.filePath(QStringLiteral("none.png"))}, QStringList{}})
        EXPECT_TRUE(platform::readPngStack(paths).isNull()) << paths.join(QLatin1Char(' ')).toStdString();
}

// A header that announces more pixels than allowed is refused before anything is
// decoded, and says what it announced.
TEST(PngFile, APictureAboveTheLimitIsRefusedWithItsSize)
{
    QBuffer buffer;
    buffer.setData(writePng(gradient(QImage::Format_RGB32, 40, 30)));
    QSize announced;
    EXPECT_TRUE(readPng(&buffer, 40 * 30 - 1, &announced).isNull());
    EXPECT_EQ(announced, QSize(40, 30));
}

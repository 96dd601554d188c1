#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using platform::pngSize;
using platform::readPng;
using platform::writePng;

namespace {

QImage decoded(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    return readPng(&buffer);
}

// The filter byte of each row, read back from the data's one IDAT chunk.
QList<int> rowFilters(const QByteArray& png, int rowBytes)
{
    const qsizetype at = png.indexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(png.constData() + at - 4);
    QByteArray prefixed(4, '\0'); // qUncompress wants the length ahead of the zlib stream
    prefixed.append(png.mid(at + 4, length));
    const QByteArray rows = qUncompress(prefixed);
    QList<int> filters;
    for (qsizetype i = 0; i < rows.size(); i += rowBytes + 1)
        filters << int(rows[i]);
    return filters;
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

// Our writer's pictures decode to the same pixels in the format they came in:
// opaque ones as RGB32, others as ARGB32, with every alpha kept; no row is
// filtered, which decodes fastest.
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
        const QList<int> filters = rowFilters(png, image.width() * (image.hasAlphaChannel() ? 4 : 3));
        EXPECT_EQ(filters.size(), image.height());
        for (int filter : filters)
            EXPECT_EQ(filter, 0);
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

// Our pictures decode without Qt's decoder to exactly what it gives, and every
// other PNG (filtered rows, other chunks, other depths, damaged data) goes to it:
// the results never differ.
TEST(PngFile, EveryPngDecodesAsQtsOwnDecoderDecodesIt)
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
    const QByteArray own = writePng(gradient(QImage::Format_ARGB32, 37, 23));
    const qsizetype idat = own.indexOf("IDAT");
    QBuffer qtWritten;
    qtWritten.open(QIODevice::WriteOnly);
    gradient(QImage::Format_RGB32, 40, 30).save(&qtWritten, "PNG"); // libpng's filtered rows
    QImage grey(9, 5, QImage::Format_Grayscale8);
    grey.fill(77);
    QBuffer greyWritten;
    greyWritten.open(QIODevice::WriteOnly);
    grey.save(&greyWritten, "PNG");
    cases.append({QStringLiteral("filtered rows"), qtWritten.data()});
    cases.append({QStringLiteral("grey"), greyWritten.data()});
    cases.append({QStringLiteral("a damaged pixel byte"), withByte(own, idat + 30, char(own[idat + 30] ^ 0x5A))});
    cases.append({QStringLiteral("a damaged header CRC"), withByte(own, 29, char(own[29] ^ 1))});
    const qsizetype idatLength = qFromBigEndian<quint32>(own.constData() + idat - 4);
    const qsizetype checksum = idat + 4 + idatLength - 4; // the zlib stream's last four bytes
    cases.append({QStringLiteral("a wrong checksum of the pixels, every CRC right"),
                  withByteInChunk(own, checksum + 3, char(own[checksum + 3] ^ 1))});
    cases.append({QStringLiteral("a damaged pixel byte, every CRC right"),
                  withByteInChunk(own, idat + 30, char(own[idat + 30] ^ 0x5A))});
    cases.append({QStringLiteral("cut in the pixels"), own.left(idat + 40)});
    cases.append({QStringLiteral("no end chunk"), own.left(own.size() - 12)});
    cases.append({QStringLiteral("signature only"), own.left(8)});
    cases.append({QStringLiteral("empty"), QByteArray()});
    for (const auto& [name, png] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QImage ours = decoded(png);
        const QImage qts = decodedByQt(png);
        EXPECT_EQ(ours.isNull(), qts.isNull());
        EXPECT_EQ(ours.format(), qts.format());
        EXPECT_EQ(ours, qts);
        QBuffer forQt;
        forQt.setData(png);
        QImageReader reader(&forQt, "png");
        reader.setAutoDetectImageFormat(false);
        QBuffer buffer;
        buffer.setData(png);
        EXPECT_EQ(pngSize(&buffer), reader.size());
    }
}

// Pictures read one above the other are each what readPng gives, in the first
// one's format, whether ours (decoded straight into their rows) or not (a
// picture written by Qt, an opaque one below a translucent one); pictures of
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

// The checksum our decoder checks the pixels with is zlib's, at every length
// around its sixteen-byte steps and its modulo blocks of 5552 bytes, and for
// bytes of 255, whose sums grow fastest.
TEST(PngFile, TheChecksumOfThePixelsIsZlibs)
{
    QByteArray varied(3 * 5552 + 100, Qt::Uninitialized);
    for (qsizetype i = 0; i < varied.size(); ++i)
        varied[i] = char((i * 7919) >> 3);
    const QByteArray full(3 * 5552 + 100, char(0xFF));
    for (const QByteArray& bytes : {varied, full})
        for (const qsizetype length :
             {0, 1, 15, 16, 17, 31, 33, 5551, 5552, 5553, 5552 + 16, 2 * 5552 + 7, 3 * 5552 + 100}) {
            const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
            EXPECT_EQ(platform::adler32Checksum(data, size_t(length)), quint32(adler32(1, data, uInt(length))))
                << length << (bytes == full ? " of 255" : "");
        }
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

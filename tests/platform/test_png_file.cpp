#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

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

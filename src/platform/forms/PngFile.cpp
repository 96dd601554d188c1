#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace platform {

QByteArray writePng(const QImage& image)
{
    QByteArray png;
    if (image.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QSize pngSize(QIODevice* device)
{
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

QImage readPng(QIODevice* device, qint64 maxPixels, QSize* headerSize)
{
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false); // the built-in decoder, no plugin asked
    const QSize size = reader.size();       // from the header, before any decoding
    if (headerSize)
        *headerSize = size;
    if (!size.isValid() || (maxPixels > 0 && qint64(size.width()) * size.height() > maxPixels))
        return QImage();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

QImage readPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return readPng(&file);
}

} // namespace platform

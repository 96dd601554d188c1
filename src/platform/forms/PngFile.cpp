#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <array>

namespace platform {

namespace {

// The CRC-32 of PNG chunks (ISO 3309, the polynomial reflected), a byte at a time.
quint32 crc32(const char* data, qsizetype length, quint32 crc = 0)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qsizetype i = 0; i < length; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian(out, crc32(out.constData() + start, out.size() - start));
}

} // namespace

// Our own writer, for two reasons. Qt's image writer loads every image format
// plugin to find its PNG writer. And libpng's writer filters most rows of our
// pictures (gradients, faces) by predictors that a decoder must undo byte by byte,
// the Paeth predictor above all; a stored picture is decoded on every start and
// written once, so rows are stored unfiltered, which decodes fastest and, for
// our flat and banded art, compresses about as well. Opaque images are written
// as RGB, others as RGBA, which the decoder reads back in the formats they came
// in (RGB32, ARGB32).
QByteArray writePng(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int pixelBytes = alpha ? 4 : 3;
    const int rowBytes = pixels.width() * pixelBytes;

    QByteArray rows;
    rows.reserve(qsizetype(rowBytes + 1) * pixels.height());
    for (int y = 0; y < pixels.height(); ++y) {
        rows.append('\0'); // filter type 0: none
        rows.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    }

    QByteArray header;
    appendBigEndian(header, quint32(pixels.width()));
    appendBigEndian(header, quint32(pixels.height()));
    const char rest[5] = {8, char(alpha ? 6 : 2), 0, 0, 0}; // 8 bits a channel, RGB(A), deflate, no interlace
    header.append(rest, 5);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", qCompress(rows, 9).mid(4)); // the zlib stream after Qt's length prefix
    appendChunk(png, "IEND", {});
    return png;
}

// A device the reader opens itself is opened unbuffered: the decoder reads in
// chunks of its own, and a copy through the device's buffer would only cost.
void openForReading(QIODevice* device)
{
    if (!device->isOpen())
        device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

QSize pngSize(QIODevice* device)
{
    openForReading(device);
    QImageReader reader(device, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

QImage readPng(QIODevice* device, qint64 maxPixels, QSize* headerSize)
{
    openForReading(device);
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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QImage();
    return readPng(&file);
}

} // namespace platform

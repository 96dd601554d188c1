#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// The CRC-32 of a chunk's type and data, as PNG keeps it (zlib's).
quint32 chunkCrc(const char* data, qsizetype length)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data), z_size_t(length)));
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
    appendBigEndian(out, chunkCrc(out.constData() + start, out.size() - start));
}

quint32 bigEndianAt(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureBytes = 8;
// What libpng accepts by default, and what Qt's reader allocates at most.
constexpr quint32 kMostSide = 1000000;
constexpr qsizetype kMostRowData = 256 * 1024 * 1024;

// Inflates a zlib stream into exactly the size of out; false on any fault, a
// checksum of the data that does not match included. The checksum is checked by
// adler32Checksum, sixteen bytes a step, rather than by zlib, whose own check
// took about a quarter of the instructions our pictures' decoding took. Data
// after the end of the stream is left unread, as zlib's uncompress leaves it.
bool inflateExactly(const QByteArray& compressed, QByteArray& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    inflateValidate(&stream, 0); // the checksum is checked below
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(compressed.constData())); // only read
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const qsizetype read = compressed.size() - qsizetype(stream.avail_in);
    const bool whole = result == Z_STREAM_END && stream.avail_out == 0 && read >= 6;
    inflateEnd(&stream);
    // The stream ends with the checksum, the last four bytes it read.
    return whole
           && bigEndianAt(compressed, read - 4)
                  == adler32Checksum(reinterpret_cast<const uchar*>(out.constData()), size_t(out.size()));
}

// Rows of 8-bit RGB and RGBA pixels as Qt's decoder gives them, in RGB32 and in
// (not premultiplied) ARGB32. Each pixel is read as four bytes at once, the first
// one highest: the last pixel of an RGB row reads the next row's filter byte, or
// the terminator that follows every QByteArray's data, and drops it.
void copyRgbRow(const uchar* pixel, QRgb* out, int width)
{
    for (int x = 0; x < width; ++x, pixel += 3)
        out[x] = 0xFF000000u | qFromBigEndian<quint32>(pixel) >> 8;
}

void copyRgbaRow(const uchar* pixel, QRgb* out, int width)
{
    for (int x = 0; x < width; ++x, pixel += 4) {
        const quint32 rgba = qFromBigEndian<quint32>(pixel);
        out[x] = rgba >> 8 | rgba << 24;
    }
}

// The header of a picture as writePng writes it: 8 bits a channel, RGB or RGBA,
// not interlaced. Nothing for any other PNG, or for data that is not one.
struct OwnHeader {
    QSize size;
    int pixelBytes = 0;
};
std::optional<OwnHeader> ownHeader(const QByteArray& png)
{
    constexpr qsizetype kHeaderEnd = kSignatureBytes + 8 + 13 + 4;
    if (png.size() < kHeaderEnd || !png.startsWith(QByteArrayView(kSignature, kSignatureBytes))
        || bigEndianAt(png, kSignatureBytes) != 13 || png.mid(kSignatureBytes + 4, 4) != "IHDR"
        || chunkCrc(png.constData() + kSignatureBytes + 4, 17) != bigEndianAt(png, kSignatureBytes + 21))
        return std::nullopt;
    const quint32 width = bigEndianAt(png, 16);
    const quint32 height = bigEndianAt(png, 20);
    const auto depth = quint8(png[24]), colour = quint8(png[25]);
    const auto method = quint8(png[26]), filter = quint8(png[27]), interlace = quint8(png[28]);
    if (width == 0 || height == 0 || width > kMostSide || height > kMostSide || depth != 8
        || (colour != 2 && colour != 6) || method != 0 || filter != 0 || interlace != 0)
        return std::nullopt;
    return OwnHeader{QSize(int(width), int(height)), colour == 6 ? 4 : 3};
}

// Decodes into rows firstRow on of image, which is as wide as the picture and in
// its format; false, with those rows left undefined, when it cannot.
bool decodeOwnPngInto(const QByteArray& png, const OwnHeader& header, QImage& image, int firstRow)
{
    QByteArray compressed;
    qsizetype at = kSignatureBytes + 25;
    for (;;) {
        if (png.size() - at < 12)
            return false;
        const quint32 length = bigEndianAt(png, at);
        if (length > quint32(png.size() - at - 12))
            return false;
        const QByteArray type = png.mid(at + 4, 4);
        if (chunkCrc(png.constData() + at + 4, qsizetype(length) + 4) != bigEndianAt(png, at + 8 + length))
            return false;
        if (type == "IEND")
            break;
        if (type != "IDAT")
            return false;
        compressed.append(png.constData() + at + 8, length);
        at += 12 + qsizetype(length);
    }
    const int width = header.size.width(), height = header.size.height();
    const qsizetype rowBytes = 1 + qsizetype(width) * header.pixelBytes;
    if (rowBytes * height > kMostRowData)
        return false;
    QByteArray rows(rowBytes * height, Qt::Uninitialized);
    if (!inflateExactly(compressed, rows))
        return false;
    const bool alpha = header.pixelBytes == 4;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(rows.constData()) + y * rowBytes;
        if (row[0] != 0)
            return false;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(firstRow + y));
        if (alpha)
            copyRgbaRow(row + 1, out, width);
        else
            copyRgbRow(row + 1, out, width);
    }
    return true;
}

QImage::Format formatOf(const OwnHeader& header)
{
    return header.pixelBytes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// Our own pictures (the header above, then IDAT chunks and IEND, every row
// unfiltered) decode with zlib alone, to the pixels and formats Qt's decoder
// gives: RGB32 for RGB, ARGB32 for RGBA. Nothing for any other PNG (another
// chunk, a filtered row, damaged data), which Qt's decoder then reads.
std::optional<QImage> decodeOwnPng(const QByteArray& png, const OwnHeader& header)
{
    QImage image(header.size, formatOf(header));
    if (image.isNull() || !decodeOwnPngInto(png, header, image, 0))
        return std::nullopt;
    return image;
}

// The whole PNG data a device holds from where it stands: a buffer's own bytes,
// or what is read.
QByteArray pngData(QIODevice* device)
{
    if (auto* buffer = qobject_cast<QBuffer*>(device); buffer && buffer->pos() == 0)
        return buffer->data();
    return device->readAll();
}

} // namespace

quint32 adler32Checksum(const uchar* data, size_t length)
{
    constexpr quint32 kBase = 65521;
    // The most bytes after which the sums still fit 32 bits before the modulo (zlib's NMAX).
    constexpr size_t kMostBeforeModulo = 5552;
    quint64 s1 = 1, s2 = 0;
    while (length > 0) {
        size_t block = std::min(length, kMostBeforeModulo);
        length -= block;
#if defined(__SSE2__)
        // Sixteen bytes a step: s1 gains their sum, and s2 gains s1 sixteen times
        // plus the bytes weighted 16, 15, ... 1. The sums before each step are
        // added up in stepStarts, and s2 takes sixteen times that at the end.
        if (const size_t steps = block / 16) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i byteSums = zero, stepStarts = zero, weighted = zero;
            for (size_t step = 0; step < steps; ++step, data += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                stepStarts = _mm_add_epi32(stepStarts, byteSums);
                byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(bytes, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights));
            }
            alignas(16) quint32 lanes[3][4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), byteSums);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), stepStarts);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
            // The byte sums lie in the low halves of two 64-bit lanes.
            s2 += s1 * 16 * steps + 16 * (quint64(lanes[1][0]) + lanes[1][2]) + lanes[2][0] + lanes[2][1] + lanes[2][2]
                  + lanes[2][3];
            s1 += quint64(lanes[0][0]) + lanes[0][2];
            block -= steps * 16;
        }
#endif
        for (; block > 0; --block, ++data) {
            s1 += *data;
            s2 += s1;
        }
        s1 %= kBase;
        s2 %= kBase;
    }
    return quint32(s2 << 16 | s1);
}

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
    const QByteArray png = pngData(device);
    if (const std::optional<OwnHeader> header = ownHeader(png))
        return header->size;
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

QImage readPng(QIODevice* device, qint64 maxPixels, QSize* headerSize)
{
    openForReading(device);
    const QByteArray png = pngData(device);
    if (const std::optional<OwnHeader> header = ownHeader(png)) {
        if (headerSize)
            *headerSize = header->size;
        if (maxPixels > 0 && qint64(header->size.width()) * header->size.height() > maxPixels)
            return QImage();
        if (std::optional<QImage> image = decodeOwnPng(png, *header))
            return *image;
    }
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false); // the built-in decoder, no plugin asked
    const QSize size = reader.size();       // from the header, before any decoding
    if (headerSize)
        *headerSize = size;
    if (!size.isValid() || (maxPixels > 0 && qint64(size.width()) * size.height() > maxPixels))
        return QImage();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

QImage readPngStack(const QStringList& paths, QList<int>* heights)
{
    QList<QByteArray> pngs;
    QList<OwnHeader> headers;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return QImage();
        pngs.append(file.readAll());
        if (const std::optional<OwnHeader> header = ownHeader(pngs.last()))
            headers.append(*header);
    }
    if (pngs.isEmpty())
        return QImage();
    QImage stack;
    QList<int> rows;
    // Ours, of one width and format: each decoded straight into its rows.
    const auto fitsTheFirst = [&headers](const OwnHeader& header) {
        return header.size.width() == headers.first().size.width() && header.pixelBytes == headers.first().pixelBytes;
    };
    if (headers.size() == pngs.size() && std::all_of(headers.cbegin(), headers.cend(), fitsTheFirst)) {
        qint64 height = 0;
        for (const OwnHeader& header : std::as_const(headers))
            height += header.size.height();
        if (height <= kMostSide)
            stack = QImage(headers.first().size.width(), int(height), formatOf(headers.first()));
        int firstRow = 0;
        for (qsizetype i = 0; i < headers.size() && !stack.isNull(); ++i) {
            if (!decodeOwnPngInto(pngs[i], headers[i], stack, firstRow))
                stack = QImage();
            rows.append(headers[i].size.height());
            firstRow += rows.last();
        }
    }
    // Any other: each read as readPng reads it, in the first one's format, and copied.
    if (stack.isNull()) {
        QList<QImage> images;
        rows.clear();
        qint64 height = 0;
        for (const QByteArray& png : std::as_const(pngs)) {
            QBuffer buffer;
            buffer.setData(png);
            images.append(readPng(&buffer));
            if (images.last().isNull() || images.last().width() != images.first().width())
                return QImage();
            images.last() = images.last().convertToFormat(images.first().format());
            rows.append(images.last().height());
            height += rows.last();
        }
        if (height > kMostSide)
            return QImage();
        stack = QImage(images.first().width(), int(height), images.first().format());
        int firstRow = 0;
        for (const QImage& image : std::as_const(images)) {
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(stack.scanLine(firstRow + y), image.constScanLine(y), size_t(image.bytesPerLine()));
            firstRow += image.height();
        }
    }
    if (heights)
        *heights = rows;
    return stack;
}

QImage readPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QImage();
    return readPng(&file);
}

} // namespace platform

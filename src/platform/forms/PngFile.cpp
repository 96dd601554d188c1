#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <zlib.h>

namespace platform {

namespace {

// A reader of PNG data alone: no image-format plugin is asked to guess.
void namePng(QImageReader& reader)
{
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

// The tallest stack of pictures readPngStack makes: libpng's own bound on a side.
constexpr qint64 kMostStackRows = 1000000;

// What the header of a PNG says about its rows.
struct RowsHeader {
    quint32 width = 0;
    quint32 height = 0;
    int bitsPerPixel = 0;
    bool interlaced = false;
};

quint32 bigEndianAt(QByteArrayView data, qsizetype at)
{
    return qFromBigEndian<quint32>(data.data() + at);
}

constexpr qsizetype kSignatureBytes = 8;
constexpr qsizetype kFirstChunk = kSignatureBytes;

// The bits of one pixel for a colour type and depth the PNG format allows; 0
// for any other pair.
int bitsPerPixel(int colourType, int depth)
{
    const auto depthIn = [depth](std::initializer_list<int> allowed) {
        return std::find(allowed.begin(), allowed.end(), depth) != allowed.end();
    };
    switch (colourType) {
    case 0: return depthIn({1, 2, 4, 8, 16}) ? depth : 0; // grey
    case 2: return depthIn({8, 16}) ? depth * 3 : 0;      // RGB
    case 3: return depthIn({1, 2, 4, 8}) ? depth : 0;     // palette
    case 4: return depthIn({8, 16}) ? depth * 2 : 0;      // grey and alpha
    case 6: return depthIn({8, 16}) ? depth * 4 : 0;      // RGBA
    default: return 0;
    }
}

std::optional<RowsHeader> rowsHeader(QByteArrayView png)
{
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < kFirstChunk + 8 + 13 || png.first(kSignatureBytes) != QByteArrayView(kSignature, kSignatureBytes)
        || bigEndianAt(png, kFirstChunk) != 13 || png.sliced(kFirstChunk + 4, 4) != "IHDR")
        return std::nullopt;
    const qsizetype at = kFirstChunk + 8;
    RowsHeader header;
    header.width = bigEndianAt(png, at);
    header.height = bigEndianAt(png, at + 4);
    header.bitsPerPixel = bitsPerPixel(quint8(png[at + 9]), quint8(png[at + 8]));
    const auto interlace = quint8(png[at + 12]);
    header.interlaced = interlace == 1;
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu
        || header.bitsPerPixel == 0 || interlace > 1)
        return std::nullopt;
    return header;
}

// The bytes of rows of width pixels, height of them, each with its filter
// byte; the largest 64-bit number when that does not fit.
quint64 imageBytes(quint64 width, quint64 height, int bitsPerPixel)
{
    if (width == 0 || height == 0)
        return 0;
    const quint64 rowBytes = 1 + (width * quint64(bitsPerPixel) + 7) / 8; // width < 2^31, bits <= 64
    quint64 bytes = 0;
    if (__builtin_mul_overflow(rowBytes, height, &bytes))
        return std::numeric_limits<quint64>::max();
    return bytes;
}

// The bytes the header's rows take once inflated: one image, or the seven
// reduced images of Adam7 interlacing.
quint64 rowsBytes(const RowsHeader& header)
{
    if (!header.interlaced)
        return imageBytes(header.width, header.height, header.bitsPerPixel);
    struct Pass {
        quint32 x0, dx, y0, dy;
    };
    static constexpr std::array<Pass, 7> kPasses{
        {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}};
    quint64 total = 0;
    for (const Pass& pass : kPasses) {
        const quint64 width = header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const quint64 height = header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (__builtin_add_overflow(total, imageBytes(width, height, header.bitsPerPixel), &total))
            return std::numeric_limits<quint64>::max();
    }
    return total;
}

// Inflates the IDAT chunks' stream into a small scratch buffer, counting what
// comes out, and stops one byte past the rows.
class StreamCheck {
public:
    explicit StreamCheck(quint64 expected)
        : expected_(expected)
    {
        ready_ = inflateInit(&stream_) == Z_OK;
        if (ready_)
            inflateValidate(&stream_, 0); // the decoder checks the sum; only the length matters here
    }
    ~StreamCheck()
    {
        if (ready_)
            inflateEnd(&stream_);
    }
    StreamCheck(const StreamCheck&) = delete;
    StreamCheck& operator=(const StreamCheck&) = delete;

    // Feeds one chunk's data; false as soon as the stream is found at fault:
    // damaged, past the rows, or carrying data after its end.
    bool feed(QByteArrayView data)
    {
        if (!ready_ || (ended_ && !data.isEmpty()))
            return false;
        stream_.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data())); // only read
        stream_.avail_in = uInt(data.size());
        while (stream_.avail_in > 0) {
            const quint64 room = std::min<quint64>(sizeof scratch_, expected_ - produced_ + 1);
            stream_.next_out = scratch_;
            stream_.avail_out = uInt(room);
            const int result = inflate(&stream_, Z_NO_FLUSH);
            produced_ += room - stream_.avail_out;
            if (produced_ > expected_)
                return false;
            if (result == Z_STREAM_END) {
                ended_ = true;
                return stream_.avail_in == 0;
            }
            if (result != Z_OK)
                return false;
        }
        return true;
    }

    bool endedWithTheRows() const { return ended_ && produced_ == expected_; }

private:
    z_stream stream_{};
    bool ready_ = false;
    bool ended_ = false;
    quint64 expected_;
    quint64 produced_ = 0;
    Bytef scratch_[16384];
};

// The whole PNG data a device holds from where it stands: a buffer's own bytes,
// or what is read.
QByteArray pngData(QIODevice* device)
{
    if (!device->isOpen())
        device->open(QIODevice::ReadOnly);
    if (auto* buffer = qobject_cast<QBuffer*>(device); buffer && buffer->pos() == 0)
        return buffer->data();
    return device->readAll();
}

} // namespace

bool pngStreamEndsWithRows(QByteArrayView png)
{
    const std::optional<RowsHeader> header = rowsHeader(png);
    if (!header)
        return false;
    StreamCheck check(rowsBytes(*header));
    qsizetype at = kFirstChunk;
    while (png.size() - at >= 12) {
        const quint32 length = bigEndianAt(png, at);
        if (length > quint64(png.size() - at - 12))
            return false;
        const QByteArrayView type = png.sliced(at + 4, 4);
        if (type == "IEND")
            break;
        if (type == "IDAT" && !check.feed(png.sliced(at + 8, length)))
            return false;
        at += 12 + qsizetype(length);
    }
    return check.endedWithTheRows();
}

QByteArray writePng(const QImage& image)
{
    if (image.isNull())
        return {};
    // Opaque pictures as RGB, others as RGBA: they read back as RGB32 and ARGB32.
    const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(pixels))
        return {};
    return png;
}

QSize pngSize(QIODevice* device)
{
    if (!device->isOpen())
        device->open(QIODevice::ReadOnly);
    QImageReader reader(device);
    namePng(reader);
    return reader.size();
}

QImage readPng(QIODevice* device, qint64 maxPixels, QSize* headerSize)
{
    QByteArray png = pngData(device);
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    namePng(reader);
    const QSize size = reader.size(); // from the header, before any decoding
    if (headerSize)
        *headerSize = size;
    if (!size.isValid() || (maxPixels > 0 && qint64(size.width()) * size.height() > maxPixels))
        return QImage();
    if (!pngStreamEndsWithRows(png))
        return QImage();
    QImage image;
    return reader.read(&image) ? image : QImage();
}

QImage readPng(const QString& path)
{
    // A reader told the format reads its device without opening it first: a file
    // that cannot be opened (a picture not shipped) is no picture, and no warning.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&file);
    namePng(reader);
    QImage image;
    return reader.read(&image) ? image : QImage();
}

QImage readPngStack(const QStringList& paths, QList<int>* heights)
{
    QList<QImage> images;
    QList<int> rows;
    qint64 height = 0;
    for (const QString& path : paths) {
        QImage image = readPng(path);
        if (image.isNull() || (!images.isEmpty() && image.width() != images.first().width()))
            return QImage();
        if (!images.isEmpty())
            image = image.convertToFormat(images.first().format());
        rows.append(image.height());
        height += image.height();
        images.append(image);
    }
    if (images.isEmpty() || height > kMostStackRows)
        return QImage();
    QImage stack(images.first().width(), int(height), images.first().format());
    if (stack.isNull())
        return QImage();
    int firstRow = 0;
    for (const QImage& image : std::as_const(images)) {
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(stack.scanLine(firstRow + y), image.constScanLine(y), size_t(image.bytesPerLine()));
        firstRow += image.height();
    }
    if (heights)
        *heights = rows;
    return stack;
}

} // namespace platform

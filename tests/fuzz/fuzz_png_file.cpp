// Feeds arbitrary bytes to the bounded PNG reader of outside pictures: no input
// may crash, leak or overrun it, a picture it gives must be exactly the one Qt's
// decoder makes of the same bytes, of the size the header announces, and it
// gives none whose compressed rows do not end where the rows end. A chunk whose
// checksum is wrong is refused by the decoder, and a mutation almost always
// breaks one: for half of the inputs (first byte odd) the target mends every
// checksum first, so the mutations reach the stream check and the decoder.

#include "platform/forms/PngFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

// As large a picture as a form or theme file may hold.
constexpr qint64 kMaxPixels = 1 << 20;

QImage decodedByQt(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return QImage();
    return reader.read();
}

// Writes the right CRC-32 after each whole chunk (length, type, data, CRC).
void mendChecksums(QByteArray& png)
{
    qsizetype at = 8; // after the signature
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (length > quint32(png.size() - at - 12))
            return;
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.constData() + at + 4);
        const quint32 crc = quint32(crc32_z(0, typeAndData, length + 4));
        qToBigEndian(crc, png.data() + at + 8 + length);
        at += 12 + qsizetype(length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_png_file";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The decoder's warnings about broken pictures are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return new QGuiApplication(argc, argv);
    }();
    (void)application;

    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size > 0 && (data[0] & 1))
        mendChecksums(bytes);
    QBuffer device;
    device.setData(bytes);
    QSize announced;
    const QImage image = platform::readPng(&device, kMaxPixels, &announced);
    QBuffer again;
    again.setData(bytes);
    const QSize headerOnly = platform::pngSize(&again);

    if (!image.isNull() && !platform::pngStreamEndsWithRows(bytes))
        std::abort(); // a picture whose stream runs on, or stops short, decoded
    if (!image.isNull() && image != decodedByQt(bytes))
        std::abort(); // a picture Qt's decoder does not make of these bytes
    if (!image.isNull() && (image.size() != announced || announced != headerOnly))
        std::abort(); // a picture of another size than its header announces
    return 0;
}

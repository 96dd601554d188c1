/*
 * Packs theme records into the byte layout that the theme reader scans: a 12-byte preamble, then
 * for each record its corner height and width as 32-bit little-endian numbers and a 24-bit bitmap,
 * optionally followed by the twice-density tag and a second bitmap. packThemeFile validates each
 * record, notes where every bitmap's signature and pixel bytes lie, pads short files, and then
 * edits pixel bytes so that "BM" occurs only at recorded signatures. This matters because the
 * reader ends each bitmap where the next "BM" begins. writeThemeFile wraps packing with a safe
 * save and a path-prefixed message.
 */
#include "ThemeFileWriter.h"

#include "basGeneral.h"

#include <QtEndian>
#include <utility>
#include <vector>

namespace skin {

namespace {

// The array holds 13 chars with the terminator, but only the first 12 are written, matching the
// 12-byte preamble the reader skips.
constexpr char kPreamble[13] = "Kestro qdl 1";
constexpr int kBitmapHeaderSize = 54;
constexpr int kShortestWrittenFile = 100;

void appendLittleEndian32(QByteArray& bytes, uint32_t value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendLittleEndian16(QByteArray& bytes, uint16_t value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

// Returns false so callers can return its result directly; a null error pointer just drops the
// reason.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Removes every "BM" that is not a record's own signature by changing a pixel
// byte of the pair. pixelRanges are [begin, end) offsets of pixel bytes.
bool removeStraySignatures(QByteArray& file, const std::vector<qsizetype>& signatures,
                           const std::vector<std::pair<qsizetype, qsizetype>>& pixelRanges, QString* error)
{
    auto isPixelByte = [&](qsizetype offset) {
        for (const auto& [begin, end] : pixelRanges)
            if (offset >= begin && offset < end)
                return true;
        return false;
    };
    size_t nextSignature = 0;
    // Visits each "BM" in ascending offset order. Signatures were pushed in write order and so are
    // also ascending, which lets nextSignature only ever move forward.
    for (qsizetype k = file.indexOf("BM"); k >= 0; k = file.indexOf("BM", k + 1)) {
        while (nextSignature < signatures.size() && signatures[nextSignature] < k)
            ++nextSignature;
        if (nextSignature < signatures.size() && signatures[nextSignature] == k)
            continue;
        // Changing a byte shifts one colour channel by one ('M' to 'L' or 'B' to 'C'). The second
        // case covers a last pixel byte 'B' followed by a corner height of 77, which is 'M'.
        if (isPixelByte(k + 1))
            file[k + 1] = 'L';
        else if (isPixelByte(k))
            file[k] = 'C';
        else
            return fail(error, QStringLiteral("a bitmap header holds the bytes \"BM\" at offset %1").arg(k));
    }
    return true;
}

} // namespace

// Writes an uncompressed, bottom-up, 24-bit bitmap with a 54-byte header (14 file bytes plus a
// 40-byte info header), a form readBitmapHeader accepts.
QByteArray encodeBitmap(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rows are padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes, rounded up to
    // 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(rowBytes) * uint32_t(height);

    QByteArray bytes;
    bytes.reserve(kBitmapHeaderSize + int(pixelBytes));
    bytes.append("BM", 2);
    appendLittleEndian32(bytes, kBitmapHeaderSize + pixelBytes);
    appendLittleEndian32(bytes, 0);
    appendLittleEndian32(bytes, kBitmapHeaderSize);
    appendLittleEndian32(bytes, 40);
    appendLittleEndian32(bytes, uint32_t(width));
    appendLittleEndian32(bytes, uint32_t(height));
    appendLittleEndian16(bytes, 1);
    appendLittleEndian16(bytes, 24);
    appendLittleEndian32(bytes, 0);
    appendLittleEndian32(bytes, pixelBytes);
    appendLittleEndian32(bytes, 3780); // 96 dpi in pixels per metre
    appendLittleEndian32(bytes, 3780);
    appendLittleEndian32(bytes, 0);
    appendLittleEndian32(bytes, 0);

    QByteArray row(rowBytes, '\0');
    // A positive height in the header means rows are stored from the bottom up.
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // An RGB32 pixel is 0xffRRGGBB, so the low byte is blue, giving the bitmap's blue,
            // green, red byte order.
            row[3 * x] = char(line[x] & 0xFF);
            row[3 * x + 1] = char((line[x] >> 8) & 0xFF);
            row[3 * x + 2] = char((line[x] >> 16) & 0xFF);
        }
        bytes.append(row);
    }
    return bytes;
}

std::optional<QByteArray> packThemeFile(const QVector<ThemeRecord>& records, QString* error)
{
    QByteArray file(kPreamble, 12);
    std::vector<qsizetype> signatures;
    std::vector<std::pair<qsizetype, qsizetype>> pixelRanges;
    for (qsizetype n = 0; n < records.size(); ++n) {
        const ThemeRecord& record = records[n];
        const QString which = QStringLiteral("picture %1: ").arg(n + 1);
        if (record.cornerHeight < 1 || record.cornerHeight > 255) {
            fail(error, which + QStringLiteral("corner height must be 1 to 255"));
            return std::nullopt;
        }
        if (record.cornerWidth < 0 || record.cornerWidth > 255) {
            fail(error, which + QStringLiteral("corner width must be 0 to 255"));
            return std::nullopt;
        }
        if (record.image.isNull()) {
            fail(error, which + QStringLiteral("no image"));
            return std::nullopt;
        }
        if (!record.imageAt2x.isNull() && record.imageAt2x.size() != record.image.size() * 2) {
            fail(error, which
                            + QStringLiteral("the picture at twice the density is %1 x %2 pixels, not twice %3 x %4")
                                  .arg(record.imageAt2x.width())
                                  .arg(record.imageAt2x.height())
                                  .arg(record.image.width())
                                  .arg(record.image.height()));
            return std::nullopt;
        }
        // Height comes first and is at least 1, so the header's first byte is nonzero, as isHeader
        // requires; both values fit in one byte, leaving the other header bytes zero.
        appendLittleEndian32(file, uint32_t(record.cornerHeight));
        appendLittleEndian32(file, uint32_t(record.cornerWidth));
        auto appendBitmap = [&](const QImage& image) {
            // The signature offset is taken before appending; the pixel range skips the 54 header
            // bytes, so only pixel bytes may later be edited.
            signatures.push_back(file.size());
            const QByteArray bitmap = encodeBitmap(image);
            pixelRanges.emplace_back(file.size() + kBitmapHeaderSize, file.size() + bitmap.size());
            file.append(bitmap);
        };
        appendBitmap(record.image);
        if (!record.imageAt2x.isNull()) {
            file.append(basGeneral::kTwiceDensityTag, basGeneral::kTwiceDensityTagSize);
            appendBitmap(record.imageAt2x);
        }
    }
    // The reader ignores files shorter than 100 bytes; the padding follows the last
    // bitmap, where the decoder ignores it.
    if (file.size() < kShortestWrittenFile)
        file.append(QByteArray(kShortestWrittenFile - file.size(), '\0'));
    // Runs after padding, so the reported offsets are final file offsets.
    if (!removeStraySignatures(file, signatures, pixelRanges, error))
        return std::nullopt;
    return file;
}

platform::SaveResult writeThemeFile(const QString& path, const QVector<ThemeRecord>& records)
{
    QString error;
    const std::optional<QByteArray> bytes = packThemeFile(records, &error);
    if (!bytes)
        return platform::SaveResult{false, QStringLiteral("\"%1\" cannot be written: %2").arg(path, error)};
    return platform::saveFileSafely(path, *bytes);
}

} // namespace skin

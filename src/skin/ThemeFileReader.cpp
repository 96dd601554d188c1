#include "basGeneral.h"

#include "platform/forms/MessageBox.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

namespace basGeneral {

std::array<int32_t, 1001> ThemeCornerWidths{};
std::array<int32_t, 1001> ThemeCornerHeights{};

namespace {

constexpr qsizetype kPreambleSize = 12;
constexpr qsizetype kShortestFile = 100;
constexpr int kMostPictures = 1000;
// Far beyond any real theme (1000 pictures of 300 x 300 pixels take 270 MB); a
// larger file is refused rather than read into memory.
constexpr qint64 kLargestFile = qint64(512) * 1024 * 1024;

// Positions below are 1-based in the data after the preamble, as the scan is
// described in the file format notes: position p is file offset 11 + p.
class ThemeScan {
public:
    explicit ThemeScan(QByteArrayView data) : data_(data) {}

    qsizetype length() const { return data_.size(); }
    uchar at(qsizetype position) const { return uchar(data_[position - 1]); }

    // A record header: corner height 1..255 and corner width 0..255 as 32-bit
    // little-endian numbers, followed by a bitmap's "BM".
    bool isHeader(qsizetype i) const
    {
        return at(i) != 0 && at(i + 1) == 0 && at(i + 2) == 0 && at(i + 3) == 0 && at(i + 5) == 0
            && at(i + 6) == 0 && at(i + 7) == 0 && at(i + 8) == 'B' && at(i + 9) == 'M';
    }

    // Position of the first "BM" at or after start, 0 when there is none.
    qsizetype findSignature(qsizetype start) const
    {
        if (start >= length())
            return 0;
        const char* const begin = data_.data();
        const char* const end = begin + length();
        for (const char* from = begin + start - 1; from < end - 1;) {
            const auto* b = static_cast<const char*>(std::memchr(from, 'B', size_t(end - 1 - from)));
            if (!b)
                return 0;
            if (b[1] == 'M')
                return b - begin + 1;
            from = b + 1;
        }
        return 0;
    }

    // The bytes from position first to position last (inclusive), cut at the end.
    QByteArrayView slice(qsizetype first, qsizetype last) const
    {
        last = std::min(last, length());
        if (first > last)
            return {};
        return data_.sliced(first - 1, last - first + 1);
    }

private:
    QByteArrayView data_;
};

struct ReadError {
    QString reason;
};

uint32_t readLittleEndian32(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<uint32_t>(bytes.data() + offset);
}

uint16_t readLittleEndian16(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<uint16_t>(bytes.data() + offset);
}

// Whether the bytes hold a whole uncompressed bitmap file: headers, colour table
// and every row of pixels. The decoder accepts bitmaps cut short and leaves the
// missing rows as whatever the memory held, so those are refused here, and so are
// the compressed kinds, whose length cannot be told from the headers.
bool isCompleteBitmap(QByteArrayView bytes)
{
    constexpr qsizetype kFileHeader = 14;
    constexpr uint32_t kUncompressed = 0, kBitFields = 3;
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const int64_t pixelOffset = readLittleEndian32(bytes, 10);
    const int64_t infoSize = readLittleEndian32(bytes, 14);
    int64_t width = 0, height = 0, bitsPerPixel = 0, colours = 0, entrySize = 4, masks = 0;
    if (infoSize == 12) { // the old core header
        width = readLittleEndian16(bytes, 18);
        height = readLittleEndian16(bytes, 20);
        bitsPerPixel = readLittleEndian16(bytes, 24);
        entrySize = 3;
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 40) {
        width = int32_t(readLittleEndian32(bytes, 18));
        height = int32_t(readLittleEndian32(bytes, 22));
        bitsPerPixel = readLittleEndian16(bytes, 28);
        const uint32_t compression = readLittleEndian32(bytes, 30);
        if (compression != kUncompressed && compression != kBitFields)
            return false;
        colours = readLittleEndian32(bytes, 46);
        if (compression == kBitFields && infoSize == 40)
            masks = 12;
    } else {
        return false;
    }
    if (width <= 0 || height == 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return false;
    if (bitsPerPixel <= 8 && colours == 0)
        colours = int64_t(1) << bitsPerPixel;
    if (bitsPerPixel > 8)
        colours = std::min<int64_t>(colours, 256); // an optional, unused table
    const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const int64_t rows = height < 0 ? -height : height;
    if (rows > (int64_t(1) << 40) / rowBytes)
        return false;
    const int64_t headersEnd = kFileHeader + infoSize + masks + std::min<int64_t>(colours, 256) * entrySize;
    const int64_t pixelsEnd = pixelOffset + rowBytes * rows;
    return bytes.size() >= std::max(headersEnd, pixelsEnd);
}

} // namespace

std::optional<platform::Picture> LoadBitmapPicture(QByteArrayView bytes)
{
    if (!isCompleteBitmap(bytes))
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull())
        return std::nullopt;
    return platform::Picture::fromImage(image);
}

namespace {

// Reads the records into pictures and the border tables; an error stops the
// scan and leaves what was read so far.
std::optional<ReadError> readRecords(const ThemeScan& scan, QVector<platform::Picture>& pictures)
{
    const qsizetype end = scan.length() - 12;
    qsizetype i = 1;
    while (i <= end) {
        if (!scan.isHeader(i)) {
            ++i;
            continue;
        }
        const qsizetype p = scan.findSignature(i + 10);
        const qsizetype q = p >= i + 50 || p == 0 ? p : scan.findSignature(i + 50);
        // The chunk starts at the header; its length is measured from the start of
        // the data to the next signature, so after the first record it runs on
        // past the next header, which the decoder ignores.
        const qsizetype chunkLength = q > 0 ? p - 9 : scan.length();
        const QByteArrayView bitmap = scan.slice(i + 8, i + chunkLength - 1);

        pictures.append(platform::Picture());
        const int n = int(pictures.size() - 1);
        if (n > kMostPictures)
            return ReadError{QStringLiteral("The file holds more than %1 pictures.").arg(kMostPictures)};
        ThemeCornerWidths[size_t(n)] = scan.at(i + 4);
        ThemeCornerHeights[size_t(n)] = scan.at(i);

        std::optional<platform::Picture> picture = LoadBitmapPicture(bitmap);
        if (!picture)
            return ReadError{QStringLiteral("Picture %1 is not a valid bitmap.").arg(n)};
        pictures[n] = *picture;

        i = q > 0 ? q - 15 : i + 51;
    }
    return std::nullopt;
}

std::optional<ReadError> readTheme(const QString& path, QVector<platform::Picture>& pictures)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (file.size() > kLargestFile)
        return ReadError{QStringLiteral("The file is larger than %1 MB.").arg(kLargestFile / (1024 * 1024))};
    if (!file.open(QIODevice::ReadOnly))
        return ReadError{QStringLiteral("The file cannot be opened: %1").arg(file.errorString())};
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError || contents.size() != file.size())
        return ReadError{QStringLiteral("The file cannot be read: %1").arg(file.errorString())};
    if (contents.size() < kShortestFile)
        return std::nullopt;
    return readRecords(ThemeScan(QByteArrayView(contents).sliced(kPreambleSize)), pictures);
}

} // namespace

void LoadThemeFile(const QString& path, QVector<platform::Picture>& pictures)
{
    WaitWhileBusy(2, false);
    WaitWhileBusy(2, true);
    GeneralBusy = true;

    pictures = QVector<platform::Picture>(1);
    const std::optional<ReadError> error = readTheme(path, pictures);

    GeneralBusy = false;
    if (error)
        platform::messageBox().show(nullptr, QStringLiteral("Kestro"),
                                    QStringLiteral("Error Loading this Theme File! \r\n") + error->reason,
                                    platform::MessageBox::Icon::Warning);
}

} // namespace basGeneral

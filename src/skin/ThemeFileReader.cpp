#include "basGeneral.h"

#include "platform/os/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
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

// Positions below are 1-based in the data after the preamble: position p is file
// offset 11 + p. The scan looks for record headers byte by byte, and a record's
// bitmap ends where the next signature begins.
class ThemeScan {
public:
    explicit ThemeScan(QByteArrayView data)
        : data_(data)
    {
    }

    qsizetype length() const { return data_.size(); }
    uchar at(qsizetype position) const { return uchar(data_[position - 1]); }

    // A record header: corner height 1..255 and corner width 0..255 as 32-bit
    // little-endian numbers, followed by a bitmap's "BM".
    bool isHeader(qsizetype i) const
    {
        return at(i) != 0 && at(i + 1) == 0 && at(i + 2) == 0 && at(i + 3) == 0 && at(i + 5) == 0 && at(i + 6) == 0
               && at(i + 7) == 0 && at(i + 8) == 'B' && at(i + 9) == 'M';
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

uint32_t readLittleEndian32(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<uint32_t>(bytes.data() + offset);
}

uint16_t readLittleEndian16(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<uint16_t>(bytes.data() + offset);
}

// What a bitmap's headers say, read before anything is decoded.
struct BitmapHeader {
    int64_t width = 0;
    int64_t rows = 0;
    int64_t bitsPerPixel = 0;
    int64_t bytesNeeded = 0; // headers, colour table and every row of pixels
};

// Reads the headers of an uncompressed bitmap file; the reason when the bytes
// cannot be one. The compressed kinds are refused: their length cannot be told
// from the headers.
std::optional<BitmapHeader> readBitmapHeader(QByteArrayView bytes, QString* problem)
{
    constexpr qsizetype kFileHeader = 14;
    constexpr uint32_t kUncompressed = 0, kBitFields = 3;
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        *problem = QStringLiteral("no bitmap signature");
        return std::nullopt;
    }
    if (bytes.size() < kFileHeader + 12) {
        *problem = QStringLiteral("the bitmap header is cut short");
        return std::nullopt;
    }
    const int64_t pixelOffset = readLittleEndian32(bytes, 10);
    const int64_t infoSize = readLittleEndian32(bytes, 14);
    BitmapHeader header;
    int64_t colours = 0, entrySize = 4, masks = 0;
    if (infoSize == 12) { // the old core header
        header.width = readLittleEndian16(bytes, 18);
        header.rows = readLittleEndian16(bytes, 20);
        header.bitsPerPixel = readLittleEndian16(bytes, 24);
        entrySize = 3;
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 40) {
        header.width = int32_t(readLittleEndian32(bytes, 18));
        header.rows = std::abs(int64_t(int32_t(readLittleEndian32(bytes, 22))));
        header.bitsPerPixel = readLittleEndian16(bytes, 28);
        const uint32_t compression = readLittleEndian32(bytes, 30);
        if (compression != kUncompressed && compression != kBitFields) {
            *problem = QStringLiteral("compressed bitmaps are not supported");
            return std::nullopt;
        }
        colours = readLittleEndian32(bytes, 46);
        if (compression == kBitFields && infoSize == 40)
            masks = 12;
    } else {
        *problem = QStringLiteral("unknown bitmap header");
        return std::nullopt;
    }
    if (header.width <= 0 || header.rows == 0 || header.bitsPerPixel <= 0 || header.bitsPerPixel > 32) {
        *problem = QStringLiteral("bitmap of %1 x %2 pixels at %3 bits a pixel")
                       .arg(header.width)
                       .arg(header.rows)
                       .arg(header.bitsPerPixel);
        return std::nullopt;
    }
    if (header.bitsPerPixel <= 8 && colours == 0)
        colours = int64_t(1) << header.bitsPerPixel;
    // Above 8 bits a pixel the table is optional and unused.
    colours = std::min<int64_t>(colours, 256);
    // Width and depth are below 2^31 and 2^6, rows below 2^32: a row takes less
    // than 2^35 bytes, and a size past 2^40 bytes is no file at all.
    const int64_t rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
    constexpr int64_t kBeyondAnyFile = int64_t(1) << 40;
    const int64_t pixelsEnd =
        header.rows > kBeyondAnyFile / rowBytes ? kBeyondAnyFile : pixelOffset + rowBytes * header.rows;
    header.bytesNeeded = std::max<int64_t>(kFileHeader + infoSize + masks + colours * entrySize, pixelsEnd);
    return header;
}

QString pixelCount(int64_t pixels)
{
    return QString::number(pixels);
}

} // namespace

std::optional<platform::Picture> LoadBitmapPicture(QByteArrayView bytes, QString* problem)
{
    QString why;
    auto refuse = [&](const QString& reason) -> std::optional<platform::Picture> {
        if (problem)
            *problem = reason;
        return std::nullopt;
    };
    const std::optional<BitmapHeader> header = readBitmapHeader(bytes, &why);
    if (!header)
        return refuse(why);
    // Checked before the length, so that a huge picture is named as such.
    if (header->width * header->rows > kMostPicturePixels)
        return refuse(QStringLiteral("%1 x %2 pixels, more than the %3 a picture may have")
                          .arg(header->width)
                          .arg(header->rows)
                          .arg(pixelCount(kMostPicturePixels)));
    // The decoder accepts bitmaps cut short and leaves the missing rows as
    // whatever the memory held, so those are refused here.
    if (bytes.size() < header->bytesNeeded)
        return refuse(QStringLiteral("the bitmap is cut short: it needs %1 bytes, %2 are there")
                          .arg(header->bytesNeeded)
                          .arg(bytes.size()));
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull())
        return refuse(QStringLiteral("the decoder refuses the bitmap (%1 bits a pixel)").arg(header->bitsPerPixel));
    return platform::Picture::fromImage(image);
}

QString ThemeFileError::description() const
{
    return QStringLiteral("%1 (at byte %2)").arg(reason).arg(offset);
}

QString ThemeFileErrorMessage(const ThemeFileError& error)
{
    return QStringLiteral("Error Loading this Theme File! \r\n") + error.description();
}

namespace {

// File offset of position p of the data after the preamble.
int64_t fileOffset(qsizetype position)
{
    return kPreambleSize + position - 1;
}

// The picture with its drawing at twice the density when the signature at
// position p (the first after the picture's own) starts one: the tag stands
// right before it, and the bitmap, which runs to the next record's header,
// loads, is twice the picture's size and keeps the theme within its pixels.
platform::Picture withTwiceDensityDrawing(const ThemeScan& scan, qsizetype p, const platform::Picture& picture,
                                          int64_t& themePixels)
{
    if (p <= kTwiceDensityTagSize || scan.slice(p - kTwiceDensityTagSize, p - 1) != QByteArrayView(kTwiceDensityTag))
        return picture;
    const qsizetype next = scan.findSignature(p + 2);
    const QByteArrayView bitmap = scan.slice(p, next > 0 ? next - 9 : scan.length());
    QString problem;
    const std::optional<BitmapHeader> header = readBitmapHeader(bitmap, &problem);
    const QSize twice = picture.image().size() * 2;
    if (!header || header->width != twice.width() || header->rows != twice.height()
        || themePixels + header->width * header->rows > kMostThemePixels)
        return picture;
    const std::optional<platform::Picture> drawing = LoadBitmapPicture(bitmap, &problem);
    if (!drawing)
        return picture;
    themePixels += header->width * header->rows;
    return picture.withImageAt2x(drawing->image());
}

// Reads the records into pictures and the border tables; an error stops the
// scan and leaves what was read so far.
std::optional<ThemeFileError> readRecords(const ThemeScan& scan, QVector<platform::Picture>& pictures)
{
    const qsizetype end = scan.length() - 12;
    int64_t themePixels = 0;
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
            return ThemeFileError{QStringLiteral("the file holds more than %1 pictures").arg(kMostPictures),
                                  fileOffset(i)};
        ThemeCornerWidths[size_t(n)] = scan.at(i + 4);
        ThemeCornerHeights[size_t(n)] = scan.at(i);

        QString problem;
        const std::optional<BitmapHeader> header = readBitmapHeader(bitmap, &problem);
        if (header && header->width * header->rows <= kMostPicturePixels) {
            themePixels += header->width * header->rows;
            if (themePixels > kMostThemePixels)
                return ThemeFileError{QStringLiteral("picture %1 takes the theme past %2 pixels in all")
                                          .arg(n)
                                          .arg(pixelCount(kMostThemePixels)),
                                      fileOffset(i + 8)};
        }
        std::optional<platform::Picture> picture = LoadBitmapPicture(bitmap, &problem);
        if (!picture)
            return ThemeFileError{QStringLiteral("picture %1 is not a valid bitmap: %2").arg(n).arg(problem),
                                  fileOffset(i + 8)};
        pictures[n] = withTwiceDensityDrawing(scan, p, *picture, themePixels);

        i = q > 0 ? q - 15 : i + 51;
    }
    return std::nullopt;
}

ThemeFileError tooLarge()
{
    return {QStringLiteral("the file is larger than %1 MB").arg(kLargestThemeFile / (1024 * 1024)), kLargestThemeFile};
}

std::optional<ThemeFileError> readTheme(const QString& path, QVector<platform::Picture>& pictures)
{
    const platform::ReadResult file = platform::readFileSafely(path, kLargestThemeFile);
    switch (file.failure) {
    case platform::ReadResult::Failure::None: return ReadThemeContents(file.bytes, pictures);
    case platform::ReadResult::Failure::Missing: return std::nullopt;
    case platform::ReadResult::Failure::TooLarge: return tooLarge();
    case platform::ReadResult::Failure::NotRegular:
    case platform::ReadResult::Failure::Unreadable: break;
    }
    return ThemeFileError{QStringLiteral("the file cannot be read: %1").arg(file.reason), 0};
}

} // namespace

std::optional<ThemeFileError> ReadThemeContents(QByteArrayView contents, QVector<platform::Picture>& pictures)
{
    pictures = QVector<platform::Picture>(1);
    if (contents.size() > kLargestThemeFile)
        return tooLarge();
    if (contents.size() < kShortestFile)
        return std::nullopt;
    return readRecords(ThemeScan(contents.sliced(kPreambleSize)), pictures);
}

std::optional<ThemeFileError> LoadThemeFile(const QString& path, QVector<platform::Picture>& pictures)
{
    WaitWhileBusy(2, false);
    WaitWhileBusy(2, true);
    GeneralBusy = true;

    pictures = QVector<platform::Picture>(1);
    std::optional<ThemeFileError> error = readTheme(path, pictures);

    GeneralBusy = false;
    return error;
}

} // namespace basGeneral

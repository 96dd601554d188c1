#pragma once

#include "platform/os/SafeFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>
#include <optional>

// Writing theme files (.qdl): a 12-byte preamble, then for every picture its
// corner height and corner width as 32-bit little-endian numbers followed by the
// picture as a bitmap file. Three pictures in a row (normal, hover, pressed) make
// one button style. A picture may be followed by its drawing at twice the
// density (see basGeneral::kTwiceDensityTag).
namespace skin {

struct ThemeRecord {
    QImage image;
    int cornerHeight = 0; // pixels, 1..255
    int cornerWidth = 0;  // pixels, 0..255
    // Optional: the same picture drawn at twice the density, exactly twice the
    // image's width and height; written after the picture's bitmap behind
    // basGeneral::kTwiceDensityTag.
    QImage imageAt2x = {};
};

// A 24-bit bottom-up BMP file of the image's pixels.
QByteArray encodeBitmap(const QImage& image);

// The bytes of a theme file of the records. The reader finds records by their
// "BM" signatures, so any other "BM" pair in the pixel bytes is changed by one
// colour level ("M" becomes "L" or "B" becomes "C"). Returns nothing, with the
// reason in error, when a corner size is out of range or a record cannot be made.
std::optional<QByteArray> packThemeFile(const QVector<ThemeRecord>& records, QString* error = nullptr);

// Packs the records and writes them to path through the safe writer: on any
// failure the old file stays as it was and the result gives the reason.
platform::SaveResult writeThemeFile(const QString& path, const QVector<ThemeRecord>& records);

} // namespace skin

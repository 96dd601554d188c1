#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Small helpers over Qt's PNG reader and writer, the format always named ("png")
// so that no image-format plugin is asked to guess.

// Reads one of our own PNG pictures (a file or a resource path). A null image
// when the file is missing or not a PNG.
QImage readPng(const QString& path);

// PNG pictures (files or resource paths) of one width, one above the other in one
// image, each read as readPng reads it and in the first one's format. heights,
// when given, receives each picture's rows. A null image when one does not read
// or the widths differ.
QImage readPngStack(const QStringList& paths, QList<int>* heights = nullptr);

// Reads PNG data that comes from outside (a stored form, a button face): the
// size is taken from the header and, when maxPixels is above 0, a picture of
// more pixels is refused before anything is decoded; a picture whose compressed
// rows do not end where its rows end is refused too (see pngStreamEndsWithRows).
// When headerSize is given it receives the size the header announces (invalid
// when there is no readable header), so a caller can tell a refusal from bad data.
QImage readPng(QIODevice* device, qint64 maxPixels = 0, QSize* headerSize = nullptr);

// The image as PNG data, written by Qt's writer; empty for a null image.
QByteArray writePng(const QImage& image);

// The size a PNG's header announces, read without decoding; invalid when there
// is no readable header.
QSize pngSize(QIODevice* device);

// Whether the compressed stream of PNG data (its IDAT chunks, after a header
// Qt's reader would accept) inflates to exactly the bytes its rows take and
// ends there. Inflating stops one byte past the rows, so the work is bounded by
// the rows' size and the data's length, however far the stream would run on.
// A decoder reads such a stream on to its end before it answers: a picture of
// 16 x 16 pixels may carry a gigabyte more. False for data that is no PNG.
bool pngStreamEndsWithRows(QByteArrayView png);

} // namespace platform

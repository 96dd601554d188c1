#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Reads a PNG picture (a file or a resource path) with Qt's built-in PNG decoder
// alone. An image reader left to guess the format loads every image-format plugin
// installed to ask each whether it knows the data; all of our own pictures are
// PNG, so none of the plugins is needed. A null image when the file is missing or
// not a PNG.
QImage readPng(const QString& path);

// PNG pictures (files or resource paths) of one width, one above the other in one
// image, each read as readPng reads it and in the first one's format: pictures
// drawn together, without a copy of each. heights, when given, receives each
// picture's rows. A null image when one does not read or the widths differ.
QImage readPngStack(const QStringList& paths, QList<int>* heights = nullptr);

// The same from a device holding PNG data; maxPixels (when above 0) refuses a
// picture whose header announces more pixels, before anything is decoded. When
// headerSize is given it receives the size the header announces (invalid when
// there is no readable header), so a caller can tell a refusal from bad data.
QImage readPng(QIODevice* device, qint64 maxPixels = 0, QSize* headerSize = nullptr);

// The image as PNG data, RGB for an opaque image and RGBA otherwise, its rows
// unfiltered, which decodes fastest; empty for a null image.
QByteArray writePng(const QImage& image);

// The size a PNG's header announces, read without decoding; invalid when there
// is no readable header.
QSize pngSize(QIODevice* device);

// The Adler-32 checksum that ends a zlib stream, of length bytes at data: the
// value zlib's adler32(1, data, length) gives.
quint32 adler32Checksum(const uchar* data, size_t length);

} // namespace platform

#pragma once

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

// Two picture files show the same picture: both decode, to the same size and, in
// one 16-bit-a-channel format, to the same pixels. How an encoder packed them (its
// compression, chunks or metadata) does not matter.
inline ::testing::AssertionResult samePicture(const QString& path, const QString& expectedPath)
{
    const QImage picture(path);
    const QImage expected(expectedPath);
    if (picture.isNull() || expected.isNull())
        return ::testing::AssertionFailure()
               << (picture.isNull() ? path : expectedPath).toStdString() << " does not decode";
    if (picture.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ: " << picture.width() << "x" << picture.height()
                                             << " against " << expected.width() << "x" << expected.height();
    const QImage a = picture.convertToFormat(QImage::Format_RGBA64);
    const QImage b = expected.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixelColor(x, y) != b.pixelColor(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << a.pixelColor(x, y).name(QColor::HexArgb).toStdString() << ", expected "
                       << b.pixelColor(x, y).name(QColor::HexArgb).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

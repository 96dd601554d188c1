#pragma once

#include <cstdlib>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

// Two picture files show the same picture: both decode, to the same size and, in
// one 16-bit-a-channel format, to the same pixels, or to pixels within `levels`
// steps of 255 in each channel: pictures that QPainter draws (curves, smooth edges)
// come out a step apart where its raster code takes another processor's SIMD path.
// How an encoder packed them (its compression, chunks or metadata) does not matter.
inline ::testing::AssertionResult samePicture(const QString& path, const QString& expectedPath, int levels = 0)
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
    const auto near = [step = levels * 257](const quint16* p, const quint16* q) {
        for (int channel = 0; channel < 4; ++channel)
            if (std::abs(int(p[channel]) - int(q[channel])) > step)
                return false;
        return true;
    };
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!near(reinterpret_cast<const quint16*>(a.constScanLine(y)) + 4 * x,
                      reinterpret_cast<const quint16*>(b.constScanLine(y)) + 4 * x))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << a.pixelColor(x, y).name(QColor::HexArgb).toStdString() << ", expected "
                       << b.pixelColor(x, y).name(QColor::HexArgb).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

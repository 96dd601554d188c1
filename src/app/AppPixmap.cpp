/*
 * Reads pictures with platform::readPng and platform::readPngStack. Above a ratio of 1 it tries
 * the @2x file names first, and marks the image with a device pixel ratio of 2 when they load.
 * Otherwise it falls back to the plain files. uncachedPixmap is uncachedImage converted to a
 * QPixmap.
 */
#include "AppPixmap.h"

#include "platform/forms/PngFile.h"

namespace {
QString sharpPath(const QString& path)
{
    QString sharp = path;
    sharp.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    return sharp;
}
} // namespace

QImage uncachedImage(const QString& path, qreal ratio)
{
    if (ratio > 1.0) {
        QImage image = platform::readPng(sharpPath(path));
        if (!image.isNull()) {
            image.setDevicePixelRatio(2.0);
            return image;
        }
    }
    return platform::readPng(path);
}

QPixmap uncachedPixmap(const QString& path, qreal ratio)
{
    return QPixmap::fromImage(uncachedImage(path, ratio));
}

QImage uncachedImageStack(const QStringList& paths, qreal ratio, QList<int>& heights)
{
    if (ratio > 1.0) {
        QStringList sharp;
        for (const QString& path : paths)
            sharp.append(sharpPath(path));
        QImage image = platform::readPngStack(sharp, &heights);
        if (!image.isNull()) {
            image.setDevicePixelRatio(2.0);
            return image;
        }
    }
    return platform::readPngStack(paths, &heights);
}

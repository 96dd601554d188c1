#include "AppPixmap.h"

#include "platform/forms/PngFile.h"

QImage uncachedImage(const QString& path, qreal ratio)
{
    if (ratio > 1.0) {
        QString sharp = path;
        sharp.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QImage image = platform::readPng(sharp);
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

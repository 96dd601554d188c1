#include "AppPixmap.h"

#include "platform/forms/PngFile.h"

#include <QImage>

QPixmap uncachedPixmap(const QString& path, qreal ratio)
{
    if (ratio > 1.0) {
        QString sharp = path;
        sharp.insert(path.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QImage image = platform::readPng(sharp);
        if (!image.isNull()) {
            image.setDevicePixelRatio(2.0);
            return QPixmap::fromImage(image);
        }
    }
    return QPixmap::fromImage(platform::readPng(path));
}

#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// A picture decoded for one holder alone: QPixmap's own file loading would keep
// another reference in the global pixmap cache after the holder lets it go. On a
// screen with more than one device pixel per logical pixel (ratio) it comes from
// the picture's @2x version where one is shipped, with a device pixel ratio of 2.
QPixmap uncachedPixmap(const QString& path, qreal ratio = 1.0);
// The same as an image, for a holder that draws with it before it is shown.
QImage uncachedImage(const QString& path, qreal ratio = 1.0);

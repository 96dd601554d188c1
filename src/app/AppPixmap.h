#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// A picture decoded for one holder alone: QPixmap's own file loading would keep
// another reference in the global pixmap cache after the holder lets it go. On a
// screen with more than one device pixel per logical pixel (ratio) it comes from
// the picture's @2x version where one is shipped, with a device pixel ratio of 2.
QPixmap uncachedPixmap(const QString& path, qreal ratio = 1.0);
// The same as an image, for a holder that draws with it before it is shown.
QImage uncachedImage(const QString& path, qreal ratio = 1.0);
// Pictures of one width one above the other in one image, each at its rows in
// heights: the @2x versions of all of them on a screen of more than one device
// pixel per logical pixel where they are all shipped, with a device pixel ratio
// of 2. Null when one does not load or the widths differ.
QImage uncachedImageStack(const QStringList& paths, qreal ratio, QList<int>& heights);

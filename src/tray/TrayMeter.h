#pragma once

#include <QIcon>
#include <QImage>

// The icon shown while the main window is hidden: the program's icon with a bar
// along its foot that fills with the memory in use, green below 80 per cent and
// red from 80 up, as the gauges are. A new icon is made only when the whole per
// cent (or the program's icon) changes, and it holds no pictures of its own: each
// is drawn at the size the notification area asks for, when it asks.
class TrayMeter {
public:
    static constexpr int kRedFromPercent = 80;
    static const QRgb kGreen;
    static const QRgb kRed;
    static const QRgb kTrack;

    // The icon for a per cent of memory in use, 0 to 100 (others are clamped).
    QIcon icon(const QIcon& programIcon, int percentInUse);
    // How many icons were made.
    int drawings() const { return drawings_; }

    // One picture: the program's picture with the bar over its foot.
    static QImage draw(const QImage& programPicture, int percentInUse);
    // The bar's rectangle inside a picture of the given size, and its filled width.
    static QRect barRect(const QSize& pictureSize);
    static int filledWidth(int barWidth, int percentInUse);

private:
    qint64 programIconKey_ = -1;
    int percent_ = -1;
    QIcon icon_;
    int drawings_ = 0;
};

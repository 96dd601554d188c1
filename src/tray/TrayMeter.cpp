#include "TrayMeter.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

const QRgb TrayMeter::kGreen = qRgb(0x2e, 0xb8, 0x3c);
const QRgb TrayMeter::kRed = qRgb(0xd8, 0x25, 0x25);
const QRgb TrayMeter::kTrack = qRgb(0x20, 0x20, 0x20);

namespace {
// The sizes notification areas ask for, from a 16-pixel slot to a 64-pixel one.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};
} // namespace

QIcon TrayMeter::icon(const QIcon& programIcon, int percentInUse)
{
    const int percent = std::clamp(percentInUse, 0, 100);
    if (percent == percent_ && programIcon.cacheKey() == programIconKey_)
        return icon_;
    QIcon drawn;
    for (int size : kSizes) {
        const QImage picture = programIcon.pixmap(size, size).toImage();
        if (!picture.isNull())
            drawn.addPixmap(QPixmap::fromImage(draw(picture, percent)));
    }
    icon_ = drawn;
    percent_ = percent;
    programIconKey_ = programIcon.cacheKey();
    ++drawings_;
    return icon_;
}

QRect TrayMeter::barRect(const QSize& size)
{
    // A quarter of the height at most, three pixels at least: readable in a
    // 16-pixel slot without hiding the program's picture.
    const int height = std::max(3, size.height() / 4);
    return QRect(0, size.height() - height, size.width(), height);
}

int TrayMeter::filledWidth(int barWidth, int percentInUse)
{
    const int inner = std::max(0, barWidth - 2);
    return static_cast<int>(std::lround(inner * std::clamp(percentInUse, 0, 100) / 100.0));
}

QImage TrayMeter::draw(const QImage& programPicture, int percentInUse)
{
    QImage picture = programPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(1);
    const QRect bar = barRect(picture.size());
    QPainter painter(&picture);
    painter.fillRect(bar, QColor(kTrack));
    const int filled = filledWidth(bar.width(), percentInUse);
    if (filled > 0) {
        const QColor colour(percentInUse >= kRedFromPercent ? kRed : kGreen);
        painter.fillRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 2), colour);
    }
    return picture;
}

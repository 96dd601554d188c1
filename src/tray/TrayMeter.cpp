#include "TrayMeter.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

const QRgb TrayMeter::kGreen = qRgb(0x2e, 0xb8, 0x3c);
const QRgb TrayMeter::kRed = qRgb(0xd8, 0x25, 0x25);
const QRgb TrayMeter::kTrack = qRgb(0x20, 0x20, 0x20);

namespace {
// The program's icon with the bar, drawn at whatever size is asked for: an embedded
// icon paints it at its slot's size, a desktop that shows icons itself takes it at
// the sizes below. Nothing is kept between drawings.
class MeterIconEngine : public QIconEngine {
public:
    MeterIconEngine(const QIcon& programIcon, int percent)
        : programIcon_(programIcon)
        , percent_(percent)
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QImage picture = programIcon_.pixmap(size, 1.0).toImage();
        return picture.isNull() ? QPixmap() : QPixmap::fromImage(TrayMeter::draw(picture, percent_));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        if (drawn.isNull())
            return;
        // The program's picture may come smaller than asked: centred, as QIcon does.
        const QSizeF logical = QSizeF(drawn.size()) / ratio;
        const QRectF target(rect.x() + (rect.width() - logical.width()) / 2,
                            rect.y() + (rect.height() - logical.height()) / 2, logical.width(), logical.height());
        painter->drawPixmap(target, drawn, QRectF(drawn.rect()));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return programIcon_.availableSizes(); }
    QIconEngine* clone() const override { return new MeterIconEngine(programIcon_, percent_); }

private:
    QIcon programIcon_;
    int percent_;
};
} // namespace

QIcon TrayMeter::icon(const QIcon& programIcon, int percentInUse)
{
    const int percent = std::clamp(percentInUse, 0, 100);
    if (percent == percent_ && programIcon.cacheKey() == programIconKey_)
        return icon_;
    icon_ = QIcon(new MeterIconEngine(programIcon, percent));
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

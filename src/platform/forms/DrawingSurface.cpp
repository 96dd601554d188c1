/*
 * Renders a background colour, an optional picture and queued printed texts into an RGB32 image
 * only when the pixels are read. Setters mostly just mark a clear pending, and applyPendingDrawing
 * does the work. textsDrawn_ counts how many queued texts the image already holds. Lines and
 * handing out the writable image make the surface non-replayable: releasePixels then keeps the
 * image, and paint scales the bitmap instead of redrawing texts at the device's resolution.
 */
#include "platform/forms/DrawingSurface.h"

#include "platform/forms/Colors.h"
#include "platform/forms/Screen.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace platform {

// Starts at 1 x 1 with a pending clear, so the first read fills an image in the white background.
DrawingSurface::DrawingSurface()
    : size_(1, 1)
{
    clear();
}

void DrawingSurface::resize(QSize pixels)
{
    // A zero or negative size still gives a 1 x 1 image; the image is dropped only on a real size
    // change, so applyPendingDrawing allocates it anew.
    size_ = pixels.expandedTo(QSize(1, 1));
    if (!image_.isNull() && size_ != image_.size())
        image_ = QImage();
    clear();
}

void DrawingSurface::setBackColor(uint32_t color)
{
    backColor_ = color;
    clear();
}

void DrawingSurface::setPicture(const Picture& picture)
{
    picture_ = picture;
    clear();
}

void DrawingSurface::removePicture()
{
    picture_ = Picture();
    clear();
}

void DrawingSurface::clear()
{
    printed_.clear();
    replayable_ = true;
    clearPending_ = true;
}

void DrawingSurface::releasePixels()
{
    // Pixels holding lines or direct drawing are their only record, so they are kept.
    if (!replayable_)
        return;
    image_ = QImage();
    clearPending_ = true;
}

void DrawingSurface::applyPendingDrawing() const
{
    if (clearPending_) {
        clearPending_ = false;
        textsDrawn_ = 0;
        const QImage& picture = picture_.image();
        // The picture is used as the image only when size and format match exactly; otherwise the
        // background is filled and the picture drawn at the top-left, clipped by the image's
        // edges.
        if (!picture_.isEmpty() && picture.size() == size_ && picture.format() == QImage::Format_RGB32) {
            image_ = picture; // shared until drawn on
        } else {
            if (image_.isNull())
                image_ = QImage(size_, QImage::Format_RGB32);
            image_.fill(toPixel(backColor_));
            if (!picture_.isEmpty()) {
                QPainter painter(&image_);
                painter.drawImage(0, 0, picture);
            }
        }
    }
    // Draws only texts printed since the last call; a clear resets the count, so all of them are
    // drawn again.
    for (; textsDrawn_ < printed_.size(); ++textsDrawn_)
        drawText(printed_[textsDrawn_]);
}

void DrawingSurface::drawText(const PrintedText& printed) const
{
    QPainter painter(&image_);
    painter.setFont(printed.font);
    painter.setPen(toQColor(printed.color));
    const QFontMetricsF metrics = metricsOf(printed.font);
    // Twips become pixels and are rounded; the ascent is added because drawText's y is the
    // baseline, while the stored position is the top-left corner.
    const QPointF topLeft(printed.positionTwips.x() / twipsPerPixelX(), printed.positionTwips.y() / twipsPerPixelY());
    painter.drawText(QPointF(std::round(topLeft.x()), std::round(topLeft.y()) + metrics.ascent()), printed.text);
}

QFontMetricsF DrawingSurface::metricsOf(const QFont& font) const
{
    // Measured on an image, as texts are drawn on one: at the images' resolution.
    if (!image_.isNull())
        return QFontMetricsF(font, &image_);
    // Without an image, a 1 x 1 image of the same format gives the same resolution.
    const QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetricsF(font, &device);
}

QImage& DrawingSurface::pixels()
{
    applyPendingDrawing();
    return image_;
}

QImage& DrawingSurface::image()
{
    // The caller may draw on the image, so the texts list alone can no longer reproduce it.
    replayable_ = false;
    return pixels();
}

const QImage& DrawingSurface::image() const
{
    applyPendingDrawing();
    return image_;
}

void DrawingSurface::line(double x1Twips, double y1Twips, double x2Twips, double y2Twips)
{
    const QPoint from(pixelsFromTwipsX(x1Twips), pixelsFromTwipsY(y1Twips));
    const QPoint to(pixelsFromTwipsX(x2Twips), pixelsFromTwipsY(y2Twips));
    // A line of zero pixels draws nothing.
    if (from == to)
        return;
    // Step back one pixel along the longer axis so the end point stays undrawn.
    const QPoint delta = to - from;
    const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    // From (0,0) to (10,4): steps is 10, so the line ends at (9, 3.6), one step short of the end
    // point.
    const QPointF last = QPointF(from) + QPointF(delta) * (double(steps - 1) / steps);
    replayable_ = false;
    QPainter painter(&pixels());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(toQColor(foreColor_), 0));
    painter.drawLine(QPointF(from), last);
}

void DrawingSurface::print(const QString& text)
{
    // Only recorded here; its pixels appear when applyPendingDrawing next runs.
    printed_.append({text, QPointF(currentX_, currentY_), foreColor_, font_});
    const QFontMetricsF metrics = metricsOf(font_);
    currentX_ = 0;
    // X returns to 0 and Y moves down one line height, converted from pixels to twips.
    currentY_ += metrics.height() * twipsPerPixelY();
}

void DrawingSurface::paint(QPainter& painter) const
{
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double ratio = target ? target->devicePixelRatioF() : 1.0;
    // Without a paint engine or on a device of ratio 1, the image is drawn pixel for pixel.
    if (ratio <= 1.0) {
        painter.drawImage(0, 0, image());
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF area(QPointF(0, 0), QSizeF(size_));
    if (!replayable_) {
        painter.drawImage(area, image());
        painter.restore();
        return;
    }
    // Background and picture as the clear lays them out, then the texts.
    painter.fillRect(area, toQColor(backColor_));
    if (!picture_.isEmpty()) {
        // A picture drawn at twice the density lands on the device pixel for pixel.
        const QImage& picture = picture_.imageForRatio(ratio);
        // The picture from imageForRatio is drawn into the rect of the picture's own size in
        // logical pixels.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture_.image().size())), picture);
    }
    // Keeps texts within the surface, as the image's edges would clip them.
    painter.setClipRect(area);
    for (const PrintedText& printed : printed_) {
        painter.setFont(printed.font);
        painter.setPen(toQColor(printed.color));
        const QFontMetricsF metrics = metricsOf(printed.font);
        const QPointF topLeft(printed.positionTwips.x() / twipsPerPixelX(),
                              printed.positionTwips.y() / twipsPerPixelY());
        // Placed exactly as drawText places them, so they land where the image would show them.
        painter.drawText(QPointF(std::round(topLeft.x()), std::round(topLeft.y()) + metrics.ascent()), printed.text);
    }
    painter.restore();
}

Picture DrawingSurface::snapshot() const
{
    // Runs any pending clear and printing first, through image().
    return Picture::fromImage(image());
}

} // namespace platform

#pragma once

#include "platform/forms/Picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QVector>
#include <cstdint>

namespace platform {

// The persistent drawing surface of a user control: a background colour, an
// optional background picture shown at its own size from the top-left corner, and
// a drawing layer over them that keeps lines and text until it is cleared. The
// control's paintEvent shows image(). Positions are in twips, converted with the
// screen's twips per pixel.
class DrawingSurface {
public:
    // A text printed since the drawing layer was last cleared, as it was printed.
    struct PrintedText {
        QString text;
        QPointF positionTwips;
        uint32_t color = 0;
        QFont font;
    };

    DrawingSurface();

    // A new size clears the drawing layer.
    void resize(QSize pixels);
    QSize sizePixels() const { return size_; }

    // Setting the background colour or picture clears the drawing layer.
    void setBackColor(uint32_t color);
    uint32_t backColor() const { return backColor_; }
    void setPicture(const Picture& picture);
    void removePicture();
    const Picture& picture() const { return picture_; }

    // Forgets everything drawn: the surface shows the background colour and picture.
    void clear();

    void setForeColor(uint32_t color) { foreColor_ = color; }
    uint32_t foreColor() const { return foreColor_; }
    void setFont(const QFont& font) { font_ = font; }
    const QFont& font() const { return font_; }
    void setCurrentX(double twips) { currentX_ = twips; }
    void setCurrentY(double twips) { currentY_ = twips; }
    double currentX() const { return currentX_; }
    double currentY() const { return currentY_; }

    // A one-pixel line in the drawing colour; the end point itself is not drawn.
    void line(double x1Twips, double y1Twips, double x2Twips, double y2Twips);
    // Prints the text with its top-left corner at the current position, on a
    // transparent background; the current position moves to the next line. The
    // pixels of the text are drawn when the pixels are next needed.
    void print(const QString& text);

    // The pixels, for painting and for operations that draw onto the layer. Taking
    // them to draw on means the drawing layer can no longer be replayed (below).
    QImage& image();
    const QImage& image() const;

    // Paints what the surface shows onto a painter whose device may have more pixels
    // per logical pixel than the surface (a screen at scale 2): the background
    // picture is drawn from its drawing at twice the density where it has one and
    // scaled smoothly otherwise, and the printed texts are drawn again at the
    // device's own resolution, so they stay sharp. Where something else was drawn
    // since the layer was last cleared (lines, pixels), the pixels are scaled as
    // they are.
    void paint(QPainter& painter) const;
    bool canReplay() const { return replayable_; }
    // Lets go of the pixels while they can be drawn again from the background and
    // the printed texts (a control that is hidden shows none of them); they are
    // drawn again when next needed. Pixels drawn otherwise are kept.
    void releasePixels();
    // What the surface shows now, as a bitmap picture.
    Picture snapshot() const;

    const QVector<PrintedText>& printedTexts() const { return printed_; }

private:
    // Clearing and printing are done when the pixels are next needed, so that a
    // face swap followed by a new background colour fills the pixels once, and a
    // surface that is never shown draws nothing.
    void applyPendingDrawing() const;
    void drawText(const PrintedText& printed) const;
    QFontMetricsF metricsOf(const QFont& font) const;
    QImage& pixels();

    QSize size_;
    mutable QImage image_;
    mutable bool clearPending_ = false;
    // How many of the printed texts the pixels show.
    mutable qsizetype textsDrawn_ = 0;
    uint32_t backColor_ = 0x00FFFFFFu;
    Picture picture_;
    uint32_t foreColor_ = 0;
    QFont font_;
    double currentX_ = 0;
    double currentY_ = 0;
    QVector<PrintedText> printed_;
    bool replayable_ = true;
};

} // namespace platform

/*
 * Stores each box's place in twips and gives it the converted pixel geometry. The colour and
 * picture setters repaint the box, and each mouse handler emits the box's face and index, with a
 * platform button code for presses and releases.
 */
#include "PreviewBox.h"

#include "platform/forms/Colors.h"
#include "platform/forms/MouseButtons.h"
#include "platform/forms/Screen.h"

#include <QMouseEvent>
#include <QPainter>

PreviewBox::PreviewBox(int face, int index, QWidget* parent)
    : QWidget(parent)
    , face_(face)
    , index_(index)
{
    // Tracking is on, so moves are reported without a button held.
    setMouseTracking(true);
    // Opaque painting holds because paintEvent fills the whole rect before drawing the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewBox::setPlaceTwips(const QRect& place)
{
    placeTwips_ = place;
    setGeometry(platform::pixelsFromTwips(place));
}

void PreviewBox::setBackColor(uint32_t color)
{
    backColor_ = color;
    update();
}

void PreviewBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void PreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::toQColor(backColor_));
    painter.drawImage(0, 0, picture_);
}

void PreviewBox::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(face_, index_, platform::mouseButtonCode(event->button()));
}

void PreviewBox::mouseMoveEvent(QMouseEvent*)
{
    emit mouseMoved(face_, index_);
}

void PreviewBox::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp(face_, index_, platform::mouseButtonCode(event->button()));
}

#include "LanguageLabel.h"

#include <QKeyEvent>
#include <QPainter>

LanguageLabel::LanguageLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void LanguageLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        emit chosenByKey();
        return;
    default: QLabel::keyPressEvent(event);
    }
}

void LanguageLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

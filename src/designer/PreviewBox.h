#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

// One face of one style preview on the style page: a borderless box that shows
// the picture drawn into it and reports mouse presses, moves and releases with
// its face (1 normal, 2 hover, 3 pressed) and its style index. Its place is kept
// in twips and converted to pixels with the screen's twips per pixel.
class PreviewBox : public QWidget {
    Q_OBJECT
public:
    PreviewBox(int face, int index, QWidget* parent);

    int face() const { return face_; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    QRect placeTwips() const { return placeTwips_; }
    void setPlaceTwips(const QRect& place);
    void moveTwips(int left, int top) { setPlaceTwips(QRect(left, top, placeTwips_.width(), placeTwips_.height())); }

    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    uint32_t backColor() const { return backColor_; }
    void setBackColor(uint32_t color);

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);

signals:
    void mouseDown(int face, int index, int button);
    void mouseMoved(int face, int index);
    void mouseUp(int face, int index, int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int face_;
    int index_;
    QRect placeTwips_;
    QString tag_;
    uint32_t backColor_ = 0;
    QImage picture_;
};

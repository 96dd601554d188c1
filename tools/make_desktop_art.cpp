// Draws the desktop's icons of Kestro and of its designer: a PNG at each size the
// hicolor icon theme asks for, and a scalable SVG of the same drawing. Both come
// from one list of shapes on a 256-unit square, so they agree. The output depends
// only on this code, so running it again reproduces the committed files.
//
//   kestro-make-desktop-art <output folder>     (the repository keeps them in assets/desktop)

#include "ArtOutput.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QVector>
#include <cstdio>

namespace {

constexpr int kUnits = 256; // the drawing's square
const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// One filled shape: a rounded rectangle, or a polygon when points is not empty;
// filled from top to bottom with a gradient (one colour when both are the same),
// with an optional outline.
struct Shape {
    QRectF rect;
    qreal radius = 0;
    QColor top;
    QColor bottom;
    QVector<QPointF> points = {};
    QColor outline = Qt::transparent;
    qreal outlineWidth = 0;
};

struct Icon {
    QString id;
    QVector<Shape> shapes;
};

QVector<Shape> tile(QColor top, QColor bottom)
{
    return {Shape{QRectF(16, 16, 224, 224), 44, top, bottom}};
}

// A memory module with a gauge under it, on a green tile.
Icon kestroIcon()
{
    const QColor darkGreen(0x1C, 0x6B, 0x3E), gold(0xE8, 0xC5, 0x4A);
    QVector<Shape> shapes = tile(QColor(0x3B, 0xB0, 0x6E), QColor(0x16, 0x5C, 0x34));
    shapes << Shape{QRectF(44, 64, 168, 96), 14, QColor(0xFF, 0xFF, 0xFF), QColor(0xD4, 0xEE, 0xDE)};
    for (int i = 0; i < 3; ++i)
        shapes << Shape{QRectF(64 + i * 46, 82, 36, 56), 4, darkGreen, darkGreen};
    for (int i = 0; i < 7; ++i)
        shapes << Shape{QRectF(54 + i * 22, 160, 14, 20), 2, gold, gold};
    shapes << Shape{QRectF(44, 194, 168, 22), 11, QColor(0x0F, 0x4D, 0x2A), QColor(0x0F, 0x4D, 0x2A)};
    shapes << Shape{QRectF(44, 194, 104, 22), 11, QColor(0xA6, 0xEC, 0xC0), QColor(0x5F, 0xC9, 0x88)};
    return {QStringLiteral("org.kestro.Kestro"), shapes};
}

// A skinned button with the pointer over it, on a blue tile.
Icon designerIcon()
{
    const QColor ink(0x1B, 0x35, 0x59);
    QVector<Shape> shapes = tile(QColor(0x5A, 0x8F, 0xD0), QColor(0x25, 0x48, 0x7A));
    shapes << Shape{QRectF(32, 72, 192, 80), 22, ink, ink};
    shapes << Shape{QRectF(38, 78, 180, 68), 17, QColor(0xFF, 0xFF, 0xFF), QColor(0xC6, 0xDA, 0xF2)};
    shapes << Shape{QRectF(70, 106, 116, 12), 6, ink, ink};
    shapes << Shape{QRectF(),
                    0,
                    Qt::white,
                    Qt::white,
                    {{148, 128}, {148, 222}, {170, 200}, {186, 232}, {204, 224}, {188, 192}, {218, 192}},
                    ink,
                    8};
    return {QStringLiteral("org.kestro.Designer"), shapes};
}

QBrush fillOf(const Shape& shape, const QRectF& bounds)
{
    if (shape.top == shape.bottom)
        return shape.top;
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, shape.top);
    gradient.setColorAt(1, shape.bottom);
    return gradient;
}

QImage render(const Icon& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(qreal(size) / kUnits, qreal(size) / kUnits);
    for (const Shape& shape : icon.shapes) {
        QPainterPath path;
        if (shape.points.isEmpty())
            path.addRoundedRect(shape.rect, shape.radius, shape.radius);
        else
            path.addPolygon(QPolygonF(shape.points + QVector<QPointF>{shape.points.first()}));
        p.setPen(shape.outlineWidth > 0
                     ? QPen(shape.outline, shape.outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                     : QPen(Qt::NoPen));
        p.setBrush(fillOf(shape, path.boundingRect()));
        p.drawPath(path);
    }
    return image;
}

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

QString svgColour(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

QString svg(const Icon& icon)
{
    QString defs, body;
    int gradients = 0;
    for (const Shape& shape : icon.shapes) {
        QString fill = svgColour(shape.top);
        if (shape.top != shape.bottom) {
            const QString id = QStringLiteral("g%1").arg(++gradients);
            defs += QStringLiteral("    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                                   "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" stop-color=\"%3\"/>"
                                   "</linearGradient>\n")
                        .arg(id, svgColour(shape.top), svgColour(shape.bottom));
            fill = QStringLiteral("url(#%1)").arg(id);
        }
        QString outline;
        if (shape.outlineWidth > 0)
            outline = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"round\"")
                          .arg(svgColour(shape.outline), number(shape.outlineWidth));
        if (shape.points.isEmpty()) {
            body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"%7/>\n")
                        .arg(number(shape.rect.x()), number(shape.rect.y()), number(shape.rect.width()),
                             number(shape.rect.height()), number(shape.radius), fill, outline);
        } else {
            QStringList points;
            for (const QPointF& point : shape.points)
                points << number(point.x()) + u',' + number(point.y());
            body += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"%3/>\n").arg(points.join(u' '), fill, outline);
        }
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
               "  <defs>\n%2  </defs>\n%3</svg>\n")
        .arg(kUnits)
        .arg(defs, body);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeIcon(const Icon& icon, const QDir& folder)
{
    for (int size : kSizes) {
        if (!art::savePng(render(icon, size), folder.filePath(QStringLiteral("%1-%2.png").arg(icon.id).arg(size))))
            return false;
    }
    return writeFile(folder.filePath(icon.id + QStringLiteral(".svg")), svg(icon).toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int exitStatus = 0;
    const std::optional<QDir> output = art::outputFolder(argc, argv, "kestro-make-desktop-art <folder>", exitStatus);
    if (!output)
        return exitStatus;
    const QDir& folder = *output;
    return writeIcon(kestroIcon(), folder) && writeIcon(designerIcon(), folder) ? 0 : 1;
}

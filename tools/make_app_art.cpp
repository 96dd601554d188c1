// Draws the main and settings windows' pictures: the window background, the window
// icon, the busy picture, the working icon, the two flags and the language labels'
// pointer. Run: kestro-make-app-art <folder>  (the project keeps them in assets/app).
#include "ArtOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

QImage canvas(int width, int height, QColor fill = Qt::transparent)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// A memory module seen from above: a rounded body with contacts along its foot.
void drawChip(QPainter& p, const QRectF& r, QColor body, QColor light)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal pin = r.height() * 0.18;
    QRectF bodyRect(r.left(), r.top(), r.width(), r.height() - pin);
    QLinearGradient g(bodyRect.topLeft(), bodyRect.bottomLeft());
    g.setColorAt(0, light);
    g.setColorAt(1, body);
    p.setPen(QPen(body.darker(140), r.width() / 16.0));
    p.setBrush(g);
    p.drawRoundedRect(bodyRect, r.width() / 10.0, r.width() / 10.0);
    // contacts
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xC5, 0x4A));
    const int contacts = 4;
    const qreal step = r.width() / contacts;
    for (int i = 0; i < contacts; ++i)
        p.drawRect(QRectF(r.left() + i * step + step * 0.22, bodyRect.bottom(), step * 0.56, pin));
    // two memory cells
    p.setBrush(QColor(255, 255, 255, 220));
    const qreal cellW = bodyRect.width() * 0.28;
    const qreal cellH = bodyRect.height() * 0.42;
    const qreal y = bodyRect.top() + bodyRect.height() * 0.28;
    p.drawRect(QRectF(bodyRect.left() + bodyRect.width() * 0.14, y, cellW, cellH));
    p.drawRect(QRectF(bodyRect.right() - bodyRect.width() * 0.14 - cellW, y, cellW, cellH));
}

QImage windowIcon(int size, QColor body, QColor light)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    drawChip(p, QRectF(size * 0.06, size * 0.16, size * 0.88, size * 0.72), body, light);
    return image;
}

QImage workingIcon(int size)
{
    QImage image = windowIcon(size, QColor(0xC8, 0x6A, 0x10), QColor(0xFF, 0xB3, 0x4D));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // a circular arrow: memory being handed back
    QPen pen(QColor(0x20, 0x20, 0x20), size / 8.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(size * 0.28, size * 0.22, size * 0.44, size * 0.44);
    p.drawArc(ring, 30 * 16, 280 * 16);
    return image;
}

// The main window's background: a green header band, plain white, and a quiet
// footer of kFooterRows rows.
constexpr int kHeaderRows = 56;
constexpr int kFooterRows = 50;

// scale 2 draws the same picture with twice the pixels, for screens at scale 2.
QImage background(int width, int height, int scale)
{
    QImage image = canvas(width * scale, height * scale, Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    const int band = kHeaderRows;
    QLinearGradient g(0, 0, 0, band);
    g.setColorAt(0, QColor(0x2F, 0x9E, 0x5F));
    g.setColorAt(1, QColor(0x1C, 0x6B, 0x3E));
    p.fillRect(0, 0, width, band, g);
    p.fillRect(0, 0, width, 1, QColor(0x5C, 0xC2, 0x86));
    drawChip(p, QRectF(14, 13, 34, 28), QColor(0x0F, 0x4D, 0x2A), QColor(0x9B, 0xE3, 0xB6));
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(58, 0, 300, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kestro"));
    // a quiet footer behind the optimise button
    QLinearGradient footer(0, height - kFooterRows, 0, height);
    footer.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    footer.setColorAt(1, QColor(0xEE, 0xF3, 0xF0));
    p.fillRect(0, height - kFooterRows, width, kFooterRows, footer);
    p.fillRect(16, height - kFooterRows, width - 32, 1, QColor(0xE2, 0xE8, 0xE4));
    p.end();
    // Opaque, so that it is painted as it is decoded, with no conversion.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Memory cells filling and emptying: the picture shown while an optimisation runs.
QImage busyPicture(int width, int height, int scale)
{
    QImage image = canvas(width * scale, height * scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    QRectF frame(0.5, 0.5, width - 1, height - 1);
    p.setPen(QPen(QColor(0xB9, 0xDF, 0xC8), 1));
    p.setBrush(QColor(0xF3, 0xFB, 0xF6));
    p.drawRoundedRect(frame, 8, 8);
    drawChip(p, QRectF(12, 14, 34, 28), QColor(0x1C, 0x6B, 0x3E), QColor(0x9B, 0xE3, 0xB6));
    const int bars = 12;
    const qreal left = 58, right = width - 14, bottom = height - 12, top = 12;
    const qreal step = (right - left) / bars;
    for (int i = 0; i < bars; ++i) {
        const qreal level = 0.25 + 0.75 * (0.5 + 0.5 * std::sin(i * 0.9));
        const QRectF bar(left + i * step + 2, bottom - (bottom - top) * level, step - 4, (bottom - top) * level);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(0x7F, 0xD9, 0x9F));
        g.setColorAt(1, QColor(0x23, 0x8A, 0x4F));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(bar, 2, 2);
    }
    return image;
}

// The flags of the language labels, 16 x 11 pixels at scale 1; scale 2 draws the
// same flag with twice the pixels, for screens at scale 2.
QImage spanishFlag(int scale)
{
    QImage image = canvas(16 * scale, 11 * scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.fillRect(0, 0, 16, 11, QColor(0xC6, 0x0B, 0x1E));
    p.fillRect(0, 3, 16, 5, QColor(0xFF, 0xC4, 0x00));
    p.fillRect(3, 4, 2, 3, QColor(0xAD, 0x15, 0x19));
    return image;
}

QImage englishFlag(int scale)
{
    QImage image = canvas(16 * scale, 11 * scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.fillRect(0, 0, 16, 11, QColor(0x01, 0x21, 0x69));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(0, 0, 15, 10);
    p.drawLine(0, 10, 15, 0);
    p.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 1));
    p.drawLine(0, 0, 15, 10);
    p.drawLine(0, 10, 15, 0);
    p.fillRect(0, 4, 16, 3, Qt::white);
    p.fillRect(6, 0, 4, 11, Qt::white);
    p.fillRect(0, 5, 16, 1, QColor(0xC8, 0x10, 0x2E));
    p.fillRect(7, 0, 2, 11, QColor(0xC8, 0x10, 0x2E));
    return image;
}

// The pointer over the language labels: an arrow with a small speech bubble.
QImage languagePointer()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(11, 19);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0x1C, 0x6B, 0x3E));
    p.drawPath(arrow);
    QRectF bubble(15, 17, 15, 10);
    p.setPen(QPen(QColor(0x1C, 0x6B, 0x3E), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(bubble, 3, 3);
    p.setPen(QPen(QColor(0x1C, 0x6B, 0x3E), 1.2));
    p.drawLine(QPointF(18, 22), QPointF(27, 22));
    return image;
}

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    return art::savePng(image, folder.filePath(name));
}

// The background is shipped as its two bands, which the window puts at its top
// and bottom on white: the white between them is painted, not decoded from a
// picture on every show.
bool saveBackground(const QDir& folder, int scale)
{
    const QImage whole = background(501, 300, scale);
    const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    const int bottomRows = kFooterRows * scale;
    return save(whole.copy(0, 0, whole.width(), kHeaderRows * scale), folder, QStringLiteral("background_top") + suffix)
           && save(whole.copy(0, whole.height() - bottomRows, whole.width(), bottomRows), folder,
                   QStringLiteral("background_bottom") + suffix);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int exitStatus = 0;
    const std::optional<QDir> output = art::outputFolder(argc, argv, "kestro-make-app-art <folder>", exitStatus);
    if (!output)
        return exitStatus;
    const QDir& folder = *output;
    const QColor body(0x1C, 0x6B, 0x3E), light(0x7F, 0xD9, 0x9F);
    bool ok = saveBackground(folder, 1) && saveBackground(folder, 2)
              && save(windowIcon(16, body, light), folder, QStringLiteral("kestro_icon.png"))
              && save(windowIcon(32, body, light), folder, QStringLiteral("kestro_icon_32.png"))
              && save(windowIcon(64, body, light), folder, QStringLiteral("kestro_icon_64.png"))
              && save(workingIcon(16), folder, QStringLiteral("working_icon.png"))
              && save(busyPicture(200, 57, 1), folder, QStringLiteral("busy.png"))
              && save(busyPicture(200, 57, 2), folder, QStringLiteral("busy@2x.png"))
              && save(spanishFlag(1), folder, QStringLiteral("flag_spanish.png"))
              && save(spanishFlag(2), folder, QStringLiteral("flag_spanish@2x.png"))
              && save(englishFlag(1), folder, QStringLiteral("flag_english.png"))
              && save(englishFlag(2), folder, QStringLiteral("flag_english@2x.png"))
              && save(languagePointer(), folder, QStringLiteral("language_pointer.png"));
    return ok ? 0 : 1;
}

#include "VistaProg.h"
#include "GaugeAccessibility.h"

#include "platform/forms/PngFile.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/Screen.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kRedFromPercent = 80;
constexpr int kStepDivisor = 20;
constexpr int kPreferredWidthTwips = 6735; // the main window's gauges

// Whole number nearest to x, halves to the even neighbour.
double roundHalfEven(double x)
{
    return std::nearbyint(x);
}

QString fileNameOf(VistaProg::Source source)
{
    switch (source) {
    case VistaProg::Source::BarMainTmpGr: return QStringLiteral("bar_green");
    case VistaProg::Source::BarMainRd: return QStringLiteral("bar_red");
    case VistaProg::Source::RedProgLeft: return QStringLiteral("cap_left_red");
    case VistaProg::Source::RedProgRight: return QStringLiteral("cap_right_red");
    case VistaProg::Source::lefton: return QStringLiteral("cap_left_green");
    case VistaProg::Source::leftoff: return QStringLiteral("cap_left_empty");
    case VistaProg::Source::rightoff: return QStringLiteral("cap_right_empty");
    }
    return QString();
}

const QString kTrackFileName = QStringLiteral("track");

// The shared pictures, decoded once per run: every gauge draws from the same
// images. Scale 1 is drawn 15 pixels high, scale 2 is 30 pixels high for screens
// with two device pixels per logical pixel.
const QImage& sharedPicture(const QString& name, int scale)
{
    static QHash<QString, QImage> cache;
    const QString path = scale == 1 ? QStringLiteral(":/assets/gauge/%1.png").arg(name)
                                    : QStringLiteral(":/assets/gauge/%1@2x.png").arg(name);
    auto it = cache.find(path);
    if (it == cache.end()) {
        QImage image = platform::readPng(path);
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_RGB32);
        it = cache.insert(path, image);
    }
    return *it;
}

// Step per tick toward a target of 20 or more: target / 20 rounded half away from
// zero, worked out in 64 bits so that a target near the 32-bit top cannot overflow.
int64_t stepToward(int target)
{
    return (static_cast<int64_t>(target) + kStepDivisor / 2) / kStepDivisor;
}

int clampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

VistaProg::VistaProg(QWidget* parent)
    : QWidget(parent)
{
    GaugeAccessibility::install();
    tmrMaduAnimateMinus_.setInterval(1);
    tmrMaduAnimatePlus_.setInterval(1);
    tmrMaduAnimateMinus_.setTimerType(Qt::PreciseTimer);
    tmrMaduAnimatePlus_.setTimerType(Qt::PreciseTimer);
    connect(&tmrMaduAnimatePlus_, &QTimer::timeout, this, &VistaProg::TmrMaduAnimatePlus_Timer);
    connect(&tmrMaduAnimateMinus_, &QTimer::timeout, this, &VistaProg::TmrMaduAnimateMinus_Timer);

    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(fixedHeightPixels());
}

int VistaProg::percentOf(int v) const
{
    // Per cents are taken of Max alone. A Max below 1 exists only before the host's
    // start-up event; it counts as 0 per cent rather than a division by zero.
    if (max_ < 1)
        return 0;
    const double percent = roundHalfEven(static_cast<double>(v) / max_ * 100.0);
    return static_cast<int>(std::clamp(percent, double(INT_MIN), double(INT_MAX)));
}

void VistaProg::setValue(int v)
{
    if (v > max_)
        v = max_;
    if (v < min_)
        v = min_;

    const int newPercent = percentOf(v);
    const int shownPercent = percentOf(value_);
    if (v != targetValue_)
        GaugeAccessibility::announceValue(this, v);

    if (newPercent != shownPercent) {
        targetValue_ = v;
        if (newPercent >= kRedFromPercent) {
            redMode_ = true;
            barPicture_ = Source::BarMainRd;
            rightCapPicture_ = Source::RedProgRight;
            leftCapPicture_ = Source::RedProgLeft;
        } else {
            redMode_ = false;
            barPicture_ = Source::BarMainTmpGr;
        }
        if (newPercent > shownPercent) {
            tmrMaduAnimatePlus_.start();
            tmrMaduAnimateMinus_.stop();
        } else {
            tmrMaduAnimatePlus_.stop();
            tmrMaduAnimateMinus_.start();
        }
        // The running timer redraws and reports.
        return;
    }

    value_ = v;
    targetValue_ = v;
    UpdateBar();
    emit propertyChanged(QStringLiteral("Value"));
}

void VistaProg::setMax(int v)
{
    if (v < 1)
        v = 1;
    if (v <= min_)
        v = clampToInt(static_cast<int64_t>(min_) + 1);
    max_ = v;
    if (value_ > max_)
        setValue(max_);
    UpdateBar();
    emit propertyChanged(QStringLiteral("Max"));
}

void VistaProg::setMin(int v)
{
    if (v >= max_)
        v = clampToInt(static_cast<int64_t>(max_) - 1);
    if (v < 0)
        v = 0;
    min_ = v;
    if (value_ < min_)
        setValue(min_);
    UpdateBar();
    emit propertyChanged(QStringLiteral("Min"));
}

void VistaProg::InitProperties()
{
    setMax(100);
    setMin(0);
    setValue(50);
}

void VistaProg::ReadProperties(const platform::PropertyBag& bag)
{
    // An entry that cannot be read is skipped; the others still apply. A gauge
    // that has no Max yet takes the default one, so its value has a scale.
    if (const auto v = bag.readInt(QStringLiteral("Max"), 100))
        setMax(*v);
    else if (max_ < 1)
        setMax(100);
    if (const auto v = bag.readInt(QStringLiteral("Min"), 0))
        setMin(*v);
    if (const auto v = bag.readInt(QStringLiteral("Value"), 50))
        setValue(*v);
}

void VistaProg::WriteProperties(platform::PropertyBag& bag) const
{
    bag.write(QStringLiteral("Max"), qint32(max_), qint32(100));
    bag.write(QStringLiteral("Min"), qint32(min_), qint32(0));
    bag.write(QStringLiteral("Value"), qint32(value_), qint32(50));
}

void VistaProg::TmrMaduAnimatePlus_Timer()
{
    stepTowardTarget(tmrMaduAnimatePlus_, +1);
}

void VistaProg::TmrMaduAnimateMinus_Timer()
{
    stepTowardTarget(tmrMaduAnimateMinus_, -1);
}

// One tick of the slide, up (+1) or down (-1): by one below a target of 20, else
// by a twentieth of the target. The last step may pass the target; near the 32-bit
// limits it stops there.
void VistaProg::stepTowardTarget(QTimer& timer, int direction)
{
    const bool arrived = direction > 0 ? value_ >= targetValue_ : value_ <= targetValue_;
    if (arrived) {
        timer.stop();
        value_ = targetValue_;
    } else if (targetValue_ < kStepDivisor) {
        value_ += direction;
    } else {
        value_ = clampToInt(static_cast<int64_t>(value_) + direction * stepToward(targetValue_));
    }
    UpdateBar();
    emit propertyChanged(QStringLiteral("Value"));
}

void VistaProg::UpdateBar()
{
    const double pct = max_ >= 1 ? static_cast<double>(value_) * 100.0 / max_ : 0.0;
    const double barWidth = roundHalfEven(pct * outerWidthTwips() / 100.0);

    if (value_ == 0) {
        barWidthTwips_ = kEmptyBarWidthTwips;
        rightCapPicture_ = Source::rightoff;
        leftCapPicture_ = Source::leftoff;
    }
    if (value_ >= 1) {
        leftCapPicture_ = redMode_ ? Source::RedProgLeft : Source::lefton;
        barWidthTwips_ = static_cast<int>(std::clamp(barWidth, 0.0, double(INT_MAX)));
    }
    if (value_ == max_ && max_ >= 1)
        rightCapPicture_ = Source::RedProgRight;
    else if (value_ < max_)
        rightCapPicture_ = Source::rightoff;

    requestRepaint();
}

// Only what changed since the last request is repainted: nothing when the pieces
// stand as they were (the main window sets the same values every second), and
// only the strip between the old and the new end while the bar slides. The paint
// itself always draws every piece; the region merely clips it, so the pixels are
// those of a full repaint.
void VistaProg::requestRepaint()
{
    const DrawnPieces now{barPicture_,    leftCapPicture_,    rightCapPicture_,
                          barWidthTwips_, rightCapLeftTwips_, trackWidthTwips_};
    if (now == requested_)
        return;
    const bool onlyTheEndMoved = now.bar == requested_.bar && now.leftCap == requested_.leftCap
                                 && now.rightCap == requested_.rightCap && now.rightCapLeft == requested_.rightCapLeft
                                 && now.trackWidth == requested_.trackWidth;
    const int oldEnd = requested_.barWidth;
    requested_ = now;
    if (!onlyTheEndMoved) {
        update();
        return;
    }
    // A pixel of margin on each side covers the snapping of the ends and any
    // smoothing of the stretched bar.
    const double twipsPerPixel = platform::twipsPerPixelX();
    const int left = static_cast<int>(std::floor(std::min(oldEnd, now.barWidth) / twipsPerPixel)) - 1;
    const int right = static_cast<int>(std::ceil(std::max(oldEnd, now.barWidth) / twipsPerPixel)) + 1;
    update(QRect(left, 0, right - left + 1, height()));
}

void VistaProg::Resize()
{
    // Each step stands alone; none of them can fail here.
    if (height() != fixedHeightPixels())
        setFixedHeight(fixedHeightPixels());
    const double innerWidth = outerWidthTwips();
    rightCapLeftTwips_ = innerWidth - kCapWidthTwips;
    trackWidthTwips_ = innerWidth;
    UpdateBar();
}

double VistaProg::outerWidthTwips() const
{
    return width() * platform::twipsPerPixelX();
}

double VistaProg::heightTwips() const
{
    return height() * platform::twipsPerPixelY();
}

int VistaProg::fixedHeightPixels() const
{
    return std::max(1, platform::pixelsFromTwipsY(kHeightTwips));
}

QSize VistaProg::sizeHint() const
{
    return QSize(platform::pixelsFromTwipsX(kPreferredWidthTwips), fixedHeightPixels());
}

void VistaProg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void VistaProg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The real target decides the art: a grab or render into an image may have
    // another pixel ratio than the window.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double deviceRatio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const double twipsPerPixel = platform::twipsPerPixelX();
    const double devicePixelsHigh = height() * deviceRatio;
    const int scale = devicePixelsHigh >= 22.5 ? 2 : 1;
    const bool exactHeight = std::abs(devicePixelsHigh - 15.0 * scale) < 0.01;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !exactHeight);

    // A place in twips, snapped to whole device pixels so edges stay sharp.
    auto snap = [&](double twips) { return std::round(twips / twipsPerPixel * deviceRatio) / deviceRatio; };
    auto piece = [&](double leftTwips, double widthTwips) {
        const double left = snap(leftTwips);
        return QRectF(left, 0, snap(leftTwips + widthTwips) - left, height());
    };
    auto draw = [&](const QRectF& place, const QImage& picture) {
        if (!picture.isNull() && place.width() > 0)
            painter.drawImage(place, picture, QRectF(picture.rect()));
    };

    painter.fillRect(rect(), Qt::white);
    draw(piece(kTrackLeftTwips, trackWidthTwips_), sharedPicture(kTrackFileName, scale));
    draw(piece(0, barWidthTwips_), sharedPicture(fileNameOf(barPicture_), scale));
    draw(piece(0, kCapWidthTwips), sharedPicture(fileNameOf(leftCapPicture_), scale));
    draw(piece(rightCapLeftTwips_, kCapWidthTwips), sharedPicture(fileNameOf(rightCapPicture_), scale));
}
